/*
 * Writes a comparison as one line for each difference, as text or as JSON, then what sums it up.
 * WriteCompareReport takes the changes one at a time and gives each to TextLine or JsonLine. The
 * text form puts names through ReportText, which quotes only those that could be misread, and
 * shortens digests; the JSON form keeps digests whole and adds what is known of the old and new
 * entry. A failed write does not stop the report but makes the result false.
 */
#include "compare_report.h"

#include "json_text.h"
#include "listing_form.h"
#include "platform/text/utf8.h"

#include <cstddef>

namespace {

// A digest's first twelve digits are enough to tell two apart by eye.
constexpr std::size_t kDigestShown = 12;
const char kEllipsis[] = "\xE2\x80\xA6";  // U+2026

const char* TypeName(ReadEntry::Kind kind) {
    switch (kind) {
    case ReadEntry::Kind::kFile: return "file";
    case ReadEntry::Kind::kDirectory: return "directory";
    case ReadEntry::Kind::kLink: return "link";
    }
    return "file";
}

// Whatever ReportText escapes must give true here, or it would reach the report raw. Empty text
// and spaces at either end need quotes because they could not be seen without them.
bool NeedsQuotes(const std::string& text) {
    if (text.empty() || text.front() == ' ' || text.back() == ' ') return true;
    // These are the separators the text lines themselves use, so a name holding one could be taken
    // for two parts of a line. "a,b" stays bare, while "a, b" is quoted.
    if (text.find("->") != std::string::npos || text.find(": ") != std::string::npos ||
        text.find(", ") != std::string::npos)
        return true;
    // Bytes that are not UTF-8, control characters, quotes and backslashes need quoting; other
    // characters beyond ASCII do not.
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character c = Utf8CharacterAt(text, at);
        if (!c.valid || c.codePoint < 0x20 || c.codePoint == '"' || c.codePoint == '\\' ||
            (c.codePoint >= 0x7F && c.codePoint < 0xA0))
            return true;
        at += c.length;
    }
    return false;
}

// Always two digits, from the low eight bits: 0x1B gives \x1b and 7 gives \x07.
std::string Hex2(unsigned value) {
    static const char kHex[] = "0123456789abcdef";
    return std::string{'\\', 'x', kHex[(value >> 4) & 0xF], kHex[value & 0xF]};
}

// A digest of twelve digits or fewer stays as it is; one of 64 becomes its first twelve and the
// ellipsis.
std::string Digest(const std::string& digest) {
    return digest.size() > kDigestShown ? digest.substr(0, kDigestShown) + kEllipsis : digest;
}

// Joins the details that differ, in a fixed order, such as "type file -> link, size 10 -> 4".
// Details that did not change are not named.
std::string Details(const Change& change) {
    const ComparedEntry& a = change.old;
    const ComparedEntry& b = change.now;
    const unsigned details = ChangedDetails(a, b);
    std::string out;
    const auto add = [&out](const std::string& what, const std::string& from, const std::string& to) {
        out += out.empty() ? "" : ", ";
        out += what + " " + from + " -> " + to;
    };
    if (details & kTypeChanged) add("type", TypeName(a.kind), TypeName(b.kind));
    if (details & kSizeChanged) add("size", std::to_string(a.size), std::to_string(b.size));
    if (details & kModifiedChanged) add("modified", UtcTime(a.modified), UtcTime(b.modified));
    if (details & kTargetChanged) add("target", ReportText(a.target), ReportText(b.target));
    if (details & kSha256Changed) add("sha256", Digest(a.sha256), Digest(b.sha256));
    if (details & kXxh128Changed) add("xxh128", Digest(a.xxh128), Digest(b.xxh128));
    return out;
}

std::string TextLine(const Change& change) {
    switch (change.kind) {
    case ChangeKind::kAdded: return "+ " + ReportText(change.path);
    case ChangeKind::kRemoved: return "- " + ReportText(change.path);
    case ChangeKind::kChanged: return "~ " + ReportText(change.path) + ": " + Details(change);
    case ChangeKind::kMoved:
        // For a move, path is where the entry was and to is where it is now; the question mark
        // tells a guessed move from a certain one.
        return (change.guessed ? ">? " : "> ") + ReportText(change.path) + " -> " + ReportText(change.to);
    case ChangeKind::kUnreadable: return "! " + ReportText(change.path) + ": " + ReportText(change.reason);
    }
    return std::string();
}

// Starts with a comma, so the object in out must already hold a member and still be open.
void AppendEntry(std::string& out, const char* key, const ComparedEntry& e) {
    out += ", \"";
    out += key;
    out += "\": {\"type\": \"";
    out += TypeName(e.kind);
    out += '"';
    // A detail that is not known is left out, not written as zero: a size of 0 is a real size, so
    // hasSize decides. For digests, being empty is the sign.
    if (e.hasSize) out += ", \"size\": " + std::to_string(e.size);
    if (e.hasModified) out += ", \"modified\": \"" + UtcTime(e.modified) + "\"";
    if (e.hasTarget) AppendJsonBytesField(out, "target", e.target);
    if (!e.sha256.empty()) AppendJsonBytesField(out, "sha256", e.sha256);
    if (!e.xxh128.empty()) AppendJsonBytesField(out, "xxh128", e.xxh128);
    // Written only when false, so a reader of the JSON has to take a missing "entered" as true.
    if (!e.entered) out += ", \"entered\": false";
    out += '}';
}

const char* ChangeName(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::kAdded: return "added";
    case ChangeKind::kRemoved: return "removed";
    case ChangeKind::kChanged: return "changed";
    case ChangeKind::kMoved: return "moved";
    case ChangeKind::kUnreadable: return "unreadable";
    }
    return "changed";
}

std::string JsonLine(const Change& change) {
    std::string out = "{\"change\": \"";
    out += ChangeName(change.kind);
    out += '"';
    AppendJsonBytesField(out, "path", change.path);
    if (change.kind == ChangeKind::kMoved) {
        AppendJsonBytesField(out, "to", change.to);
        if (change.guessed) out += ", \"guessed\": true";
    }
    if (change.kind == ChangeKind::kChanged) {
        const unsigned details = ChangedDetails(change.old, change.now);
        out += ", \"details\": [";
        // The order has to match the bits of ChangedDetails, since names[bit] is picked by
        // position: details of 6 has bits 1 and 2 set and gives "size", "modified". A new detail
        // needs its name here, a higher loop bound, and a line in Details for the text form.
        const char* names[] = {"type", "size", "modified", "target", "sha256", "xxh128"};
        bool first = true;
        for (unsigned bit = 0; bit < 6; ++bit) {
            if (!(details & (1u << bit))) continue;
            out += first ? "\"" : ", \"";
            out += names[bit];
            out += '"';
            first = false;
        }
        out += ']';
    }
    if (change.kind == ChangeKind::kUnreadable) AppendJsonBytesField(out, "reason", change.reason);
    // Each side appears only where the change has it, so either object may be missing from a line.
    if (change.hasOld) AppendEntry(out, "old", change.old);
    if (change.hasNew) AppendEntry(out, "new", change.now);
    out += '}';
    return out;
}

// Why a listing cannot be trusted to hold the whole tree; empty where it can.
std::string Incompleteness(const ComparedListingState& state) {
    // The first reason that holds is the one given; a listing without a report is called cut short
    // whatever its other flags say.
    if (!state.hasReport) return "has no report: it was cut short";
    if (state.stopped) return "is incomplete: it was stopped";
    if (!state.complete) return "is incomplete: some entries could not be read";
    return std::string();
}

std::string CountsText(const CompareCounts& counts) {
    std::string text = std::to_string(counts.added) + " added, " + std::to_string(counts.removed) + " removed, " +
                       std::to_string(counts.changed) + " changed, " + std::to_string(counts.moved) + " moved";
    // Unreadable entries are mentioned only where there are some, unlike the other four counts,
    // which are given even at zero.
    if (counts.unreadable != 0) text += ", " + std::to_string(counts.unreadable) + " unreadable";
    return text;
}

}  // namespace

// Gives plain names back untouched and puts the rest in quotes with escapes: a"b becomes "a\"b".
// As a backslash is itself escaped, an escape cannot be confused with the same characters in a
// name.
std::string ReportText(const std::string& text) {
    if (!NeedsQuotes(text)) return text;
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character c = Utf8CharacterAt(text, at);
        // One byte is written as its hex value, so that a name which is not UTF-8 still shows its
        // exact bytes.
        if (!c.valid) {
            out += Hex2(static_cast<unsigned char>(text[at]));
        } else if (c.codePoint == '"' || c.codePoint == '\\') {
            out += '\\';
            out += static_cast<char>(c.codePoint);
        } else if (c.codePoint == '\n') {
            out += "\\n";
        } else if (c.codePoint == '\r') {
            out += "\\r";
        } else if (c.codePoint == '\t') {
            out += "\\t";
        } else if (c.codePoint < 0x20 || c.codePoint == 0x7F) {
            out += Hex2(static_cast<unsigned>(c.codePoint));
        } else if (c.codePoint >= 0x80 && c.codePoint < 0xA0) {
            // The C1 controls, as their UTF-8 bytes.
            for (std::size_t i = 0; i < c.length; ++i) out += Hex2(static_cast<unsigned char>(text[at + i]));
        } else {
            out.append(text, at, c.length);
        }
        at += c.length;
    }
    return out + "\"";
}

bool WriteCompareReport(const CompareResult& result, CompareReportForm form, std::FILE* out) {
    std::string line;
    // Ends and writes whatever line holds at the time, so line must be set anew before each call.
    const auto write = [out, &line]() {
        line += '\n';
        return std::fwrite(line.data(), 1, line.size(), out) == line.size();
    };
    bool ok = true;
    for (std::size_t at = 0; at < result.changes.Size(); ++at) {
        const Change change = result.changes.At(at);
        line = form == CompareReportForm::kText ? TextLine(change) : JsonLine(change);
        // write() stands first so that it runs even after a failure, while ok keeps the earlier
        // failure.
        ok = write() && ok;
    }
    if (form == CompareReportForm::kText) {
        const std::string oldProblem = Incompleteness(result.old);
        const std::string newProblem = Incompleteness(result.now);
        // The comma operator keeps the assignment and the write in one statement, so both depend
        // on the if.
        if (!oldProblem.empty()) line = "# the old listing " + oldProblem, ok = write() && ok;
        // For a verified result the problems come from the unreadable count and the walk, and both
        // lines may appear; otherwise the new listing's own state is used.
        if (result.verified) {
            if (result.counts.unreadable != 0)
                line = "# the directory is incomplete: some named files could not be read", ok = write() && ok;
            if (result.walkIncomplete)
                line = "# the directory is incomplete: some directories could not be read", ok = write() && ok;
        } else if (!newProblem.empty()) {
            line = "# the new listing " + newProblem, ok = write() && ok;
        }
        if (result.notEntered != 0)
            line = "# " + std::to_string(result.notEntered) +
                   (result.notEntered == 1 ? " directory" : " directories") +
                   " not entered in one listing or both: nothing below is compared",
            ok = write() && ok;
        line = "# " + CountsText(result.counts);
        ok = write() && ok;
    } else {
        // The JSON form has no "#" lines: completeness is told by two flags in this last object.
        // "unreadable" is left out at zero, but "not_entered" is always there.
        const CompareCounts& c = result.counts;
        line = "{\"report\": {\"added\": " + std::to_string(c.added) + ", \"removed\": " + std::to_string(c.removed) +
               ", \"changed\": " + std::to_string(c.changed) + ", \"moved\": " + std::to_string(c.moved) +
               (c.unreadable != 0 ? ", \"unreadable\": " + std::to_string(c.unreadable) : std::string()) +
               ", \"not_entered\": " + std::to_string(result.notEntered) +
               ", \"old_complete\": " + (result.old.Complete() ? "true" : "false") +
               ", \"new_complete\": " + (result.now.Complete() ? "true" : "false") + "}}";
        ok = write() && ok;
    }
    // Flushing comes first so that it happens even when ok is already false, and an error that
    // shows only as buffered bytes go out still counts.
    return std::fflush(out) == 0 && ok;
}
