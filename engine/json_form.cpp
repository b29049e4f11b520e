// The JSON form of a listing (the command line's --format json), written as
// the walk goes: always UTF-8, one entry a line, lines ending in LF.
//
//   {"directory": "C:\\Work", "contents": [
//   {"type": "directory", "name": "src", "modified": "2026-12-15T11:10:59Z", "contents": [
//   {"type": "file", "name": "main.cpp", "size": 1234, "modified": "2026-12-15T11:10:59Z"},
//   {"type": "file", "name": "a.txt", "size": 6, "sha256": "5891b5b5…", "modified_ns": 1765797059123456789,
//    "volume": 2049, "file_id": 1311242, "hashed_at": 1765800000}
//   ]},
//   {"type": "file", "name": "caf\ufffd.txt", "name_bytes": "Y2Fm6S50eHQ="},
//   {"type": "link", "name": "latest", "target": "src/main.cpp", "size": 12},
//   {"type": "directory", "name": "deep", "entered": false, "reason": "max-depth", "contents": []}
//   ],
//   "report": {"directories": 2, "files": 3, "bytes": 1246, "complete": true}}
//
// "size" and "bytes" come with sizes asked for, "modified" with times; a
// file's "sha256" and "xxh128" (lower-case hex) with those digests asked for
// (--hash), left out where one could not be made. With its digests a file
// has what lets a later run take them without reading it (--reuse): its
// "size" (even without sizes asked for), its last-write time in nanoseconds
// since 1970 ("modified_ns"), its identity ("volume" and "file_id": device
// and inode on POSIX, volume serial number and file index on Windows) and
// when its content was read ("hashed_at", seconds since 1970), each as the
// open file told it. A name
// that is not valid UTF-8 has each byte that is not part of a sequence as
// U+FFFD, and its bytes in "name_bytes" (base64), so no name is lost. Every
// character JSON does not allow raw is escaped. A symbolic link not followed
// is a "link" with its "target" written as names are ("target_bytes" where
// not UTF-8; no "target" when it could not be read), its size its own; the
// report counts it among the files. A directory listed but not entered has
// "entered": false and the "reason": "max-depth", "other-device", "loop",
// "too-deep" or "unreadable". A stop or directories that could not be read
// make the report say "complete": false (a stop also "stopped": true); the
// document is whole either way.
#include "listing_form.h"
#include "json_text.h"
#include "listing_buffer.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {

class JsonForm : public ListingForm {
public:
    explicit JsonForm(ListingBuffer& out) : out_(out) {}

    void Begin(const ListingRoot& root) override {
        line_ = "{\"directory\": \"";
        AppendJsonString(line_, root.name.str());
        line_ += "\", \"contents\": [";
        out_.Write(line_);
        first_ = true;
    }

    void EnterDirectory(const AnsiString& name, const EntryDetails& details) override {
        BeginElement();
        Entry("directory", name, details);
        if (details.notEntered) {
            line_ += ", \"entered\": false, \"reason\": \"";
            line_ += details.notEntered;
            line_ += '"';
        }
        line_ += ", \"contents\": [";
        out_.Write(line_);
        first_ = true;
    }

    void File(const AnsiString& name, const EntryDetails& details) override {
        BeginElement();
        Entry(details.link ? "link" : "file", name, details);
        line_ += '}';
        out_.Write(line_);
    }

    void LeaveDirectory(const AnsiString&) override {
        out_.Write(first_ ? "]}" : "\n]}");
        first_ = false;
    }

    void End(const ListingReport& report) override {
        line_ = first_ ? "],\n" : "\n],\n";
        line_ += "\"report\": {\"directories\": " + std::to_string(report.directories) +
                 ", \"files\": " + std::to_string(report.files);
        if (report.sizes) line_ += ", \"bytes\": " + std::to_string(report.bytes);
        line_ += report.Complete() ? ", \"complete\": true" : ", \"complete\": false";
        if (report.stopped) line_ += ", \"stopped\": true";
        line_ += "}}\n";
        out_.Write(line_);
    }

private:
    void BeginElement() {
        out_.Write(first_ ? "\n" : ",\n");
        first_ = false;
    }

    void Entry(const char* type, const AnsiString& name, const EntryDetails& details) {
        line_ = "{\"type\": \"";
        line_ += type;
        line_ += '"';
        AppendJsonBytesField(line_, "name", name.str());
        if (details.target) AppendJsonBytesField(line_, "target", *details.target);
        if (details.size) AppendNumberField(", \"size\": ", details.bytes);
        else if (details.stamp) AppendNumberField(", \"size\": ", details.stamp->file.size);
        if (details.time) AppendTextField(", \"modified\": \"", UtcTime(details.modified));
        if (details.digests && !details.digests->sha256.empty())
            AppendTextField(", \"sha256\": \"", details.digests->sha256);
        if (details.digests && !details.digests->xxh128.empty())
            AppendTextField(", \"xxh128\": \"", details.digests->xxh128);
        if (details.stamp) {
            const ContentStamp& stamp = *details.stamp;
            AppendNumberField(", \"modified_ns\": ", stamp.file.modifiedNs);
            AppendNumberField(", \"volume\": ", stamp.file.volume);
            AppendNumberField(", \"file_id\": ", stamp.file.file);
            AppendNumberField(", \"hashed_at\": ", stamp.hashedAt);
        }
    }

    // The fields are appended in place, not made as strings and joined: a
    // file with its digests has seven of them, each a line. Each is given
    // with what comes before its value: `, "key": ` (and its opening '"').
    // A number's field is made whole on the stack and appended once.
    template <std::size_t kOpening, class Number>
    void AppendNumberField(const char (&opening)[kOpening], Number value) {
        constexpr std::size_t kLongestNumber = 20;  // a 64-bit number's digits and sign
        char text[kOpening - 1 + kLongestNumber];
        std::memcpy(text, opening, kOpening - 1);
        line_.append(text, std::to_chars(text + kOpening - 1, text + sizeof text, value).ptr);
    }
    // Text that needs no escaping (a time, a digest).
    void AppendTextField(const char* opening, const std::string& text) {
        line_ += opening;
        line_ += text;
        line_ += '"';
    }

    ListingBuffer& out_;
    bool first_ = true;  // nothing yet in the array being written
    std::string line_;
};

}  // namespace

// Always UTF-8: the encoding asked for is the table's to settle.
std::unique_ptr<ListingForm> MakeJsonForm(ListingBuffer& out, NameEncoding) { return std::make_unique<JsonForm>(out); }
