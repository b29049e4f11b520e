// Win32 twin of the open file: a HANDLE, opened for sequential reading.
#include "platform/hash/native_file.h"
#include "platform/fs/extended_path_win32.h"

#include <windows.h>
#include <winternl.h>

#include <string>

namespace {

HANDLE AsHandle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

void OwnedFile::Close() noexcept {
    if (IsOpen()) CloseHandle(AsHandle(file_));
}

OwnedFile OpenFileForHashing(const SysPath& path, int& error) {
    const HANDLE handle = CreateFileW(ExtendedPath(path.wstring()).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return OwnedFile();
    }
    OwnedFile file(reinterpret_cast<NativeFile>(handle));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        error = ERROR_INVALID_PARAMETER;
        return OwnedFile();
    }
    error = 0;
    return file;
}

OwnedFile OpenFileForHashingAt(NativeFile, const SysString& name, bool, int& error) {
    // Files are opened by their full path here: the walk holds no directory
    // handle to open them relative to.
    return OpenFileForHashing(SysPath(name), error);
}

// ntdll's own, declared by no MinGW header: a folder's entries as it
// holds them, read through its open handle.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE directory, HANDLE event, PVOID apcRoutine, PVOID apcContext,
                                               PIO_STATUS_BLOCK io, PVOID information, ULONG length,
                                               FILE_INFORMATION_CLASS informationClass, BOOLEAN singleEntry,
                                               PUNICODE_STRING name, BOOLEAN restartScan);

namespace {

// ERROR_STOPPED_ON_SYMLINK, which MinGW's headers lack: a reparse point
// not followed.
constexpr DWORD kStoppedOnLink = 681;

// Whether the folder's own entry for `name` is a reparse point. Some file
// systems (Wine's view of a host's) show a link only there, never on the
// handle opened through it: both are asked. Each folder handle is asked
// this once, as the system keeps the first name asked for a handle.
bool EntryIsReparsePoint(HANDLE parent, UNICODE_STRING& name) {
    // Room for the longest name a folder can hold (255 UTF-16 units).
    alignas(FILE_DIRECTORY_INFORMATION) unsigned char entry[sizeof(FILE_DIRECTORY_INFORMATION) + 512 * sizeof(wchar_t)];
    IO_STATUS_BLOCK io;
    if (NtQueryDirectoryFile(parent, nullptr, nullptr, nullptr, &io, entry, sizeof entry, FileDirectoryInformation, TRUE,
                             &name, TRUE) != 0)
        return false;
    const auto* found = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(entry);
    // A name with '*' or '?' (a host's) is a pattern to the search: only
    // the entry of that very name tells.
    return found->FileNameLength == name.Length &&
           CompareStringOrdinal(found->FileName, static_cast<int>(name.Length / sizeof(wchar_t)), name.Buffer,
                                static_cast<int>(name.Length / sizeof(wchar_t)), TRUE) == CSTR_EQUAL &&
           (found->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A name in the open folder `parent`, opened relative to it by the system's
// own call: no path is built, so nothing on the way can be swapped for a
// link between the names being read and opened, and a name such as "NUL"
// is a file in the folder, not a device. Without follow, a reparse point (a
// symbolic link, a junction) is opened as itself and refused below.
HANDLE OpenRelative(HANDLE parent, const std::wstring& name, ACCESS_MASK access, ULONG options, bool follow,
                    int& error) {
    if (name.size() * sizeof(wchar_t) > 0xFFFE) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return INVALID_HANDLE_VALUE;
    }
    UNICODE_STRING unicode;
    unicode.Buffer = const_cast<wchar_t*>(name.c_str());
    unicode.Length = unicode.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, parent, nullptr);
    if (!follow && EntryIsReparsePoint(parent, unicode)) {
        error = static_cast<int>(kStoppedOnLink);
        return INVALID_HANDLE_VALUE;
    }
    IO_STATUS_BLOCK io;
    HANDLE handle = INVALID_HANDLE_VALUE;
    const NTSTATUS status =
        NtCreateFile(&handle, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &attributes, &io, nullptr, 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                     options | FILE_SYNCHRONOUS_IO_NONALERT | (follow ? 0 : FILE_OPEN_REPARSE_POINT), nullptr, 0);
    if (status != 0) {
        // A folder where a file was named is no regular file.
        error = status == static_cast<NTSTATUS>(0xC00000BAL)  // STATUS_FILE_IS_A_DIRECTORY
                    ? ERROR_INVALID_PARAMETER
                    : static_cast<int>(RtlNtStatusToDosError(status));
        return INVALID_HANDLE_VALUE;
    }
    if (!follow) {
        FILE_ATTRIBUTE_TAG_INFO tag;
        if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
            error = static_cast<int>(GetLastError());
            CloseHandle(handle);
            return INVALID_HANDLE_VALUE;
        }
        if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            error = static_cast<int>(kStoppedOnLink);
            CloseHandle(handle);
            return INVALID_HANDLE_VALUE;
        }
    }
    error = 0;
    return handle;
}

// A name's bytes, UTF-8, as the system's UTF-16. False where they are not
// UTF-8: no name a folder holds is read so, so no such file is there to read.
bool NameFromUtf8(const std::string& bytes, std::wstring& name, int& error) {
    name.clear();
    if (bytes.empty()) return true;
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    name.resize(static_cast<std::size_t>(length));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, name.data(), length);
    return true;
}

}  // namespace

OwnedFile OpenFileBelow(const SysPath& root, const std::string& relative, bool followLinks, int& error) {
    // A '\\' or ':' in a name would be read as a separator or a drive (or
    // a stream): "a\\..\\..\\x" would lead out of root. No Windows name
    // holds one, so no such file is there to read.
    if (relative.find_first_of("\\:") != std::string::npos) {
        error = ERROR_INVALID_NAME;
        return OwnedFile();
    }
    // The root is the one path taken whole, as the command line names it.
    OwnedFile directory(reinterpret_cast<NativeFile>(
        CreateFileW(ExtendedPath(root.wstring()).c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
    if (AsHandle(directory.Get()) == INVALID_HANDLE_VALUE) {
        directory.Release();
        error = static_cast<int>(GetLastError());
        return OwnedFile();
    }
    std::size_t start = 0;
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', start)) {
        std::wstring name;
        if (!NameFromUtf8(relative.substr(start, slash - start), name, error)) return OwnedFile();
        const HANDLE folder = OpenRelative(AsHandle(directory.Get()), name, FILE_LIST_DIRECTORY | FILE_TRAVERSE,
                                           FILE_DIRECTORY_FILE, followLinks, error);
        if (folder == INVALID_HANDLE_VALUE) return OwnedFile();
        directory = OwnedFile(reinterpret_cast<NativeFile>(folder));
        start = slash + 1;
    }
    std::wstring name;
    if (!NameFromUtf8(relative.substr(start), name, error)) return OwnedFile();
    const HANDLE handle = OpenRelative(AsHandle(directory.Get()), name, GENERIC_READ,
                                       FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, followLinks, error);
    if (handle == INVALID_HANDLE_VALUE) return OwnedFile();
    OwnedFile file(reinterpret_cast<NativeFile>(handle));
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        error = ERROR_INVALID_PARAMETER;
        return OwnedFile();
    }
    return file;
}

OpenFailure ClassifyOpenFailure(int error) {
    switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:  // a file where a folder was named
    // A name no Windows name can be (bytes that are not UTF-8, a '\\' or a
    // ':' in it): nothing by it is there to read.
    case ERROR_INVALID_NAME: return OpenFailure::kMissing;
    case kStoppedOnLink: return OpenFailure::kLink;
    case ERROR_INVALID_PARAMETER: return OpenFailure::kNotRegular;
    default: return OpenFailure::kOther;
    }
}
