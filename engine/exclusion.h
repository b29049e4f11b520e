#pragma once
// The extension test that leaves files out of a listing.
#include "platform/text/ansi_string.h"
#include "platform/text/string_list.h"

// The masks, one per line: the main window's list box lines (or the command
// line's list). Referred to, never owned or copied; read afresh at each test,
// so edits made while a walk runs count from the next file on. Null excludes
// nothing.
extern TStrings* ExcludeList;

// The masks a listing starts with: the main window's list shows them (its
// stored description holds them as data, and a test checks the two agree),
// and the command line starts from them.
inline constexpr const char* kDefaultMasks[] = {"BAK", "TMP", "TDS", "~*"};

// True when a file with this extension (as ExtractFileExt gives it, dot
// included) is to be left out. Byte-wise and case-sensitive. A mask holding a
// '*' matches extensions that begin with the text before its first '*' and end
// with the text after it; a mask holding '?' but no '*' does the same with its
// first '?' standing for exactly one character; any other mask must equal the
// extension. Other wildcard characters stand for themselves. An empty
// extension, or a lone ".", is never excluded.
bool IsExcludedExtension(const AnsiString& ext);
// The same test against these masks rather than ExcludeList.
bool IsExcludedExtension(const AnsiString& ext, const TStrings& masks);
