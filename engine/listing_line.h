#pragma once
// The lines of the XML and text forms, the window program's two: fixed texts
// in the listing's encoding around one name. Names and labels are always
// values of a "%s", never part of a format; each line is written as fprintf
// would write it, without the cost of the C library's format parsing per
// entry.
//
// Names are made safe before they are written: '&' becomes '_' (SafeName);
// each C0 control character 0x01-0x1F becomes '_', and in UTF-8 each C1
// control U+0080-U+009F too, so one entry stays one line; in the XML form '<'
// and '"' become '_' too, and in UTF-8 U+FFFE and U+FFFF, so the document
// stays well-formed. DEL (0x7F) is kept: it ends no line and XML allows it.
// Windows names cannot hold any of these but the ampersand, DEL and the
// noncharacters. The text form's root label keeps its ampersands.
#include "listing_buffer.h"
#include "platform/text/ansi_string.h"
#include "platform/text/name_encoding.h"

#include <cstddef>
#include <string>

// A line with one "%s": the fixed text before and after the value.
struct LineFormat {
    explicit LineFormat(const std::string& text);
    std::string before;
    std::string after;
};

// A fixed text in the listing's encoding, from its readable UTF-8 form:
// Windows-1251 bytes for the 8-bit listing, UTF-8 as it stands for the UTF-8
// one.
std::string FixedText(const char* utf8, NameEncoding encoding);

// A form's fixed texts (Texts, made from an encoding), made once for each
// encoding.
template <class Texts>
const Texts& TextsFor(NameEncoding encoding) {
    static const Texts windows1251(NameEncoding::kAnsi);
    static const Texts utf8(NameEncoding::kUtf8);
    return encoding == NameEncoding::kUtf8 ? utf8 : windows1251;
}

// Replaces every '&' of the name with '_': the one character of a name the
// listing changes, in the XML and text forms.
void SafeName(std::string& name);

// Writes lines of one value into the buffer. The value's text is kept
// between lines, so writing an entry allocates nothing.
class LineWriter {
public:
    LineWriter(ListingBuffer& out, NameEncoding encoding) : out_(out), encoding_(encoding) {}

    // What a value has replaced by '_' besides control characters, which
    // every value has replaced.
    enum ValueRules : unsigned { kOnlyControls = 0, kAmpersand = 1, kXmlMarkup = 2 };
    // Writes the line's text with the value in the listing's encoding, the
    // characters the rules name replaced by '_'. extra, when given, goes
    // into the line's text after the value, `at` bytes into the text after it.
    void WriteLine(const LineFormat& line, const AnsiString& value, unsigned rules, const std::string& extra = {},
                   std::size_t at = 0);

private:
    ListingBuffer& out_;
    NameEncoding encoding_;
    std::string value_;
};
