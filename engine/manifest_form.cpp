// The manifest forms (the command line's --format sha256sum and --format
// xxh128sum): one line a file, as `sha256sum` and `xxh128sum` write them and
// check them with -c, run in the listed directory. Listing C:\Work\ holding
// a.txt, docs/notes.txt and a file named back\slash (on Linux):
//
//   9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08  a.txt
//   2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae  docs/notes.txt
//   \fcde2b2edba56bf408601fb721fe9b5c338d10ee429ea04fae5511b68fbf8fb9  back\\slash
//
// The digest in lower-case hex, two spaces (the tools' text mode), the path
// below the listed directory with '/' between its names, a line feed. The
// names are written as their bytes (UTF-8 on Windows), whatever they are:
// a checker opens files by those bytes. Nothing else is written: no header,
// no report, no line for a directory (the tools would refuse them), and none
// for a file whose digest could not be made (the run reports each).
//
// A name no plain line can carry is escaped as the tools do: the line starts
// with a backslash, and in the path a backslash is `\\`, a line feed `\n`, a
// carriage return `\r`. sha256sum (coreutils 8.x and later) escapes every
// name holding one of the three and reads a line without the leading
// backslash as it stands; the SHA-256 form writes exactly what it does.
// xxhsum before 0.8.2 reads no escapes at all (a backslash is an ordinary
// name character there, and a carriage return inside a line is kept), and
// later ones read both kinds of line, so the XXH3-128 form escapes only a
// name holding a line feed, which no plain line can carry: every other line
// then checks with each version.
#include "listing_buffer.h"
#include "listing_form.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ManifestRule {
    // Which of the entry's digests the lines carry.
    std::string FileDigests::*digest;
    // The characters whose presence in a path makes its line escaped.
    const char* escapeWhenHolding;
};

constexpr ManifestRule kSha256Rule{&FileDigests::sha256, "\\\n\r"};
constexpr ManifestRule kXxh128Rule{&FileDigests::xxh128, "\n"};

// Appends the path in the tools' escaping: a backslash, line feed or
// carriage return as a backslash and a letter; every other byte as it is.
void AppendEscaped(std::string& out, const std::string& path) {
    for (const char c : path) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c; break;
        }
    }
}

class ManifestForm : public ListingForm {
public:
    ManifestForm(ListingBuffer& out, const ManifestRule& rule) : out_(out), rule_(rule) {}

    void Begin(const ListingRoot&) override {}

    void EnterDirectory(const AnsiString& name, const EntryDetails&) override {
        levels_.push_back(path_.size());
        path_ += name.str();
        path_ += '/';
    }

    void File(const AnsiString& name, const EntryDetails& details) override {
        if (!details.digests) return;
        const std::string& digest = (*details.digests).*rule_.digest;
        if (digest.empty()) return;
        const std::size_t parentLength = path_.size();
        path_ += name.str();
        line_.clear();
        if (path_.find_first_of(rule_.escapeWhenHolding) != std::string::npos) {
            line_ += '\\';
            line_ += digest;
            line_ += "  ";
            AppendEscaped(line_, path_);
        } else {
            line_ += digest;
            line_ += "  ";
            line_ += path_;
        }
        line_ += '\n';
        path_.resize(parentLength);
        out_.Write(line_);
    }

    void LeaveDirectory(const AnsiString&) override {
        path_.resize(levels_.back());
        levels_.pop_back();
    }

    void End(const ListingReport&) override {}

private:
    ListingBuffer& out_;
    const ManifestRule& rule_;
    std::string path_;                 // of the directory being listed, below the root, ending in '/'
    std::vector<std::size_t> levels_;  // the length of path_ before each directory entered
    std::string line_;
};

}  // namespace

// Always the names' bytes: the encoding asked for is the table's to settle.
std::unique_ptr<ListingForm> MakeSha256sumForm(ListingBuffer& out, NameEncoding) {
    return std::make_unique<ManifestForm>(out, kSha256Rule);
}

std::unique_ptr<ListingForm> MakeXxh128sumForm(ListingBuffer& out, NameEncoding) {
    return std::make_unique<ManifestForm>(out, kXxh128Rule);
}
