// Win32 twin of the listing's file: opened by its UTF-16 name, in the form
// that lifts MAX_PATH, and written in binary mode.
#include "platform/fs/extended_path_win32.h"
#include "platform/fs/output_file.h"

#include <fcntl.h>
#include <io.h>

std::FILE* OpenForWriting(const SysPath& path) { return _wfopen(ExtendedPath(path.native()).c_str(), L"wb"); }

void SetBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }
