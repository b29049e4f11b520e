// POSIX twin of the directory enumeration: opendir/readdir underneath.
//
// The directory bit comes from the entry type readdir reports; only links and
// entries of unknown type cost a stat(), which follows the link, so a link to a
// directory is walked like one and a broken link is a file. A directory that
// cannot be opened (permissions, ELOOP, ENAMETOOLONG, vanished) gives no entry.
#include "files.h"
#include "cp1251.h"

#include <dirent.h>
#include <sys/stat.h>

const char PathDelim = '/';

struct FindState {
    DIR* dir = nullptr;
    int mask = faAnyFile;
    ~FindState() {
        if (dir) closedir(dir);
    }
};

TSearchRec::TSearchRec() = default;
TSearchRec::~TSearchRec() = default;

namespace {

int AttrOf(const FindState& state, const dirent& entry) {
    bool isDirectory = entry.d_type == DT_DIR;
    if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
        struct stat st;
        isDirectory = fstatat(dirfd(state.dir), entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    int attr = isDirectory ? faDirectory : faArchive;
    if (entry.d_name[0] == '.') attr |= faHidden;  // as the Windows side reports dot-files
    return attr;
}

// Reads entries until one passes the mask; 0 when rec holds it.
int ReadMatching(TSearchRec& rec) {
    FindState& state = *rec.FindHandle;
    while (const dirent* entry = readdir(state.dir)) {
        const int attr = AttrOf(state, *entry);
        if (!AttrPassesMask(attr, state.mask)) continue;
        rec.Name.str().assign(entry->d_name);
        rec.Attr = attr;
        return 0;
    }
    return 1;
}

}  // namespace

int FindFirst(const AnsiString& pattern, int attr, TSearchRec& rec) {
    FindClose(rec);
    // The pattern is always the directory followed by "*".
    std::string directory = pattern.str();
    if (!directory.empty() && directory.back() == '*') directory.pop_back();
    auto state = std::make_unique<FindState>();
    state->dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!state->dir) return 1;
    state->mask = attr;
    rec.FindHandle = std::move(state);
    const int result = ReadMatching(rec);
    if (result != 0) FindClose(rec);
    return result;
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return 1;
    return ReadMatching(rec);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

bool DirectoryExists(const AnsiString& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void AppendNameInListingCodePage(std::string& out, const AnsiString& name) {
    AppendUtf8AsCp1251(out, name.c_str(), name.str().size());
}

void SetBinaryMode(std::FILE*) {}
