/*
 * Writes the listing piece by piece as nested JSON, building most pieces in line_ before they go
 * out. Header comes first, then the entries, with a DirectoryClose for each DirectoryOpen, and
 * Trailer last, once the directories are closed. One flag, first_, serves every depth: it decides
 * whether a comma goes before an element and whether a closing bracket gets its own line.
 */
#include "json_writer.h"

#include "platform/text/utf8.h"

#include <cstddef>

namespace {

// Appends the text as a JSON string's content: valid UTF-8 kept, anything
// else U+FFFD; quotes, backslashes and every control character escaped.
// True when the text was valid UTF-8.
bool AppendJsonString(std::string& out, const std::string& text) {
    // 0x7F to 0x9F are control characters JSON would allow raw; they are escaped all the same.
    const auto keep = [](char32_t c) { return c >= 0x20 && c != '"' && c != '\\' && !(c >= 0x7F && c < 0xA0); };
    const auto escape = [](std::string& to, char32_t c) {
        static const char kHex[] = "0123456789abcdef";
        if (c == '"' || c == '\\') {
            to += '\\';
            to += static_cast<char>(c);
        } else if (c == 0xFFFD) {
            to += "\\ufffd";  // a byte that is not UTF-8
        } else {
            to += "\\u00";
            to += kHex[(c >> 4) & 0xF];
            to += kHex[c & 0xF];
        }
    };
    return AppendUtf8Escaping(out, text, keep, escape);
}

// Without the cast a byte such as 0xE9 could be negative where char is signed, and its sign bits
// would spill over the other bytes of the group.
unsigned Byte(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

void AppendBase64(std::string& out, const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        const unsigned value = Byte(bytes, at) << 16 | Byte(bytes, at + 1) << 8 | Byte(bytes, at + 2);
        // Takes six bits at a time from the top: "caf" is 0x636166, giving 24, 54, 5 and 38,
        // written "Y2Fm".
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(value >> shift) & 0x3F];
    }
    if (at < bytes.size()) {
        unsigned value = Byte(bytes, at) << 16;
        if (at + 1 < bytes.size()) value |= Byte(bytes, at + 1) << 8;
        out += kAlphabet[(value >> 18) & 0x3F];
        out += kAlphabet[(value >> 12) & 0x3F];
        out += at + 1 < bytes.size() ? kAlphabet[(value >> 6) & 0x3F] : '=';
        out += '=';
    }
}

}  // namespace

void JsonWriter::Header(const AnsiString& directory) {
    line_ = "{\"directory\": \"";
    AppendJsonString(line_, directory.str());
    line_ += "\", \"contents\": [";
    Write(line_);
    first_ = true;
}

void JsonWriter::BeginElement() {
    Write(first_ ? "\n" : ",\n");
    first_ = false;
}

// Appends `"key": "text"` (with `, ` before it) and, where the text is not
// valid UTF-8, its bytes as `"key_bytes"` in base64.
void JsonWriter::AppendBytesField(const char* key, const std::string& text) {
    line_ += ", \"";
    line_ += key;
    line_ += "\": \"";
    if (!AppendJsonString(line_, text)) {
        // Closes the text's string and opens the one for the bytes; the quote after the block ends
        // whichever is open.
        line_ += "\", \"";
        line_ += key;
        line_ += "_bytes\": \"";
        AppendBase64(line_, text);
    }
    line_ += '"';
}

// Leaves the object open, so the caller can add members before closing it. The type goes in
// unescaped and must need no escaping.
void JsonWriter::Entry(const char* type, const AnsiString& name, const EntryDetails& details) {
    line_ = "{\"type\": \"";
    line_ += type;
    line_ += '"';
    AppendBytesField("name", name.str());
    if (details.target) AppendBytesField("target", *details.target);
    if (details.size) line_ += ", \"size\": " + std::to_string(details.bytes);
    if (details.time) line_ += ", \"modified\": \"" + UtcTime(details.modified) + "\"";
}

void JsonWriter::DirectoryOpen(const AnsiString& name, const EntryDetails& details) {
    BeginElement();
    Entry("directory", name, details);
    if (details.notEntered) {
        line_ += ", \"entered\": false, \"reason\": \"";
        line_ += details.notEntered;
        line_ += '"';
    }
    // Must stay the last member: the reader passes over what follows "contents" in the same
    // object, so "entered" and "reason" go before it.
    line_ += ", \"contents\": [";
    Write(line_);
    first_ = true;
}

void JsonWriter::DirectoryClose() {
    Write(first_ ? "]}" : "\n]}");
    // The array around this directory now holds at least the directory itself, so the next element
    // there needs a comma.
    first_ = false;
}

void JsonWriter::File(const AnsiString& name, const EntryDetails& details) {
    BeginElement();
    Entry(details.link ? "link" : "file", name, details);
    line_ += '}';
    Write(line_);
}

void JsonWriter::Trailer(const Report& report) {
    // Ends the top array; the last "}}" closes the report and then the object Header opened.
    line_ = first_ ? "],\n" : "\n],\n";
    line_ += "\"report\": {\"directories\": " + std::to_string(report.directories) +
             ", \"files\": " + std::to_string(report.files);
    if (report.sizes) line_ += ", \"bytes\": " + std::to_string(report.bytes);
    line_ += report.complete ? ", \"complete\": true" : ", \"complete\": false";
    if (report.stopped) line_ += ", \"stopped\": true";
    line_ += "}}\n";
    Write(line_);
}
