#include "listing_line.h"

#include "platform/fs/listing_names.h"
#include "platform/text/cp1251.h"
#include "platform/text/utf8.h"

LineFormat::LineFormat(const std::string& text) {
    const std::size_t at = text.find("%s");
    before = text.substr(0, at);
    after = text.substr(at + 2);
}

std::string FixedText(const char* utf8, NameEncoding encoding) {
    return encoding == NameEncoding::kUtf8 ? std::string(utf8) : Cp1251(utf8);
}

void SafeName(std::string& name) {
    for (char& c : name)
        if (c == '&') c = '_';
}

void LineWriter::WriteLine(const LineFormat& line, const AnsiString& value, unsigned rules, const std::string& extra,
                           std::size_t at) {
    value_.clear();
    AppendListingName(value_, value, encoding_);
    if (rules & kAmpersand) SafeName(value_);
    bool wide = false;
    for (char& c : value_) {
        if (static_cast<unsigned char>(c) < 0x20 || ((rules & kXmlMarkup) && (c == '<' || c == '"'))) c = '_';
        wide |= static_cast<unsigned char>(c) >= 0x80;
    }
    if (wide && encoding_ == NameEncoding::kUtf8) {
        // Each C1 control character (U+0080-U+009F: U+0085 is a line end to
        // Unicode readers) becomes '_', and for XML also U+FFFE and U+FFFF,
        // the characters XML 1.0 forbids that UTF-8 can carry (the C0
        // controls are gone already).
        const bool xml = (rules & kXmlMarkup) != 0;
        ReplaceUtf8Characters(
            value_, [xml](char32_t c) { return (c >= 0x80 && c < 0xA0) || (xml && (c == 0xFFFE || c == 0xFFFF)); },
            '_');
    }
    out_.Write(line.before);
    out_.Write(value_);
    if (extra.empty()) {
        out_.Write(line.after);
    } else {
        out_.Write(line.after.data(), at);
        out_.Write(extra);
        out_.Write(line.after.data() + at, line.after.size() - at);
    }
}
