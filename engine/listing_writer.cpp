#include "listing_writer.h"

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

void SafeName(std::string& name) {
    for (char& c : name)
        if (c == '&') c = '_';
}

AnsiString SafeName(const AnsiString& name) {
    AnsiString safe = name;
    SafeName(safe.str());
    return safe;
}

void WriteIndent(std::FILE* stream, int n) {
    for (int i = 0; i < n; ++i) std::fputc(' ', stream);
}

const char* ListingWriter::Value(const AnsiString& text, unsigned rules) {
    value_.clear();
    AppendNameInListingCodePage(value_, text);
    if (rules & kAmpersand) SafeName(value_);
    for (char& c : value_)
        if (static_cast<unsigned char>(c) < 0x20 || ((rules & kXmlMarkup) && (c == '<' || c == '"'))) c = '_';
    return value_.c_str();
}

void XmlWriter::Header() { std::fputs(Texts().xmlHeader.c_str(), stream_); }

void XmlWriter::RootOpen(const AnsiString& rootLabel) {
    Print(stream_, Texts().xmlDirectoryOpen, Value(rootLabel, kAmpersand | kXmlMarkup));
}

void XmlWriter::DirectoryOpen(const AnsiString& name) {
    Print(stream_, Texts().xmlDirectoryOpen, Value(name, kAmpersand | kXmlMarkup));
}

void XmlWriter::DirectoryClose() { std::fputs(Texts().xmlDirectoryClose.c_str(), stream_); }

void XmlWriter::File(const AnsiString& name) {
    Print(stream_, Texts().xmlFile, Value(name, kAmpersand | kXmlMarkup));
}

void XmlWriter::RootClose() { std::fputs(Texts().xmlDirectoryClose.c_str(), stream_); }

void XmlWriter::Trailer() { std::fputs(Texts().xmlTrailer.c_str(), stream_); }

void TextWriter::Header(const AnsiString& rootLabel) {
    Print(stream_, Texts().textHeader, Value(rootLabel, kOnlyControls));
}

void TextWriter::DirectoryOpen(int indent, const AnsiString& name) {
    WriteIndent(stream_, indent);
    Print(stream_, Texts().textDirectoryOpen, Value(name, kAmpersand));
}

void TextWriter::DirectoryClose(int indent, const AnsiString& name) {
    WriteIndent(stream_, indent);
    Print(stream_, Texts().textDirectoryClose, Value(name, kAmpersand));
}

void TextWriter::File(int indent, const AnsiString& name) {
    WriteIndent(stream_, indent);
    Print(stream_, Texts().textFile, Value(name, kAmpersand));
}

void TextWriter::Footer(const AnsiString& rootLabel) {
    Print(stream_, Texts().textFooter, Value(rootLabel, kOnlyControls));
}
