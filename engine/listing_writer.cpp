#include "listing_writer.h"

#include "platform/text/cp1251.h"
#include "platform/fs/listing_names.h"

#include <algorithm>

// A line with one "%s": the fixed text before and after the value. Written
// as fprintf would write it with that format, as one plain write of the text
// before, the value and the text after: the value is never read as a format,
// and the C library's format parsing, which costs more than the rest of a
// line (under Wine several times more), is not paid once per entry.
struct LineFormat {
    explicit LineFormat(const std::string& text) {
        const std::size_t at = text.find("%s");
        before = text.substr(0, at);
        after = text.substr(at + 2);
    }
    std::string before;
    std::string after;
};

// The fixed texts in the listing's encoding, from their readable UTF-8 form:
// Windows-1251 bytes for the 8-bit listing, UTF-8 as they stand for the
// UTF-8 one, whose declaration says so.
struct FixedTexts {
    explicit FixedTexts(NameEncoding encoding)
        : utf8_(encoding == NameEncoding::kUtf8),
          xmlHeader(Text(utf8_ ? "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Файлы>\r\n"
                               : "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n<Файлы>\r\n")),
          xmlDirectoryOpen(Text("<папка value=\"%s\">\r\n")),
          xmlDirectoryClose(Text("</папка>\r\n")),
          xmlFile(Text("<файло value=\"%s\">\r\n</файло>\r\n")),
          xmlTrailer(Text("</Файлы>")),
          textHeader(Text("Список файлов в директории \"%s\": {\r\n")),
          textDirectoryOpen(Text("Директория \"%s\": {\r\n")),
          textDirectoryClose(Text("} // директория \"%s\"\r\n")),
          textFile(Text("файл \"%s\"\r\n")),
          textFooter(Text("} // директория \"%s\" (корневая)")) {}

private:
    bool utf8_;
    std::string Text(const char* utf8) const { return utf8_ ? std::string(utf8) : Cp1251(utf8); }

public:
    std::string xmlHeader;
    LineFormat xmlDirectoryOpen;
    std::string xmlDirectoryClose;
    LineFormat xmlFile;
    std::string xmlTrailer;

    LineFormat textHeader;
    LineFormat textDirectoryOpen;
    LineFormat textDirectoryClose;
    LineFormat textFile;
    LineFormat textFooter;
};

namespace {

const FixedTexts& Texts(NameEncoding encoding) {
    static const FixedTexts windows1251(NameEncoding::kAnsi);
    static const FixedTexts utf8(NameEncoding::kUtf8);
    return encoding == NameEncoding::kUtf8 ? utf8 : windows1251;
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
    static const std::string spaces(256, ' ');
    for (; n > 0; n -= static_cast<int>(spaces.size()))
        std::fwrite(spaces.data(), 1, std::min(static_cast<std::size_t>(n), spaces.size()), stream);
}

namespace {

// Lines gathered before they go to the stream.
constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

ListingWriter::ListingWriter(std::FILE* stream, NameEncoding encoding)
    : stream_(stream), texts_(Texts(encoding)), encoding_(encoding) {
    block_.reserve(kBlockBytes);
}

void ListingWriter::Flush() {
    if (block_.empty()) return;
    std::fwrite(block_.data(), 1, block_.size(), stream_);
    block_.clear();
}

void ListingWriter::Write(const std::string& text) {
    block_ += text;
    if (block_.size() >= kBlockBytes) Flush();
}

void ListingWriter::WriteSpaces(int n) {
    if (n > 0) block_.append(static_cast<std::size_t>(n), ' ');
}

void ListingWriter::WriteLine(const LineFormat& line, const AnsiString& value, unsigned rules) {
    value_.clear();
    AppendListingName(value_, value, encoding_);
    if (rules & kAmpersand) SafeName(value_);
    for (char& c : value_)
        if (static_cast<unsigned char>(c) < 0x20 || ((rules & kXmlMarkup) && (c == '<' || c == '"'))) c = '_';
    block_ += line.before;
    block_ += value_;
    block_ += line.after;
    if (block_.size() >= kBlockBytes) Flush();
}

void XmlWriter::Header() { Write(texts_.xmlHeader); }

void XmlWriter::RootOpen(const AnsiString& rootLabel) {
    WriteLine(texts_.xmlDirectoryOpen, rootLabel, kAmpersand | kXmlMarkup);
}

void XmlWriter::DirectoryOpen(const AnsiString& name) {
    WriteLine(texts_.xmlDirectoryOpen, name, kAmpersand | kXmlMarkup);
}

void XmlWriter::DirectoryClose() { Write(texts_.xmlDirectoryClose); }

void XmlWriter::File(const AnsiString& name) {
    WriteLine(texts_.xmlFile, name, kAmpersand | kXmlMarkup);
}

void XmlWriter::RootClose() { Write(texts_.xmlDirectoryClose); }

void XmlWriter::Trailer() { Write(texts_.xmlTrailer); }

void TextWriter::Header(const AnsiString& rootLabel) {
    WriteLine(texts_.textHeader, rootLabel, kOnlyControls);
}

void TextWriter::DirectoryOpen(int indent, const AnsiString& name) {
    WriteSpaces(indent);
    WriteLine(texts_.textDirectoryOpen, name, kAmpersand);
}

void TextWriter::DirectoryClose(int indent, const AnsiString& name) {
    WriteSpaces(indent);
    WriteLine(texts_.textDirectoryClose, name, kAmpersand);
}

void TextWriter::File(int indent, const AnsiString& name) {
    WriteSpaces(indent);
    WriteLine(texts_.textFile, name, kAmpersand);
}

void TextWriter::Footer(const AnsiString& rootLabel) {
    WriteLine(texts_.textFooter, rootLabel, kOnlyControls);
}
