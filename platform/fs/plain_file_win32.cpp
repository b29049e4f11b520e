/*
 * Opens files by their extended UTF-16 names and hands them out as PlainFile, which closes them.
 * Ordinary opens leave the error codes to _wfopen; the temporary file comes from CreateFileW, so
 * its failures are translated into errno and _doserrno here. Ownership climbs from handle to
 * descriptor to stream, and a step that fails closes the level it had reached.
 */
#include "platform/fs/extended_path_win32.h"
#include "platform/fs/plain_file.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

// Codes without a case become EIO; the caller below keeps the exact code in _doserrno.
int ErrnoFor(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

}  // namespace

PlainFile OpenForReading(const SysPath& path) { return PlainFile(_wfopen(ExtendedPath(path.native()).c_str(), L"rb")); }

PlainFile OpenForWriting(const SysPath& path) { return PlainFile(_wfopen(ExtendedPath(path.native()).c_str(), L"wb")); }

// The C library's tmpfile() makes its file in the current drive's root,
// where a user may not write; the system's temporary folder is the user's.
// A name already there (another program's, or one left to trap us) is
// never opened: CREATE_NEW fails on it, and the next name is tried.
PlainFile OpenTemporaryFile() {
    std::wstring folder(MAX_PATH + 1, L'\0');
    DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), &folder[0]);
    // A result that fits leaves out the terminator, one that does not is the size needed with it:
    // with 261 characters of room, 300 means grow to 300, and the second call then gives 299.
    if (length > folder.size()) {
        folder.assign(length, L'\0');
        length = GetTempPathW(static_cast<DWORD>(folder.size()), &folder[0]);
    }
    if (length == 0 || length > folder.size()) {
        const DWORD error = GetLastError();
        errno = ErrnoFor(error);
        _doserrno = static_cast<unsigned long>(error);
        return PlainFile();
    }
    folder.resize(length);
    if (folder.back() != L'\\') folder += L'\\';
    static LONG counter = 0;
    const unsigned long long start = GetTickCount64();
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 1000 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        // The process id sets processes apart, the interlocked counter the calls and threads
        // within one.
        const std::wstring name = folder + L"tembrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(start) + L"-" + std::to_wstring(InterlockedIncrement(&counter)) +
                                  L".tmp";
        // Share mode 0 keeps others from opening the file while it is held; the system deletes it
        // when the handle closes, even if the process dies.
        handle = CreateFileW(ExtendedPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            // Access denied can mean just that this name is a directory or a file awaiting
            // deletion, so it moves on too; the attempt limit ends the loop where the folder
            // refuses everything.
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        // Both, as a failed _wfopen leaves them: the C library's and the
        // system's own code.
        errno = ErrnoFor(error);
        _doserrno = static_cast<unsigned long>(error);
        return PlainFile();
    }
    // From here the descriptor owns the handle: _close below closes both.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        errno = EMFILE;
        return PlainFile();
    }
    std::FILE* file = _fdopen(descriptor, "w+b");
    if (!file) {
        // _close may overwrite errno, which must still tell why _fdopen failed.
        const int saved = errno;
        _close(descriptor);
        errno = saved;
    }
    return PlainFile(file);
}

bool NamesOpenFile(const SysPath& path, std::FILE* open) {
    const HANDLE held = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(open)));
    BY_HANDLE_FILE_INFORMATION heldInfo;
    if (held == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(held, &heldInfo)) return false;
    // Access 0 asks for metadata alone, so a file open elsewhere without sharing can still be
    // compared; backup semantics lets a directory be opened as well.
    const HANDLE named = CreateFileW(ExtendedPath(path.native()).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION namedInfo;
    const bool read = GetFileInformationByHandle(named, &namedInfo) != FALSE;
    CloseHandle(named);
    return read && namedInfo.dwVolumeSerialNumber == heldInfo.dwVolumeSerialNumber &&
           namedInfo.nFileIndexHigh == heldInfo.nFileIndexHigh && namedInfo.nFileIndexLow == heldInfo.nFileIndexLow;
}

bool OpenPipe(PlainFile& readEnd, PlainFile& writeEnd) {
    int ends[2];
    // An inherited write end would keep the reader from ever seeing the end of the data.
    if (_pipe(ends, 1 << 20, _O_BINARY | _O_NOINHERIT) != 0) return false;
    readEnd.reset(_fdopen(ends[0], "rb"));
    // A failed _fdopen leaves the descriptor with us.
    if (!readEnd) _close(ends[0]);
    writeEnd.reset(_fdopen(ends[1], "wb"));
    if (!writeEnd) _close(ends[1]);
    if (readEnd && writeEnd) return true;
    // Both or neither: the end that did open is closed here.
    readEnd.reset();
    writeEnd.reset();
    return false;
}
