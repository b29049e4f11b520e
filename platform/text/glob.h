#pragma once
// Whole-name patterns, as shells and listers take them: '*' any run of
// characters, '?' one character, "[...]" one of a set ("[a-z]" a range,
// "[!...]" or "[^...]" none of it); everything else stands for itself,
// byte for byte, case-sensitive.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Whether the pattern matches the whole name. With utf8, '?' and a set take a
// whole UTF-8 character where the name holds one (utf8.h says what is one),
// and a byte that is not part of one alone; otherwise one byte is one
// character.
bool GlobMatches(std::string_view pattern, std::string_view name, bool utf8);

// Many patterns at once: whether any of them matches a name, exactly as
// GlobMatches says of each, without trying each one. A pattern without
// wildcards is the name itself, found in a hash set; one that begins (or
// else ends) with plain text is tried only on names that begin (or end)
// with that text, found by a hash lookup a length of such text; only
// patterns with neither, such as "*a*", are tried on every name. Made once,
// then only read, by any number of threads.
class GlobSet {
public:
    GlobSet() = default;
    explicit GlobSet(std::vector<std::string> patterns);
    GlobSet(const GlobSet&) = delete;
    GlobSet& operator=(const GlobSet&) = delete;

    bool empty() const { return patterns_.empty(); }
    bool Matches(std::string_view name, bool utf8) const;

private:
    using Index = std::unordered_map<std::string_view, std::vector<std::size_t>>;
    bool AnyMatches(const std::vector<std::size_t>& candidates, std::string_view name, bool utf8) const;

    std::vector<std::string> patterns_;          // the views below point into these
    std::unordered_set<std::string_view> names_;  // patterns without wildcards
    Index byPrefix_;                              // plain text a pattern begins with -> patterns
    std::vector<std::size_t> prefixLengths_;      // of byPrefix_'s keys, each once, ascending
    Index bySuffix_;                              // plain text a pattern ends with, for those without a prefix
    std::vector<std::size_t> suffixLengths_;
    std::vector<std::size_t> others_;             // neither: tried on every name
};
