// The walk's own opens, through the handle cache: a directory given up and
// taken anew when the process runs short.
#include "walk/walk_state.h"

#include <cerrno>

namespace enumeration {

int Walk::Open(const DirectoryAddress& address, CountedDirectory& out, FileIdentity& id, bool& identified) {
    if (address.parent && options_.hooks && options_.hooks->beforeOpen) options_.hooks->beforeOpen(address.path);
    const int error = handles_.Open(address, reading_, out, id, identified, [this] { return planner_.DropAll(stack_); });
    if (error == 0 && stats_) ++stats_->directoriesOpened;
    return error;
}

// The open directory to open record's subdirectories relative to: opened
// anew, name by name from the nearest directory still open (or from the
// root's path), when it gave its handle up. Null with error set when it
// cannot be had.
const SysDirectory* Walk::HandleOf(DirectoryRecord& record, int& error) {
    if (record.handle || kOpensByPath) return record.handle.get();
    std::vector<DirectoryRecord*> down;
    DirectoryRecord* anchor = &record;
    for (; anchor && !anchor->handle; anchor = anchor->parent) down.push_back(anchor);
    CountedDirectory opened;
    bool identified = false;
    FileIdentity id;
    for (auto level = down.rbegin(); level != down.rend(); ++level) {
        DirectoryAddress address;
        address.parent = opened ? opened.get() : anchor ? anchor->handle.get() : nullptr;
        address.path = (*level)->name;
        // Each step needs only the directory it opens from: the anchor is
        // pinned for the first alone, and may give its handle up after it.
        const bool pinAnchor = !opened && anchor;
        if (pinAnchor) anchor->Pin();
        CountedDirectory nextLevel;
        error = Open(address, nextLevel, id, identified);
        if (pinAnchor) anchor->Unpin();
        if (error != 0) return nullptr;
        opened = std::move(nextLevel);
    }
    if (!identified || !(id == record.identity)) {
        error = kDirectoryReplacedError;
        return nullptr;
    }
    record.handle = std::move(opened);
    return record.handle.get();
}

bool Walk::CurrentRealName(const DirectoryRecord& record, SysString& name) {
    if (record.current == kNone) return false;
    const BatchEntry& entry = record.batch.entries[record.current];
    if (entry.realLength == 0) return false;  // the walk was not asked to keep files' names
    name.assign(record.batch.realNames, entry.realOffset, entry.realLength);
    return true;
}

int Walk::OpenFile(DirectoryRecord& record, OwnedFile& file) {
    SysString name;
    if (!CurrentRealName(record, name)) return EINVAL;
    int error = 0;
    if (options_.hooks && options_.hooks->beforeOpen) options_.hooks->beforeOpen(name);
    if (kOpensByPath) {
        file = OpenFileForHashingAt(NoNativeFile, path_.substr(0, record.pathLength) + name, true, error);
        return error;
    }
    const SysDirectory* directory = HandleOf(record, error);
    if (!directory) return error;
    file = OpenFileForHashingAt(FileOpeningHandle(*directory), name, options_.followLinks, error);
    return error;
}

bool Walk::OwnStamp(const DirectoryRecord& record, FileStamp& stamp) const {
    // Where files open relative to their directory (POSIX) the walk's read
    // of the entry was the file's own: no path is made for it.
    if (!kOpensByPath) return OwnStampOfListedFile(SysString(), options_.followLinks, stamp);
    SysString name;
    if (!CurrentRealName(record, name)) return false;
    return OwnStampOfListedFile(path_.substr(0, record.pathLength) + name, options_.followLinks, stamp);
}

bool NeedsHandle(const DirectoryRecord& record, bool currentOpened, bool opensFiles) {
    if (!record.atEnd || record.HasChildren()) return true;
    if (kOpensByPath) return false;
    // Files read for their content are opened relative to it as they come.
    if (opensFiles) return true;
    if (record.lastSubdirectory == kNone) return false;
    if (record.current == kNone) return record.next <= record.lastSubdirectory;
    return currentOpened ? record.current < record.lastSubdirectory : record.current <= record.lastSubdirectory;
}

}  // namespace enumeration
