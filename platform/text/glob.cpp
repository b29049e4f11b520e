#include "platform/text/glob.h"

#include "platform/text/utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The length of the character at `at`: with utf8, a whole character where a
// valid UTF-8 sequence begins there and one byte where none does (as the
// UTF-8 listing shows such a byte: one U+FFFD); without, one byte.
std::size_t CharacterLength(std::string_view text, std::size_t at, bool utf8) {
    if (!utf8 || static_cast<unsigned char>(text[at]) < 0x80) return 1;
    return Utf8CharacterAt(text, at).length;
}

// The character at `at` as a number, for ranges: its bytes, big-endian. For
// valid UTF-8 that orders as the code points do, and a byte that stands
// alone keeps its own value, whether or not the text is read as UTF-8.
std::uint32_t CharacterValue(std::string_view text, std::size_t at, std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i) value = value << 8 | static_cast<unsigned char>(text[at + i]);
    return value;
}

// Matches the set starting at pattern[p] ('[') against the character at
// name[n]; sets `end` past the set. False, with end = npos, when the set is
// not closed: then '[' stands for itself.
bool SetMatches(std::string_view pattern, std::size_t p, std::string_view name, std::size_t n, std::size_t length,
                bool utf8, std::size_t& end) {
    std::size_t at = p + 1;
    const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
    if (negated) ++at;
    const std::uint32_t value = CharacterValue(name, n, length);
    bool matched = false;
    bool first = true;
    while (at < pattern.size() && (pattern[at] != ']' || first)) {
        first = false;
        const std::size_t lowLength = CharacterLength(pattern, at, utf8);
        const std::uint32_t low = CharacterValue(pattern, at, lowLength);
        at += lowLength;
        std::uint32_t high = low;
        if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
            const std::size_t highLength = CharacterLength(pattern, at + 1, utf8);
            high = CharacterValue(pattern, at + 1, highLength);
            at += 1 + highLength;
        }
        if (low <= value && value <= high) matched = true;
    }
    if (at >= pattern.size()) {
        end = std::string_view::npos;
        return false;
    }
    end = at + 1;
    return matched != negated;
}

}  // namespace

bool GlobMatches(std::string_view pattern, std::string_view name, bool utf8) {
    // Iterative, with one place to go back to: the last '*' and the name
    // position it has taken up to. Linear enough for names.
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starName = n;
            continue;
        }
        if (p < pattern.size()) {
            const std::size_t length = CharacterLength(name, n, utf8);
            if (pattern[p] == '?') {
                ++p;
                n += length;
                continue;
            }
            if (pattern[p] == '[') {
                std::size_t end = 0;
                const bool matched = SetMatches(pattern, p, name, n, length, utf8, end);
                if (end != std::string_view::npos) {
                    if (matched) {
                        p = end;
                        n += length;
                        continue;
                    }
                } else if (name[n] == '[') {
                    ++p;
                    ++n;
                    continue;
                }
            } else if (pattern[p] == name[n]) {
                ++p;
                ++n;
                continue;
            }
        }
        if (starAt == std::string_view::npos) return false;
        p = starAt + 1;
        n = starName += CharacterLength(name, starName, utf8);
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

namespace {

// What a pattern's characters can stand for: '*', '?' and the brackets of a
// set are wildcards ("]" alone is plain, but may close a set).
bool IsWildcard(char c) { return c == '*' || c == '?' || c == '[' || c == ']'; }

void AddLength(std::vector<std::size_t>& lengths, std::size_t length) {
    const auto at = std::lower_bound(lengths.begin(), lengths.end(), length);
    if (at == lengths.end() || *at != length) lengths.insert(at, length);
}

}  // namespace

GlobSet::GlobSet(std::vector<std::string> patterns) : patterns_(std::move(patterns)) {
    // Plain text before the first wildcard and after the last one is matched
    // byte for byte at the name's start and end: a name without it cannot
    // match, whatever lies between.
    for (std::size_t i = 0; i < patterns_.size(); ++i) {
        const std::string_view pattern = patterns_[i];
        const std::size_t first = pattern.find_first_of("*?[");
        if (first == std::string_view::npos) {
            names_.insert(pattern);
            continue;
        }
        std::size_t last = pattern.size();
        while (last > 0 && !IsWildcard(pattern[last - 1])) --last;
        if (first > 0) {
            byPrefix_[pattern.substr(0, first)].push_back(i);
            AddLength(prefixLengths_, first);
        } else if (last < pattern.size()) {
            bySuffix_[pattern.substr(last)].push_back(i);
            AddLength(suffixLengths_, pattern.size() - last);
        } else {
            others_.push_back(i);
        }
    }
}

bool GlobSet::AnyMatches(const std::vector<std::size_t>& candidates, std::string_view name, bool utf8) const {
    for (const std::size_t i : candidates)
        if (GlobMatches(patterns_[i], name, utf8)) return true;
    return false;
}

bool GlobSet::Matches(std::string_view name, bool utf8) const {
    if (patterns_.empty()) return false;
    if (names_.count(name) != 0) return true;
    for (const std::size_t length : prefixLengths_) {
        if (length > name.size()) break;
        const auto found = byPrefix_.find(name.substr(0, length));
        if (found != byPrefix_.end() && AnyMatches(found->second, name, utf8)) return true;
    }
    for (const std::size_t length : suffixLengths_) {
        if (length > name.size()) break;
        const auto found = bySuffix_.find(name.substr(name.size() - length));
        if (found != bySuffix_.end() && AnyMatches(found->second, name, utf8)) return true;
    }
    return AnyMatches(others_, name, utf8);
}
