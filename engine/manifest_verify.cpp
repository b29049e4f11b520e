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

enum class PathBelow { kFile, kNotBelow, kNotAFile };

// The names a manifest's path leads through below the directory, '/'
// between them, into below. "." and empty names lead nowhere and are left
// out, as sha256sum -c opens "./a" and "d//b" (find . -type f writes every
// path so). The path does not lead below when a name in it is "..", when it
// starts with '/' or when it holds a NUL: it could name a file elsewhere.
// One that ends in a '/' or a "." name names a directory, not a file.
PathBelow LeadBelow(const std::string& path, std::string& below) {
    below.clear();
    // A NUL ends a name where the system reads it: "..\0" would pass as a
    // name below and be opened as "..".
    if (path.find('\0') != std::string::npos || (!path.empty() && path[0] == '/')) return PathBelow::kNotBelow;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::size_t length = end - start;
        const bool nowhere = length == 0 || (length == 1 && path[start] == '.');
        if (length == 2 && path.compare(start, 2, "..") == 0) return PathBelow::kNotBelow;
        if (!nowhere) {
            if (!below.empty()) below += '/';
            below.append(path, start, length);
        }
        if (slash == std::string::npos) return nowhere ? PathBelow::kNotAFile : PathBelow::kFile;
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
    // The first line's digest tells the kind: the stream is read once, so a
    // manifest on a pipe is read as one in a file.
    std::vector<ManifestLine> lines;
    ManifestReader reader(manifest, ManifestReader::kDigestLengthOfFirstLine);
    {
        ManifestLine line;
        while (reader.Next(line)) lines.push_back(line);
    }
    if (lines.empty()) throw ListingReadError(1, "expected a digest of 64 (SHA-256) or 32 (XXH128) hex digits");
    const bool sha256 = reader.DigestLength() == 64;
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
    HashOptions hashing;
    hashing.stop = options.stop;
    hashing.afterRead = options.afterRead;
    const auto stopAsked = [&options] { return options.stop && options.stop->load(std::memory_order_relaxed); };
    for (const ManifestLine& line : lines) {
        if (stopAsked()) {
            outcome.stopped = true;
            break;
        }
        std::string below;
        const PathBelow lead = LeadBelow(line.path, below);
        if (lead == PathBelow::kFile) outcome.named.push_back(below);
        Change change;
        change.path = line.path;
        const auto unreadable = [&change](const std::string& reason) {
            change.kind = ChangeKind::kUnreadable;
            change.reason = reason;
        };
        int error = 0;
        OwnedFile file;
        if (lead == PathBelow::kNotBelow) {
            unreadable("not a path below the directory");
        } else if (lead == PathBelow::kNotAFile) {
            unreadable("not a regular file");
        } else if (!(file = OpenFileBelow(directory, below, options.followLinks, error)).IsOpen()) {
            switch (ClassifyOpenFailure(error)) {
            case OpenFailure::kMissing: change.kind = ChangeKind::kRemoved; break;
            case OpenFailure::kLink: unreadable("a symbolic link (not followed)"); break;
            case OpenFailure::kNotRegular: unreadable("not a regular file"); break;
            case OpenFailure::kOther: unreadable(SystemErrorTextUtf8(error)); break;
            }
        } else {
            const HashResult hashed = HashOpenFile(file.Get(), buffer, digests, hashing);
            if (hashed.outcome == HashOutcome::Stopped) {
                outcome.stopped = true;
                break;
            }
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
    // Each as the walk of the directory names it: "./a" is "a".
    std::sort(outcome.named.begin(), outcome.named.end());
    Recount(result);
    return outcome;
}

void AddUnnamedFiles(VerifyOutcome& outcome, std::FILE* listing) {
    JsonListingReader reader(listing);
    // The directories entered, each with '/' after it, kept once: a path
    // for each would cost the square of the tree's depth.
    std::string prefix;
    std::vector<std::size_t> levels;  // prefix's length before each
    for (JsonListingReader::Event event = reader.Next(); event != JsonListingReader::Event::kEnd;
         event = reader.Next()) {
        const ReadEntry& entry = reader.Entry();
        if (event == JsonListingReader::Event::kDirectory) {
            levels.push_back(prefix.size());
            prefix += entry.name;
            prefix += '/';
        } else if (event == JsonListingReader::Event::kLeave) {
            prefix.resize(levels.back());
            levels.pop_back();
        } else if (entry.kind == ReadEntry::Kind::kFile) {
            std::string path = prefix + entry.name;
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
