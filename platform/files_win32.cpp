// Win32 twin of the directory enumeration.
//
// Entries are read with the wide API and their names made 8-bit with the
// system's default conversion, which gives exactly the bytes the ANSI API
// (FindFirstFileA) would give. A long name the ANSI code page cannot hold comes
// back changed ('?' for missing characters, a best-fit look-alike for others),
// and opening the changed name fails; such a name is detected by converting it
// back, and the entry is then reached through its short name (AccessName),
// while the listing still shows the ANSI name.
#include "files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <vector>

const char PathDelim = '\\';

struct FindState {
    HANDLE handle = INVALID_HANDLE_VALUE;
    int mask = faAnyFile;
    WIN32_FIND_DATAW data;
    std::vector<wchar_t> roundTrip;  // reused per entry for the back-conversion
    ~FindState() {
        if (handle != INVALID_HANDLE_VALUE) ::FindClose(handle);
    }
};

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

namespace {

// Enumeration results are "0 or non-zero": never let a failure read as 0.
int LastErrorOrOne() {
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : 1;
}

// Called for every entry: one conversion into the string's reused buffer,
// sized for the widest code page (three bytes a character), no size query.
void AssignAnsi(AnsiString& out, const wchar_t* wide) {
    std::string& s = out.str();
    const int chars = lstrlenW(wide);
    s.resize(static_cast<std::size_t>(chars) * 3);
    const int bytes = chars == 0 ? 0
                                 : WideCharToMultiByte(CP_ACP, 0, wide, chars, &s[0], static_cast<int>(s.size()),
                                                       nullptr, nullptr);
    s.resize(static_cast<std::size_t>(bytes));
}

// True when the 8-bit name converts back to the wide name it came from.
bool RoundTrips(FindState& state, const AnsiString& name, const wchar_t* wide) {
    const int chars = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
    if (chars <= 0) return false;
    state.roundTrip.resize(static_cast<std::size_t>(chars));
    MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, state.roundTrip.data(), chars);
    return wcscmp(state.roundTrip.data(), wide) == 0;
}

void FillRecord(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    rec.Attr = static_cast<int>(state.data.dwFileAttributes);
    AssignAnsi(rec.Name, state.data.cFileName);
    // Only directories are opened by a path built from their name.
    if ((rec.Attr & faDirectory) && state.data.cAlternateFileName[0] != 0 &&
        !RoundTrips(state, rec.Name, state.data.cFileName))
        AssignAnsi(rec.AccessName, state.data.cAlternateFileName);
    else
        rec.AccessName.str().clear();
}

// Moves past entries the mask rejects; 0 when rec holds a matching entry.
int SkipToMatching(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    while (!AttrPassesMask(static_cast<int>(state.data.dwFileAttributes), state.mask)) {
        if (!FindNextFileW(state.handle, &state.data)) return LastErrorOrOne();
    }
    FillRecord(rec);
    return 0;
}

}  // namespace

int FindFirst(const AnsiString& pattern, int attr, TSearchRec& rec) {
    FindClose(rec);
    // The ANSI API refuses patterns longer than MAX_PATH; so does this one.
    if (pattern.Length() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    const int chars = MultiByteToWideChar(CP_ACP, 0, pattern.c_str(), -1, nullptr, 0);
    if (chars <= 0) return LastErrorOrOne();
    std::vector<wchar_t> widePattern(static_cast<std::size_t>(chars));
    MultiByteToWideChar(CP_ACP, 0, pattern.c_str(), -1, widePattern.data(), chars);

    auto state = std::make_unique<FindState>();
    state->mask = attr;
    state->handle = FindFirstFileW(widePattern.data(), &state->data);
    if (state->handle == INVALID_HANDLE_VALUE) return LastErrorOrOne();
    rec.FindHandle = std::move(state);
    const int result = SkipToMatching(rec);
    if (result != 0) FindClose(rec);
    return result;
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return ERROR_INVALID_HANDLE;
    if (!FindNextFileW(rec.FindHandle->handle, &rec.FindHandle->data)) return LastErrorOrOne();
    return SkipToMatching(rec);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

bool DirectoryExists(const AnsiString& path) {
    const DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void AppendNameInListingCodePage(std::string& out, const AnsiString& name) { out += name.str(); }

void SetBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }
