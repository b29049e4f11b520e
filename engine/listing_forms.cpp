#include "listing_forms.h"

#include "platform/cp1251.h"
#include "platform/files.h"

namespace {

// The fixed texts, converted once from their readable form to Windows-1251.
struct FixedTexts {
    std::string xmlHeader = Cp1251("<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n<Файлы>\r\n");
    std::string xmlDirectoryOpen = Cp1251("<папка value=\"%s\">\r\n");
    std::string xmlDirectoryClose = Cp1251("</папка>\r\n");
    std::string xmlFile = Cp1251("<файло value=\"%s\">\r\n</файло>\r\n");
    std::string xmlTrailer = Cp1251("</Файлы>");

    std::string textHeader = Cp1251("Список файлов в директории \"%s\": {\r\n");
    std::string textDirectoryOpen = Cp1251("Директория \"%s\": {\r\n");
    std::string textDirectoryClose = Cp1251("} // директория \"%s\"\r\n");
    std::string textFile = Cp1251("файл \"%s\"\r\n");
    std::string textFooter = Cp1251("} // директория \"%s\" (корневая)");
};

const FixedTexts& Texts() {
    static const FixedTexts texts;
    return texts;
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
    std::fprintf(stream_, Texts().xmlDirectoryOpen.c_str(), Value(rootLabel, kAmpersand | kXmlMarkup));
}

void XmlListing::DirectoryOpen(int, const AnsiString& name) {
    std::fprintf(stream_, Texts().xmlDirectoryOpen.c_str(), Value(name, kAmpersand | kXmlMarkup));
}

void XmlListing::DirectoryClose(int, const AnsiString&) { std::fputs(Texts().xmlDirectoryClose.c_str(), stream_); }

void XmlListing::File(int, const AnsiString& name) {
    std::fprintf(stream_, Texts().xmlFile.c_str(), Value(name, kAmpersand | kXmlMarkup));
}

void XmlListing::RootClose() { std::fputs(Texts().xmlDirectoryClose.c_str(), stream_); }

void XmlListing::Trailer() { std::fputs(Texts().xmlTrailer.c_str(), stream_); }

void TextListing::Header(const AnsiString& rootLabel) {
    std::fprintf(stream_, Texts().textHeader.c_str(), Value(rootLabel, kControls));
}

void TextListing::DirectoryOpen(int indent, const AnsiString& name) {
    WriteIndent(stream_, indent);
    std::fprintf(stream_, Texts().textDirectoryOpen.c_str(), Value(name, kAmpersand));
}

void TextListing::DirectoryClose(int indent, const AnsiString& name) {
    WriteIndent(stream_, indent);
    std::fprintf(stream_, Texts().textDirectoryClose.c_str(), Value(name, kAmpersand));
}

void TextListing::File(int indent, const AnsiString& name) {
    WriteIndent(stream_, indent);
    std::fprintf(stream_, Texts().textFile.c_str(), Value(name, kAmpersand));
}

void TextListing::Footer(const AnsiString& rootLabel) {
    std::fprintf(stream_, Texts().textFooter.c_str(), Value(rootLabel, kControls));
}
