#include "listing_forms.h"

#include "platform/cp1251.h"
#include "platform/files.h"

namespace {

// A line with one "%s": the fixed text before and after the value. Written
// as fprintf would write it with that format, in three plain writes: the
// value is never read as a format, and the C library's format parsing,
// which costs more than the rest of a line (under Wine several times more),
// is not paid once per entry.
struct LineFormat {
    explicit LineFormat(const char* utf8) {
        const std::string text = Cp1251(utf8);
        const std::size_t at = text.find("%s");
        before = text.substr(0, at);
        after = text.substr(at + 2);
    }
    std::string before;
    std::string after;
};

// The fixed texts, converted once from their readable form to Windows-1251.
struct FixedTexts {
    std::string xmlHeader = Cp1251("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n<Файлы>\r\n");
    LineFormat xmlDirectoryOpen{"<папка value=\"%s\">\r\n"};
    std::string xmlDirectoryClose = Cp1251("</папка>\r\n");
    LineFormat xmlFile{"<файло value=\"%s\">\r\n</файло>\r\n"};
    std::string xmlTrailer = Cp1251("</Файлы>");

    LineFormat textHeader{"Список файлов в директории \"%s\": {\r\n"};
    LineFormat textDirectoryOpen{"Директория \"%s\": {\r\n"};
    LineFormat textDirectoryClose{"} // директория \"%s\"\r\n"};
    LineFormat textFile{"файл \"%s\"\r\n"};
    LineFormat textFooter{"} // директория \"%s\" (корневая)"};
};

const FixedTexts& Texts() {
    static const FixedTexts texts;
    return texts;
}

void Print(std::FILE* stream, const LineFormat& line, const char* value) {
    std::fwrite(line.before.data(), 1, line.before.size(), stream);
    std::fputs(value, stream);
    std::fwrite(line.after.data(), 1, line.after.size(), stream);
}

}  // namespace

char SafeChar(char c) { return c == '&' ? '_' : c; }

AnsiString SafeName(const AnsiString& name) {
    AnsiString safe = name;
    for (char& c : safe.str()) c = SafeChar(c);
    return safe;
}

void WriteIndent(std::FILE* stream, int n) {
    for (int i = 0; i < n; ++i) std::fputc(' ', stream);
}

const char* ListingForm::Value(const AnsiString& text, unsigned rules) {
    value_.clear();
    AppendNameInListingCodePage(value_, text);
    for (char& c : value_) {
        if (rules & kAmpersand) c = SafeChar(c);
        if (static_cast<unsigned char>(c) < 0x20 || ((rules & kXmlMarkup) && (c == '<' || c == '"'))) c = '_';
    }
    return value_.c_str();
}

void XmlListing::Header() { std::fputs(Texts().xmlHeader.c_str(), stream_); }

void XmlListing::RootOpen(const AnsiString& rootLabel) {
    Print(stream_, Texts().xmlDirectoryOpen, Value(rootLabel, kAmpersand | kXmlMarkup));
}

void XmlListing::DirectoryOpen(int, const AnsiString& name) {
    Print(stream_, Texts().xmlDirectoryOpen, Value(name, kAmpersand | kXmlMarkup));
}

void XmlListing::DirectoryClose(int, const AnsiString&) { std::fputs(Texts().xmlDirectoryClose.c_str(), stream_); }

void XmlListing::File(int, const AnsiString& name) {
    Print(stream_, Texts().xmlFile, Value(name, kAmpersand | kXmlMarkup));
}

void XmlListing::RootClose() { std::fputs(Texts().xmlDirectoryClose.c_str(), stream_); }

void XmlListing::Trailer() { std::fputs(Texts().xmlTrailer.c_str(), stream_); }

void TextListing::Header(const AnsiString& rootLabel) {
    Print(stream_, Texts().textHeader, Value(rootLabel, kControls));
}

void TextListing::DirectoryOpen(int indent, const AnsiString& name) {
    WriteIndent(stream_, indent);
    Print(stream_, Texts().textDirectoryOpen, Value(name, kAmpersand));
}

void TextListing::DirectoryClose(int indent, const AnsiString& name) {
    WriteIndent(stream_, indent);
    Print(stream_, Texts().textDirectoryClose, Value(name, kAmpersand));
}

void TextListing::File(int indent, const AnsiString& name) {
    WriteIndent(stream_, indent);
    Print(stream_, Texts().textFile, Value(name, kAmpersand));
}

void TextListing::Footer(const AnsiString& rootLabel) {
    Print(stream_, Texts().textFooter, Value(rootLabel, kControls));
}
