/*
 * Turns raw name bytes into the text of a JSON field. AppendJsonBytesField writes the escaped text
 * first, and the result of AppendJsonString then decides whether a second field follows with the
 * same bytes in base64. Everything is appended to the caller's string, whose earlier content
 * stays.
 */
#include "json_text.h"

#include "platform/text/utf8.h"

#include <cstddef>

bool AppendJsonString(std::string& out, const std::string& text) {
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

namespace {

unsigned Byte(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

}  // namespace

void AppendBase64(std::string& out, const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        const unsigned value = Byte(bytes, at) << 16 | Byte(bytes, at + 1) << 8 | Byte(bytes, at + 2);
        for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(value >> shift) & 0x3F];
    }
    // One or two bytes are left: the missing ones count as zero bits and '=' fills the group to
    // four characters, so the single byte 0x4D gives "TQ==".
    if (at < bytes.size()) {
        unsigned value = Byte(bytes, at) << 16;
        if (at + 1 < bytes.size()) value |= Byte(bytes, at + 1) << 8;
        out += kAlphabet[(value >> 18) & 0x3F];
        out += kAlphabet[(value >> 12) & 0x3F];
        out += at + 1 < bytes.size() ? kAlphabet[(value >> 6) & 0x3F] : '=';
        out += '=';
    }
}

void AppendJsonBytesField(std::string& out, const char* key, const std::string& text, bool first) {
    if (!first) out += ", ";
    out += '"';
    out += key;
    out += "\": \"";
    if (!AppendJsonString(out, text)) {
        out += "\", \"";
        out += key;
        out += "_bytes\": \"";
        AppendBase64(out, text);
    }
    out += '"';
}
