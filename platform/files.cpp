/*
 * Path and attribute helpers shared by both platforms, which differ only in PathDelim and
 * kExtensionStops.
 */
#include "files.h"

// The separators a name's extension cannot reach past, set by each twin.
extern const char kExtensionStops[];

AnsiString ExtractFileExt(const AnsiString& name) {
    const std::string& s = name.str();
    const std::size_t at = s.find_last_of(kExtensionStops);
    // A separator found last hides any earlier dot: "a.b/c" has no extension.
    if (at == std::string::npos || s[at] != '.') return AnsiString();
    return AnsiString(s.substr(at));
}

SysPath IncludeTrailingPathDelimiter(const SysPath& path) {
    const SysPath::string_type& s = path.native();
    if (!s.empty() && (s.back() == PathDelim || s.back() == '/')) return path;
    SysPath withDelimiter = path;
    withDelimiter += PathDelim;
    return withDelimiter;
}

bool AttrPassesMask(int entryAttr, int mask) {
    // Mask 0x10 gives excluded 0x0E, so a hidden directory (0x12) fails; read-only and archive
    // bits never exclude.
    const int excluded = ~mask & (faHidden | faSysFile | faVolumeID | faDirectory);
    return (entryAttr & excluded) == 0;
}
