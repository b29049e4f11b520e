#include "json_listing_reader.h"

#include "listing_filter.h"

#include "platform/text/utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Eight bytes at a time, for the loop most bytes of a listing pass through:
// a word's bytes are tested at once, and the first of note found from the
// flags without going back over them a byte at a time.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

// The first byte lowest, whatever the machine's order.
std::uint64_t Word(const char* at) {
    unsigned char bytes[8];
    std::memcpy(bytes, at, sizeof bytes);
    return std::uint64_t{bytes[0]} | std::uint64_t{bytes[1]} << 8 | std::uint64_t{bytes[2]} << 16 |
           std::uint64_t{bytes[3]} << 24 | std::uint64_t{bytes[4]} << 32 | std::uint64_t{bytes[5]} << 40 |
           std::uint64_t{bytes[6]} << 48 | std::uint64_t{bytes[7]} << 56;
}

// The high bit of each byte of word that is zero; exact up to the first
// such byte (above it a borrow may flag more).
std::uint64_t ZeroByte(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

// Which byte (from 0) of a word the lowest flag of flags (nonzero) is in:
// below it every byte's low bit, and its own, counted.
std::size_t FirstFlagged(std::uint64_t flags) {
    const std::uint64_t below = ((flags & (0 - flags)) - 1) & kOnes;
    return static_cast<std::size_t>((below * kOnes) >> 56) - 1;
}

bool EndsPlainRun(unsigned char c) { return c == '"' || c == '\\' || c < 0x20; }

// Where the first '"', '\\' or control character from at is; end where none is.
std::size_t PlainRun(const char* buffer, std::size_t at, std::size_t end) {
    while (end - at >= 8) {
        const std::uint64_t word = Word(buffer + at);
        // A byte below 0x20 (a byte of 0x80 and up is no control character).
        const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHighs;
        const std::uint64_t flags = control | ZeroByte(word ^ (kOnes * '"')) | ZeroByte(word ^ (kOnes * '\\'));
        if (flags != 0) return at + FirstFlagged(flags);
        at += 8;
    }
    while (at < end && !EndsPlainRun(static_cast<unsigned char>(buffer[at]))) ++at;
    return at;
}

// A digest as the forms write it: a listing that holds anything else in its
// place is no listing of ours, and its text would reach the report.
bool IsDigestHex(const std::string& text, std::size_t length) {
    if (text.size() != length) return false;
    // Every character of a listing's digests passes here: eight at a time,
    // each byte below 0x80 and past '0' - 1 but before '9' + 1, or past
    // 'a' - 1 but before 'f' + 1 (per byte, no carry reaching the next).
    const auto between = [](std::uint64_t word, std::uint64_t after, std::uint64_t before) {
        const std::uint64_t low7 = word & (kOnes * 0x7F);
        return ((kOnes * (0x7F + before) - low7) & ~word & (low7 + kOnes * (0x7F - after))) & kHighs;
    };
    std::size_t at = 0;
    for (; text.size() - at >= 8; at += 8) {
        const std::uint64_t word = Word(text.data() + at);
        if ((between(word, '0' - 1, '9' + 1) | between(word, 'a' - 1, 'f' + 1)) != kHighs) return false;
    }
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Values nested deeper than this are not a listing's (its own nesting is
// the tree's, read level by level, not by this limit).
constexpr int kMostSkippedDepth = 64;

// The longest name an entry may have: far past any system's.
constexpr std::size_t kLongestName = 65535;

// The members of an entry the reader takes; any other is passed over.
enum class EntryKey {
    kType, kName, kNameBytes, kTargetBytes, kSize, kModified, kTarget, kSha256, kXxh128,
    kModifiedNs, kVolume, kFileId, kHashedAt, kEntered, kReason, kContents, kOther,
};

// Told apart by length first: a listing has several keys an entry.
EntryKey EntryKeyOf(std::string_view key) {
    switch (key.size()) {
    case 4:
        if (key == "type") return EntryKey::kType;
        if (key == "name") return EntryKey::kName;
        if (key == "size") return EntryKey::kSize;
        break;
    case 6:
        if (key == "sha256") return EntryKey::kSha256;
        if (key == "volume") return EntryKey::kVolume;
        if (key == "xxh128") return EntryKey::kXxh128;
        if (key == "target") return EntryKey::kTarget;
        if (key == "reason") return EntryKey::kReason;
        break;
    case 7:
        if (key == "file_id") return EntryKey::kFileId;
        if (key == "entered") return EntryKey::kEntered;
        break;
    case 8:
        if (key == "modified") return EntryKey::kModified;
        if (key == "contents") return EntryKey::kContents;
        break;
    case 9:
        if (key == "hashed_at") return EntryKey::kHashedAt;
        break;
    case 10:
        if (key == "name_bytes") return EntryKey::kNameBytes;
        break;
    case 11:
        if (key == "modified_ns") return EntryKey::kModifiedNs;
        break;
    case 12:
        if (key == "target_bytes") return EntryKey::kTargetBytes;
        break;
    default:
        break;
    }
    return EntryKey::kOther;
}

std::string Found(int c) {
    if (c == EOF) return "the end of the file";
    if (c >= 0x21 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02x", static_cast<unsigned>(c));
    return text;
}

bool Digit(int c) { return c >= '0' && c <= '9'; }

int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

bool ParseUtcTime(const std::string& text, std::int64_t& seconds) {
    // YYYY-MM-DDTHH:MM:SSZ, the year possibly longer or negative.
    if (text.size() < 20 || text.back() != 'Z') return false;
    const std::size_t t = text.size() - 10;
    if (text[t] != 'T' || text[t - 3] != '-' || text[t - 6] != '-' || text[t + 3] != ':' || text[t + 6] != ':')
        return false;
    const auto number = [&text](std::size_t from, std::size_t to, std::int64_t& value) {
        value = 0;
        // Twelve digits hold any year a time in seconds can (about 292
        // billion); more would overflow what follows.
        if (from >= to || to - from > 12) return false;
        for (std::size_t i = from; i < to; ++i) {
            if (!Digit(text[i])) return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    const bool negative = text[0] == '-';
    std::int64_t year, month, day, hour, minute, second;
    if (!number(negative ? 1 : 0, t - 6, year) || !number(t - 5, t - 3, month) || !number(t - 2, t, day) ||
        !number(t + 1, t + 3, hour) || !number(t + 4, t + 6, minute) || !number(t + 7, t + 9, second))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
    const std::int64_t days = DaysFromCivil(negative ? -year : year, month, day);
    // The days of a year of twelve digits fit; their seconds may not.
    const std::int64_t ofDay = hour * 3600 + minute * 60 + second;
    if (days > (INT64_MAX - ofDay) / 86400 || days < INT64_MIN / 86400 + 1) return false;
    seconds = days * 86400 + ofDay;
    return true;
}

bool DecodeBase64(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    const auto value = [](char c) {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at + static_cast<std::size_t>(i)];
            if (c == '=' && last && i >= 2 && (i == 3 || text[at + 3] == '=')) {
                v[i] = 0;
                ++padding;
            } else if ((v[i] = value(c)) < 0 || padding > 0) {
                return false;
            }
        }
        const unsigned group = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                               (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
        bytes += static_cast<char>((group >> 16) & 0xFF);
        if (padding < 2) bytes += static_cast<char>((group >> 8) & 0xFF);
        if (padding < 1) bytes += static_cast<char>(group & 0xFF);
    }
    return true;
}

JsonListingReader::JsonListingReader(std::FILE* in) : in_(in) { Start(); }

JsonListingReader::JsonListingReader(ByteSource& in) : source_(&in) { Start(); }

void JsonListingReader::Start() {
    SkipSpace();
    Expect('{', "'{' opening the listing");
    TopMembersUntilContents();
}

bool JsonListingReader::Fill() {
    if (at_ < end_) return true;
    if (buffer_.empty()) buffer_.resize(kBufferSize);
    at_ = 0;
    end_ = source_ ? source_->Read(buffer_.data(), buffer_.size()) : std::fread(buffer_.data(), 1, buffer_.size(), in_);
    return end_ != 0;
}

void JsonListingReader::SkipSpaceRest() {
    while (at_ < end_ || Fill()) {
        const char c = buffer_[at_];
        if (c == '\n') ++line_;
        else if (c != ' ' && c != '\t' && c != '\r') return;
        ++at_;
    }
}

void JsonListingReader::Fail(const std::string& expected) {
    throw ListingReadError(line_, "expected " + expected + ", found " + Found(Peek()));
}

void JsonListingReader::Expect(char c, const char* what) {
    SkipSpace();
    if (at_ < end_ && buffer_[at_] == c) {
        Get();
        return;
    }
    if (Peek() != static_cast<unsigned char>(c)) Fail(what);
    Get();
}

std::string JsonListingReader::ReadString() {
    std::string text;
    ReadStringInto(text);
    return text;
}

bool JsonListingReader::TakePlainString(std::string_view& plain) {
    SkipSpace();
    if (at_ >= end_ || buffer_[at_] != '"') return false;
    const std::size_t begin = at_ + 1;
    const std::size_t run = PlainRun(buffer_.data(), begin, end_);
    if (run >= end_ || buffer_[run] != '"') return false;
    // No byte of it ends a line.
    plain = std::string_view(buffer_.data() + begin, run - begin);
    at_ = run + 1;
    return true;
}

void JsonListingReader::ReadStringInto(std::string& text) {
    std::string_view plain;
    if (TakePlainString(plain)) {
        text.assign(plain.data(), plain.size());
        return;
    }
    Expect('"', "a string");
    text.clear();
    for (;;) {
        // A run of plain characters at once: most strings are nothing else.
        if (Fill()) {
            const std::size_t run = PlainRun(buffer_.data(), at_, end_);
            text.append(buffer_.data() + at_, run - at_);
            at_ = run;
            if (run == end_) continue;
        }
        const int c = Peek();
        if (c == EOF || c < 0x20) Fail("the string's end ('\"')");
        Get();
        if (c == '"') return;
        if (c != '\\') {
            text += static_cast<char>(c);
            continue;
        }
        const int escaped = Peek();
        switch (escaped) {
        case '"': case '\\': case '/': text += static_cast<char>(escaped); Get(); continue;
        case 'b': text += '\b'; Get(); continue;
        case 'f': text += '\f'; Get(); continue;
        case 'n': text += '\n'; Get(); continue;
        case 'r': text += '\r'; Get(); continue;
        case 't': text += '\t'; Get(); continue;
        case 'u': break;
        default: Fail("an escape (\\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t or \\u)");
        }
        Get();
        const auto unit = [this]() {
            unsigned value = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = HexValue(Peek());
                if (digit < 0) Fail("four hex digits after \\u");
                Get();
                value = value * 16 + static_cast<unsigned>(digit);
            }
            return value;
        };
        char32_t code = unit();
        if (code >= 0xD800 && code < 0xDC00) {
            // A pair's high half: its low half must follow, else the
            // character is none (the form never writes half a pair).
            if (Peek() == '\\') {
                Get();
                if (Peek() != 'u') Fail("the low half of a surrogate pair");
                Get();
                const char32_t low = unit();
                code = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
            } else {
                code = 0xFFFD;
            }
        } else if (code >= 0xDC00 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(text, code);
    }
}

std::string JsonListingReader::ReadNumberText() {
    SkipSpace();
    std::string text;
    for (int c = Peek(); Digit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; c = Peek()) {
        text += static_cast<char>(c);
        Get();
    }
    if (text.empty()) Fail("a number");
    return text;
}

std::uint64_t JsonListingReader::ReadUnsigned() {
    SkipSpace();
    if (!Digit(Peek())) Fail("a whole number");
    // value * 10 + digit overflows past these.
    constexpr std::uint64_t kMostTimesTen = UINT64_MAX / 10;
    constexpr auto kMostLastDigit = static_cast<unsigned>(UINT64_MAX % 10);
    std::uint64_t value = 0;
    // The digits straight from the block (none of them ends a line); the
    // first 19 cannot overflow.
    constexpr std::size_t kSafeDigits = 19;
    if (end_ - at_ > kSafeDigits) {
        const char* const block = buffer_.data();
        const std::size_t safeEnd = at_ + kSafeDigits;
        std::size_t at = at_;
        for (; at < safeEnd; ++at) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(block[at])) - unsigned{'0'};
            if (digit > 9) {
                at_ = at;
                return value;
            }
            value = value * 10 + digit;
        }
        at_ = at;
    }
    do {
        const char* const block = buffer_.data();
        std::size_t at = at_;
        for (; at < end_; ++at) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(block[at])) - unsigned{'0'};
            if (digit > 9) break;
            if (value >= kMostTimesTen && (value > kMostTimesTen || digit > kMostLastDigit)) {
                at_ = at + 1;
                throw ListingReadError(line_, "a number too large for a size");
            }
            value = value * 10 + digit;
        }
        const bool ended = at < end_;
        at_ = at;
        if (ended) return value;
    } while (Fill());
    return value;
}

std::int64_t JsonListingReader::ReadSigned() {
    SkipSpace();
    const bool negative = Peek() == '-';
    if (negative) Get();
    const std::uint64_t magnitude = ReadUnsigned();
    const std::uint64_t most = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (magnitude > most) throw ListingReadError(line_, "a number too large for a time");
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

bool JsonListingReader::ReadBool() {
    SkipSpace();
    const char* word = Peek() == 't' ? "true" : Peek() == 'f' ? "false" : nullptr;
    if (!word) Fail("true or false");
    for (const char* c = word; *c; ++c) {
        if (Peek() != *c) Fail(std::string("\"") + word + "\"");
        Get();
    }
    return word[0] == 't';
}

// Passes over any one value, strings whole, nested no deeper than a limit
// (the recursion is the value's depth, so hostile text cannot exhaust it).
void JsonListingReader::SkipValue(int depth) {
    if (depth > kMostSkippedDepth) throw ListingReadError(line_, "a value nested too deep");
    SkipSpace();
    const int c = Peek();
    if (c == '"') {
        ReadString();
    } else if (c == '{') {
        Get();
        SkipSpace();
        if (Peek() == '}') {
            Get();
            return;
        }
        do {
            ReadString();
            Expect(':', "':' after a key");
            SkipValue(depth + 1);
        } while (NextInObject("an object"));
    } else if (c == '[') {
        Get();
        SkipSpace();
        if (Peek() == ']') {
            Get();
            return;
        }
        do SkipValue(depth + 1);
        while (NextInArray("a value"));
    } else if (c == 't' || c == 'f') {
        ReadBool();
    } else if (c == 'n') {
        for (const char* n = "null"; *n; ++n) {
            if (Peek() != *n) Fail("a value");
            Get();
        }
    } else {
        ReadNumberText();
    }
}

bool JsonListingReader::NextInArray(const char* of) {
    SkipSpace();
    if (at_ < end_ && buffer_[at_] == ',') {
        ++at_;
        return true;
    }
    const int c = Peek();
    if (c == ',') {
        Get();
        return true;
    }
    if (c == ']') {
        Get();
        return false;
    }
    Fail(std::string("',' or ']' after ") + of);
}

bool JsonListingReader::NextInObject(const char* of) {
    SkipSpace();
    // The usual case, straight from the block (a ',' ends no line).
    if (at_ < end_ && buffer_[at_] == ',') {
        ++at_;
        return true;
    }
    const int c = Peek();
    if (c == ',') {
        Get();
        return true;
    }
    if (c == '}') {
        Get();
        return false;
    }
    Fail(std::string("',' or '}' in ") + of);
}

void JsonListingReader::TopMembersUntilContents() {
    SkipSpace();
    if (Peek() == '}') Fail("\"contents\"");
    for (;;) {
        ReadStringInto(key_);
        const std::string_view key = key_;
        Expect(':', "':' after a key");
        if (key == "contents") {
            Expect('[', "'[' opening the contents");
            levels_.push_back(false);
            return;
        }
        if (key == "directory") directory_ = ReadString();
        else if (key == "report") ReadReportObject();
        else SkipValue();
        if (!NextInObject("the listing")) Fail("\"contents\"");
    }
}

void JsonListingReader::TopMembersAfterContents() {
    while (NextInObject("the listing")) {
        ReadStringInto(key_);
        const std::string_view key = key_;
        Expect(':', "':' after a key");
        if (key == "report") ReadReportObject();
        else SkipValue();
    }
    SkipSpace();
    if (Peek() != EOF) Fail("the end of the file after the listing");
}

void JsonListingReader::ReadReportObject() {
    Expect('{', "'{' opening the report");
    report_ = ReadReport();
    report_.found = true;
    SkipSpace();
    if (Peek() == '}') {
        Get();
        return;
    }
    do {
        ReadStringInto(key_);
        const std::string_view key = key_;
        Expect(':', "':' after a key");
        if (key == "directories") report_.directories = static_cast<std::size_t>(ReadUnsigned());
        else if (key == "files") report_.files = static_cast<std::size_t>(ReadUnsigned());
        else if (key == "bytes") report_.hasBytes = true, report_.bytes = ReadUnsigned();
        else if (key == "complete") report_.complete = ReadBool();
        else if (key == "stopped") report_.stopped = ReadBool();
        else SkipValue();
    } while (NextInObject("the report"));
}

bool JsonListingReader::ReadEntryMembers() {
    Expect('{', "'{' opening an entry");
    // Each field as a new entry has it, the texts keeping their room: no
    // allocation an entry once the longest names have been read.
    entry_.kind = ReadEntry::Kind::kFile;
    entry_.name.clear();
    entry_.hasSize = false;
    entry_.size = 0;
    entry_.hasModified = false;
    entry_.modified = 0;
    entry_.hasTarget = false;
    entry_.target.clear();
    entry_.sha256.clear();
    entry_.xxh128.clear();
    entry_.hasModifiedNs = false;
    entry_.modifiedNs = 0;
    entry_.hasVolume = false;
    entry_.volume = 0;
    entry_.hasFileId = false;
    entry_.fileId = 0;
    entry_.hasHashedAt = false;
    entry_.hashedAt = 0;
    entry_.entered = true;
    entry_.reason.clear();
    bool typed = false, named = false, nameFromBytes = false, targetFromBytes = false;
    const auto check = [&]() {
        if (!typed) throw ListingReadError(line_, "an entry without its \"type\"");
        if (!named) throw ListingReadError(line_, "an entry without its \"name\"");
        // No system holds a name this long (a few hundred bytes at most);
        // refused here, every way of comparing gives the same answer.
        if (entry_.name.size() > kLongestName)
            throw ListingReadError(line_, "a name of more than " + std::to_string(kLongestName) + " bytes");
    };
    SkipSpace();
    if (Peek() == '}') {
        Get();
        check();
    }
    do {
        // The key is told from where it lies, not copied: it is seen before
        // the reader reads on.
        std::string_view keyText;
        if (!TakePlainString(keyText)) {
            ReadStringInto(key_);
            keyText = key_;
        }
        const EntryKey key = EntryKeyOf(keyText);
        Expect(':', "':' after a key");
        switch (key) {
        case EntryKey::kType:
        {
            ReadStringInto(value_);
            const std::string_view type = value_;
            if (type == "file") entry_.kind = ReadEntry::Kind::kFile;
            else if (type == "directory") entry_.kind = ReadEntry::Kind::kDirectory;
            else if (type == "link") entry_.kind = ReadEntry::Kind::kLink;
            else throw ListingReadError(line_, "expected a type (file, directory or link), found \"" + value_ + "\"");
            typed = true;
            break;
        }
        case EntryKey::kName:
            ReadStringInto(nameFromBytes ? value_ : entry_.name);
            named = true;
            break;
        case EntryKey::kNameBytes:
        case EntryKey::kTargetBytes:
        {
            const bool name = key == EntryKey::kNameBytes;
            std::string bytes;
            if (!DecodeBase64(ReadString(), bytes))
                throw ListingReadError(line_, name ? "expected base64 in \"name_bytes\""
                                                   : "expected base64 in \"target_bytes\"");
            if (name) {
                entry_.name = std::move(bytes);
                nameFromBytes = named = true;
            } else {
                entry_.target = std::move(bytes);
                targetFromBytes = entry_.hasTarget = true;
            }
            break;
        }
        case EntryKey::kSize:
            entry_.size = ReadUnsigned();
            entry_.hasSize = true;
            break;
        case EntryKey::kModified:
            ReadStringInto(value_);
            if (!ParseUtcTime(value_, entry_.modified))
                throw ListingReadError(line_, "expected a time such as 2026-12-15T11:10:59Z in \"modified\"");
            entry_.hasModified = true;
            break;
        case EntryKey::kTarget:
        {
            std::string target = ReadString();
            if (!targetFromBytes) entry_.target = std::move(target);
            entry_.hasTarget = true;
            break;
        }
        case EntryKey::kSha256:
            ReadStringInto(entry_.sha256);
            if (!IsDigestHex(entry_.sha256, 64))
                throw ListingReadError(line_, "expected 64 lower-case hex digits in \"sha256\"");
            break;
        case EntryKey::kXxh128:
            ReadStringInto(entry_.xxh128);
            if (!IsDigestHex(entry_.xxh128, 32))
                throw ListingReadError(line_, "expected 32 lower-case hex digits in \"xxh128\"");
            break;
        case EntryKey::kModifiedNs:
            entry_.modifiedNs = ReadSigned();
            entry_.hasModifiedNs = true;
            break;
        case EntryKey::kVolume:
            entry_.volume = ReadUnsigned();
            entry_.hasVolume = true;
            break;
        case EntryKey::kFileId:
            entry_.fileId = ReadUnsigned();
            entry_.hasFileId = true;
            break;
        case EntryKey::kHashedAt:
            entry_.hashedAt = ReadSigned();
            entry_.hasHashedAt = true;
            break;
        case EntryKey::kEntered:
            entry_.entered = ReadBool();
            break;
        case EntryKey::kReason:
            entry_.reason = ReadString();
            break;
        case EntryKey::kContents:
            if (!typed || entry_.kind != ReadEntry::Kind::kDirectory)
                throw ListingReadError(line_, "\"contents\" in an entry that is no directory");
            check();
            Expect('[', "'[' opening the contents");
            return true;
        case EntryKey::kOther:
            SkipValue();
            break;
        }
    } while (NextInObject("an entry"));
    check();
    if (entry_.kind == ReadEntry::Kind::kDirectory) throw ListingReadError(line_, "a directory without its \"contents\"");
    return false;
}

JsonListingReader::Event JsonListingReader::Next() {
    if (passOverContents_) {
        // The directory told last as not entered ends here, as a walk's does.
        passOverContents_ = false;
        return PassedOver() ? Event::kLeave : Event::kEnd;
    }
    for (;;) {
        const Event event = NextRead();
        if (!filter_ || (event != Event::kDirectory && event != Event::kEntry)) return event;
        if (filter_->LeavesOut(entry_)) {
            if (event == Event::kEntry || PassedOver()) continue;
            return Event::kEnd;  // never before the directory's end
        }
        // A directory at the walk's depth limit is one the walk lists but
        // does not enter, whatever this listing's own run did there; what
        // the listing holds below it is passed over.
        if (event == Event::kDirectory && filter_->StopsAt(levels_.size() - 1)) {
            entry_.entered = false;
            entry_.reason = "max-depth";
            passOverContents_ = true;
        }
        return event;
    }
}

bool JsonListingReader::PassedOver() {
    // Its report and read errors still count (the listing is read to its end).
    for (std::size_t depth = 1; depth > 0;) {
        const Event below = NextRead();
        if (below == Event::kDirectory) ++depth;
        else if (below == Event::kLeave) --depth;
        else if (below == Event::kEnd) return false;
    }
    return true;
}

JsonListingReader::Event JsonListingReader::NextRead() {
    if (ended_) return Event::kEnd;
    SkipSpace();
    bool another;
    if (!levels_.back()) {
        another = Peek() != ']';
        if (!another) Get();
    } else {
        another = NextInArray("an entry");
    }
    if (another) {
        levels_.back() = true;
        if (ReadEntryMembers()) {
            levels_.push_back(false);
            return Event::kDirectory;
        }
        return Event::kEntry;
    }
    levels_.pop_back();
    if (levels_.empty()) {
        TopMembersAfterContents();
        ended_ = true;
        return Event::kEnd;
    }
    // The rest of the directory's own object.
    while (NextInObject("a directory")) {
        ReadString();
        Expect(':', "':' after a key");
        SkipValue();
    }
    return Event::kLeave;
}
