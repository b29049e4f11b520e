#include "files.h"

AnsiString ExtractFileExt(const AnsiString& name) {
    const std::string& s = name.str();
    const std::size_t at = s.find_last_of(".\\:");
    if (at == std::string::npos || s[at] != '.') return AnsiString();
    return AnsiString(s.substr(at));
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path) {
    const std::string& s = path.str();
    if (!s.empty() && (s.back() == PathDelim || s.back() == '/')) return path;
    return path + AnsiString(std::string(1, PathDelim));
}

bool AttrPassesMask(int entryAttr, int mask) {
    const int excluded = ~mask & (faHidden | faSysFile | faVolumeID | faDirectory);
    return (entryAttr & excluded) == 0;
}
