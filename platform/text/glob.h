#pragma once
// Whole-name patterns, as shells and listers take them: '*' any run of
// characters, '?' one character, "[...]" one of a set ("[a-z]" a range,
// "[!...]" or "[^...]" none of it); everything else stands for itself,
// byte for byte, case-sensitive.
#include <string_view>

// Whether the pattern matches the whole name. With utf8, '?' and a set take a
// whole UTF-8 character where the name holds one; otherwise one byte is one
// character.
bool GlobMatches(std::string_view pattern, std::string_view name, bool utf8);
