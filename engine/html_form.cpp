// The HTML form of a listing (the command line's --format html): one UTF-8
// page that shows the tree in a browser, with folders to fold and a search
// field. The page's markup, style and script are fixed (listing_page.h); what
// the walk found goes into one element as data lines, written as the walk
// goes, one entry a line, lines ending in LF:
//
//   <script type="text/plain" class="listing">
//   r/home/ann/work
//   m2026-12-15T11:10:59Z
//   ostH
//   dsrc\t1765797059
//   fmain.cpp\t1234\t1765797059\t9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
//   fa\x3cb\x5c.txt\t0\t1765797059\te3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855
//   u
//   lcurrent\tsrc/main.cpp\t12\t1765797059
//   dlocked\t1765797059
//   nunreadable
//   !/home/ann/work/locked\tPermission denied
//   u
//   eincomplete
//   </script>
//
// r is the listed directory, m when the listing was made, o the details the
// entries carry ("s" sizes, "t" times, "H" files' SHA-256, "X" files'
// XXH3-128, --hash); d opens a directory, u closes it, f is
// a file; l is a symbolic link not followed, its target after a tab (empty
// when it could not be read); n, right after a d line, says that directory
// was listed but not entered, and why (max-depth, other-device, loop,
// too-deep, unreadable); ! names what could not be read and why, inside the
// directory being listed; e ends the data: complete, incomplete or stopped.
// After a name (a link's target) come a file's or link's size in bytes and
// an entry's last-write time in seconds since 1970, each after a tab, when
// they were asked for and could be read; then a file's digests asked for,
// SHA-256 before XXH3-128, each after a tab (empty when it could not be
// made). A page that knows no l or n line passes over it.
//
// The data is cut into elements of about 64 KB, each line whole in one: a
// browser takes in many small elements much faster than one large one.
//
// Names and link targets are data, never markup: the page's script puts them
// into the page as text only, and every character that could end the data element or a line
// ('<', '\\', control characters) is written as \xHH, which the script turns
// back; bytes that are not UTF-8 become U+FFFD.
#include "listing_form.h"
#include "listing_buffer.h"
#include "listing_page.h"
#include "platform/text/utf8.h"

#include <cstddef>
#include <memory>

namespace {

constexpr std::size_t kElementBytes = 64 * 1024;
const char kNextElement[] = "</script>\n<script type=\"text/plain\" class=\"listing\">\n";

class HtmlForm : public ListingForm {
public:
    explicit HtmlForm(ListingBuffer& out) : out_(out) {}

    void Begin(const ListingRoot& root) override {
        sizes_ = root.sizes;
        times_ = root.times;
        sha256_ = root.sha256;
        xxh128_ = root.xxh128;
        line_ = ListingPageHead();
        line_ += "r";
        AppendPageText(line_, root.name.str());
        line_ += "\nm" + UtcTime(root.made) + "\no";
        if (root.sizes) line_ += 's';
        if (root.times) line_ += 't';
        if (root.sha256) line_ += 'H';
        if (root.xxh128) line_ += 'X';
        line_ += '\n';
        out_.Write(line_);
    }

    void EnterDirectory(const AnsiString& name, const EntryDetails& details) override {
        Entry('d', name, details);
        if (!details.notEntered) return;
        line_ = 'n';
        line_ += details.notEntered;
        line_ += '\n';
        WriteDataLine(line_);
    }

    void File(const AnsiString& name, const EntryDetails& details) override {
        Entry(details.link ? 'l' : 'f', name, details);
    }

    void LeaveDirectory(const AnsiString&) override {
        static const std::string close = "u\n";
        WriteDataLine(close);
    }

    // What could not be read, and why, where the page names it.
    void ProblemFound(const Problem& problem) override {
        line_ = "!";
        AppendPageText(line_, problem.path.str());
        line_ += '\t';
        AppendPageText(line_, WordProblem(problem.kind,
                                          {problem.path.str(), problem.loopTarget.str(),
                                           ProblemReason(problem, NameEncoding::kUtf8)},
                                          ProblemPhrasing::kReason));
        line_ += '\n';
        WriteDataLine(line_);
    }

    void End(const ListingReport& report) override {
        line_ = report.stopped ? "estopped\n" : report.incomplete ? "eincomplete\n" : "ecomplete\n";
        line_ += ListingPageTail();
        out_.Write(line_);
    }

private:
    void Entry(char kind, const AnsiString& name, const EntryDetails& details) {
        line_ = kind;
        AppendPageText(line_, name.str());
        if (kind == 'l') {
            line_ += '\t';
            if (details.target) AppendPageText(line_, *details.target);
        }
        // Where digests follow, a size or time that could not be read is an
        // empty field, so the digests stay in their places.
        const bool digestsFollow = kind == 'f' && (sha256_ || xxh128_);
        if (details.size) {
            line_ += '\t';
            line_ += std::to_string(details.bytes);
        } else if (digestsFollow && sizes_) {
            line_ += '\t';
        }
        if (details.time) {
            line_ += '\t';
            line_ += std::to_string(details.modified);
        } else if (digestsFollow && times_) {
            line_ += '\t';
        }
        // A file read for its digests; a link not followed has none to show.
        if (digestsFollow) {
            static const FileDigests none;
            const FileDigests& digests = details.digests ? *details.digests : none;
            if (sha256_) {
                line_ += '\t';
                line_ += digests.sha256;
            }
            if (xxh128_) {
                line_ += '\t';
                line_ += digests.xxh128;
            }
        }
        line_ += '\n';
        WriteDataLine(line_);
    }

    // Writes one data line, first ending the data element when it is full.
    void WriteDataLine(const std::string& line) {
        if (inElement_ >= kElementBytes) {
            out_.Write(kNextElement);
            inElement_ = 0;
        }
        inElement_ += line.size();
        out_.Write(line);
    }

    ListingBuffer& out_;
    std::string line_;
    std::size_t inElement_ = 0;  // bytes of data in the element being written
    bool sizes_ = false;         // the details asked for
    bool times_ = false;
    bool sha256_ = false;        // the files' lines carry these digests
    bool xxh128_ = false;
};

}  // namespace

void AppendPageText(std::string& out, const std::string& text) {
    const auto keep = [](char32_t c) { return c >= 0x20 && c != '<' && c != '\\' && !(c >= 0x7F && c < 0xA0); };
    const auto escape = [](std::string& to, char32_t c) {
        static const char kHex[] = "0123456789abcdef";
        if (c == 0xFFFD) {
            AppendUtf8(to, c);  // a byte that is not UTF-8
        } else {
            to += "\\x";
            to += kHex[(c >> 4) & 0xF];
            to += kHex[c & 0xF];
        }
    };
    AppendUtf8Escaping(out, text, keep, escape);
}

// Always UTF-8: the encoding asked for is the table's to settle.
std::unique_ptr<ListingForm> MakeHtmlForm(ListingBuffer& out, NameEncoding) { return std::make_unique<HtmlForm>(out); }
