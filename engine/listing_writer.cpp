#include "listing_writer.h"

#include "platform/text/cp1251.h"
#include "platform/fs/listing_names.h"

#include <algorithm>
#include <cerrno>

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
    const bool failedBefore = std::ferror(stream_) != 0;
    errno = 0;
    const std::size_t written = std::fwrite(block_.data(), 1, block_.size(), stream_);
    if (writeError_.errnoValue == 0 && !failedBefore && (written != block_.size() || std::ferror(stream_)) && errno != 0)
        writeError_ = LastOsError();
    block_.clear();
}

void ListingWriter::Write(const std::string& text) {
    block_ += text;
    if (block_.size() >= kBlockBytes) Flush();
}

void ListingWriter::WriteSpaces(int n) {
    if (n > 0) block_.append(static_cast<std::size_t>(n), ' ');
}

namespace {

// In a UTF-8 value (always valid UTF-8 here), each C1 control character
// (U+0080-U+009F: U+0085 is a line end to Unicode readers) becomes '_', and
// for XML also U+FFFE and U+FFFF, the characters XML 1.0 forbids that UTF-8
// can carry (the C0 controls are gone already, and surrogates never reach a
// name's UTF-8).
void ReplaceWideControls(std::string& value, bool xml) {
    std::size_t out = 0;
    for (std::size_t at = 0; at < value.size();) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(value[i]); };
        std::size_t length = 1;
        if (byte(at) == 0xC2 && at + 1 < value.size() && byte(at + 1) < 0xA0) {
            length = 2;
        } else if (xml && byte(at) == 0xEF && at + 2 < value.size() && byte(at + 1) == 0xBF && byte(at + 2) >= 0xBE) {
            length = 3;
        } else {
            value[out++] = value[at++];
            continue;
        }
        value[out++] = '_';
        at += length;
    }
    value.resize(out);
}

}  // namespace

void ListingWriter::WriteLine(const LineFormat& line, const AnsiString& value, unsigned rules,
                              const std::string& extra, std::size_t at) {
    value_.clear();
    AppendListingName(value_, value, encoding_);
    if (rules & kAmpersand) SafeName(value_);
    bool wide = false;
    for (char& c : value_) {
        if (static_cast<unsigned char>(c) < 0x20 || ((rules & kXmlMarkup) && (c == '<' || c == '"'))) c = '_';
        wide |= static_cast<unsigned char>(c) >= 0x80;
    }
    if (wide && encoding_ == NameEncoding::kUtf8) ReplaceWideControls(value_, (rules & kXmlMarkup) != 0);
    block_ += line.before;
    block_ += value_;
    if (extra.empty()) {
        block_ += line.after;
    } else {
        block_.append(line.after, 0, at);
        block_ += extra;
        block_.append(line.after, at, std::string::npos);
    }
    if (block_.size() >= kBlockBytes) Flush();
}

// The civil date from the count of days: valid far beyond any file time,
// before 1970 too.
std::string UtcTime(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999) {
        // Past what four digits hold: written whole, rarely enough to pay
        // for the C library's formatting.
        char text[64];
        std::snprintf(text, sizeof text, "%lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(year),
                      static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                      static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
        return text;
    }
    // One a listed entry: digit by digit, no format to parse.
    std::string text = "0000-00-00T00:00:00Z";
    const auto put = [&](std::size_t at, std::int64_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    put(5, month, 2);
    put(8, day, 2);
    put(11, rest / 3600, 2);
    put(14, rest / 60 % 60, 2);
    put(17, rest % 60, 2);
    return text;
}

namespace {

std::string XmlAttributes(const EntryDetails& details) {
    std::string text;
    if (details.size) text += " size=\"" + std::to_string(details.bytes) + "\"";
    if (details.time) text += " modified=\"" + UtcTime(details.modified) + "\"";
    return text;
}

std::string TextComment(const EntryDetails& details) {
    if (!details.size && !details.time) return {};
    std::string text = " // ";
    if (details.size) text += std::to_string(details.bytes) + " bytes";
    if (details.size && details.time) text += ", ";
    if (details.time) text += UtcTime(details.modified);
    return text;
}

// Where the details go: after the value's closing quote in the XML form, at
// the end of the line (before its CR LF) in the text form.
constexpr std::size_t kAfterQuote = 1;
std::size_t BeforeLineEnd(const LineFormat& line) { return line.after.size() - 2; }

}  // namespace

void XmlWriter::Header() { Write(texts_.xmlHeader); }

void XmlWriter::RootOpen(const AnsiString& rootLabel) {
    WriteLine(texts_.xmlDirectoryOpen, rootLabel, kAmpersand | kXmlMarkup);
}

void XmlWriter::DirectoryOpen(const AnsiString& name, const EntryDetails& details) {
    WriteLine(texts_.xmlDirectoryOpen, name, kAmpersand | kXmlMarkup, XmlAttributes(details), kAfterQuote);
}

void XmlWriter::DirectoryClose() { Write(texts_.xmlDirectoryClose); }

void XmlWriter::File(const AnsiString& name, const EntryDetails& details) {
    WriteLine(texts_.xmlFile, name, kAmpersand | kXmlMarkup, XmlAttributes(details), kAfterQuote);
}

void XmlWriter::RootClose() { Write(texts_.xmlDirectoryClose); }

void XmlWriter::Trailer() { Write(texts_.xmlTrailer); }

void TextWriter::Header(const AnsiString& rootLabel) {
    WriteLine(texts_.textHeader, rootLabel, kOnlyControls);
}

void TextWriter::DirectoryOpen(int indent, const AnsiString& name, const EntryDetails& details) {
    WriteSpaces(indent);
    WriteLine(texts_.textDirectoryOpen, name, kAmpersand, TextComment(details), BeforeLineEnd(texts_.textDirectoryOpen));
}

void TextWriter::DirectoryClose(int indent, const AnsiString& name) {
    WriteSpaces(indent);
    WriteLine(texts_.textDirectoryClose, name, kAmpersand);
}

void TextWriter::File(int indent, const AnsiString& name, const EntryDetails& details) {
    WriteSpaces(indent);
    WriteLine(texts_.textFile, name, kAmpersand, TextComment(details), BeforeLineEnd(texts_.textFile));
}

void TextWriter::Footer(const AnsiString& rootLabel) {
    WriteLine(texts_.textFooter, rootLabel, kOnlyControls);
}
