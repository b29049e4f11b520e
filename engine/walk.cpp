#include "walk.h"

#include "exclusion.h"
#include "listing.h"

DirectoryWalk::DirectoryWalk(std::FILE* stream, WindowOps& windowOps, const AnsiString& root)
    : stream_(stream), windowOps_(windowOps), xml_(stream), text_(stream), path_(root) {}

bool DirectoryWalk::XmlFirstEntry(TSearchRec& rec) { return Step(xml_, true, rec, 0); }
bool DirectoryWalk::XmlNextEntry(TSearchRec& rec) { return Step(xml_, false, rec, 0); }
bool DirectoryWalk::TextFirstEntry(TSearchRec& rec, int n) { return Step(text_, true, rec, n); }
bool DirectoryWalk::TextNextEntry(TSearchRec& rec, int n) { return Step(text_, false, rec, n); }

template <class Form>
bool DirectoryWalk::Step(Form& form, bool first, TSearchRec& rec, int n) {
    // A listing that can no longer be written (a full disk, a closed pipe) is
    // not worth walking on: the walk ends as if stopped, and the run reports
    // the failed write when it closes the listing.
    if (StopRequested || std::ferror(stream_)) return false;

    std::string& path = path_.str();
    if (first) {
        path += '*';
        const int found = FindFirst(path_, faAnyFile, rec);
        path.pop_back();
        if (found != 0) return false;
    } else if (FindNext(rec) != 0) {
        return false;
    }

    const std::string& name = rec.Name.str();
    if (name == "." || name == "..") {
        // Nothing to write, but the pump still runs for this entry.
    } else if (rec.Attr & faDirectory) {
        form.DirectoryOpen(n, rec.Name);
        const std::size_t parentLength = path.size();
        path += rec.PathName().str();
        path += PathDelim;
        {
            TSearchRec child;
            if (Step(form, true, child, n + 2)) {
                while (Step(form, false, child, n + 2)) {
                }
            }
            FindClose(child);
        }
        path.resize(parentLength);
        form.DirectoryClose(n, rec.Name);
    } else if (!DirsOnly && !IsExcludedExtension(ExtractFileExt(rec.Name))) {
        form.File(n, rec.Name);
    }

    windowOps_.PumpMessages(path_);
    return true;
}
