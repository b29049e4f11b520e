#include "manifest_verify.h"

#include "json_listing_reader.h"
#include "manifest_reader.h"
#include "platform/fs/system_error.h"
#include "platform/hash/digest.h"
#include "platform/hash/hash_buffer.h"
#include "platform/hash/hash_file.h"
#include "platform/hash/native_file.h"

#include <algorithm>
#include <memory>

namespace {

bool IsHex(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The hex digits the first line's digest has; the stream goes back to its start.
std::size_t FirstDigestLength(std::FILE* in) {
    std::size_t length = 0;
    int c = std::getc(in);
    if (c == '\\') c = std::getc(in);
    for (; c != EOF && IsHex(c); c = std::getc(in)) ++length;
    std::rewind(in);
    return length;
}

// A manifest's path leads below the directory only when no name in it is
// empty, "." or ".." and none holds a NUL: anything else could name a file
// elsewhere.
bool StaysBelow(const std::string& path) {
    // A NUL ends a name where the system reads it: "..\0" would pass as a
    // name below and be opened as "..".
    if (path.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (name.empty() || name == "." || name == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

void Recount(CompareResult& result) {
    result.changes.SortByPath();
    result.counts = CountChanges(result.changes);
    result.now.complete = result.now.complete && result.counts.unreadable == 0;
}

}  // namespace

bool LooksLikeManifest(std::FILE* in) {
    const int c = std::getc(in);
    if (c == EOF) return false;
    std::ungetc(c, in);
    return c != '{' && c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

VerifyOutcome VerifyManifest(std::FILE* manifest, const SysPath& directory, const VerifyOptions& options) {
    const std::size_t length = FirstDigestLength(manifest);
    if (length != 64 && length != 32)
        throw ListingReadError(1, "expected a digest of 64 (SHA-256) or 32 (XXH128) hex digits");
    const bool sha256 = length == 64;
    std::vector<ManifestLine> lines;
    {
        ManifestReader reader(manifest, length);
        ManifestLine line;
        while (reader.Next(line)) lines.push_back(line);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const ManifestLine& a, const ManifestLine& b) { return a.path < b.path; });
    // A path named twice is checked once, against its first digest.
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const ManifestLine& a, const ManifestLine& b) { return a.path == b.path; }),
                lines.end());

    VerifyOutcome outcome;
    CompareResult& result = outcome.result;
    result.verified = true;
    result.old.hasReport = result.old.complete = true;
    result.now.hasReport = result.now.complete = true;
    const std::unique_ptr<Digest> digest = MakeDigest(sha256 ? DigestKind::Sha256 : DigestKind::Xxh128);
    const std::vector<Digest*> digests{digest.get()};
    HashBuffer buffer;
    for (const ManifestLine& line : lines) {
        outcome.named.push_back(line.path);
        Change change;
        change.path = line.path;
        const auto unreadable = [&change](const std::string& reason) {
            change.kind = ChangeKind::kUnreadable;
            change.reason = reason;
        };
        int error = 0;
        OwnedFile file;
        if (!StaysBelow(line.path)) {
            unreadable("not a path below the directory");
        } else if (!(file = OpenFileBelow(directory, line.path, options.followLinks, error)).IsOpen()) {
            switch (ClassifyOpenFailure(error)) {
            case OpenFailure::kMissing: change.kind = ChangeKind::kRemoved; break;
            case OpenFailure::kLink: unreadable("a symbolic link (not followed)"); break;
            case OpenFailure::kNotRegular: unreadable("not a regular file"); break;
            case OpenFailure::kOther: unreadable(SystemErrorTextUtf8(error)); break;
            }
        } else {
            const HashResult hashed = HashOpenFile(file.Get(), buffer, digests);
            if (hashed.outcome == HashOutcome::Hashed) {
                std::string now = digest->Finish();
                if (now == line.digest) continue;
                change.kind = ChangeKind::kChanged;
                (sha256 ? change.old.sha256 : change.old.xxh128) = line.digest;
                (sha256 ? change.now.sha256 : change.now.xxh128) = std::move(now);
                change.hasOld = change.hasNew = true;
            } else {
                digest->Reset();
                unreadable(hashed.outcome == HashOutcome::Changed ? "changed while it was read"
                                                                  : SystemErrorTextUtf8(hashed.error));
            }
        }
        if (change.kind == ChangeKind::kRemoved) {
            change.hasOld = true;
            (sha256 ? change.old.sha256 : change.old.xxh128) = line.digest;
        }
        result.changes.Add(change);
    }
    Recount(result);
    return outcome;
}

void AddUnnamedFiles(VerifyOutcome& outcome, std::FILE* listing) {
    JsonListingReader reader(listing);
    std::vector<std::string> prefix;  // the directories entered, each path ending in '/'
    prefix.emplace_back();
    for (JsonListingReader::Event event = reader.Next(); event != JsonListingReader::Event::kEnd;
         event = reader.Next()) {
        const ReadEntry& entry = reader.Entry();
        if (event == JsonListingReader::Event::kDirectory) {
            prefix.push_back(prefix.back() + entry.name + "/");
        } else if (event == JsonListingReader::Event::kLeave) {
            prefix.pop_back();
        } else if (entry.kind == ReadEntry::Kind::kFile) {
            std::string path = prefix.back() + entry.name;
            if (std::binary_search(outcome.named.begin(), outcome.named.end(), path)) continue;
            Change change;
            change.kind = ChangeKind::kAdded;
            change.path = std::move(path);
            change.hasNew = true;
            outcome.result.changes.Add(change);
        }
    }
    const ReadReport& report = reader.Report();
    outcome.result.now.hasReport = report.found;
    outcome.result.now.complete = report.complete;
    outcome.result.now.stopped = report.stopped;
    outcome.result.walkIncomplete = !outcome.result.now.Complete();
    Recount(outcome.result);
}
