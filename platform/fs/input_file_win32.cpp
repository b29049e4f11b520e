// Win32 twin of a file read by the program: opened by its real name, with
// the system's own error when it cannot be.
#include "platform/fs/extended_path_win32.h"
#include "platform/fs/input_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

InputFile OpenInputFile(const SysPath& path, int& error) {
    const HANDLE handle = CreateFileW(ExtendedPath(path.native()).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return InputFile();
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        error = ERROR_NOT_ENOUGH_MEMORY;
        return InputFile();
    }
    InputFile file(_fdopen(fd, "rb"));
    if (!file) {
        _close(fd);
        error = ERROR_NOT_ENOUGH_MEMORY;
        return InputFile();
    }
    error = 0;
    return file;
}
