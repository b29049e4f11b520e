/*
 * Makes a path end in a separator; an empty one becomes PathDelim alone.
 */
#include "platform/fs/sys_path.h"

SysPath IncludeTrailingPathDelimiter(const SysPath& path) {
    const SysPath::string_type& s = path.native();
    if (!s.empty() && (s.back() == PathDelim || s.back() == '/')) return path;
    SysPath withDelimiter = path;
    withDelimiter += PathDelim;
    return withDelimiter;
}
