// The text form, the window program's second: an indented tree. Fixed texts
// are Windows-1251, lines end in CR LF written as bytes, nothing follows the
// last line, and there is no byte-order mark. Listing C:\Work\ holding
// a&b.txt and a directory docs with notes.txt:
//
//   Список файлов в директории "C:\Work": {
//     файл "a_b.txt"
//     Директория "docs": {
//       файл "notes.txt"
//     } // директория "docs"
//   } // директория "C:\Work" (корневая)
//
// The same texts in UTF-8 when the listing is asked for in UTF-8 (the command
// line's --encoding utf-8). Each level is indented two spaces more.
//
// With sizes and times asked for (the command line's --sizes, --times), a
// file's size in bytes and an entry's last-write time (ISO 8601, UTC, to the
// second) are a comment after the line, which no name can end (a name holds
// no '/'):
//
//   Директория "docs": { // 2026-12-15T11:10:59Z
//     файл "notes.txt" // 1234 bytes, 2026-12-15T11:10:59Z
//
// A file's content digests asked for (--hash) join the comment, lower-case
// hex after their names; one that could not be made is left out:
//
//     файл "a.txt" // 12 bytes, sha256 e3b0c442...b855, xxh128 99aa06d3...3f6a
//
// Names are made safe as listing_line.h says; the root label keeps its
// ampersands.
#include "listing_form.h"
#include "listing_line.h"

#include <memory>

namespace {

struct TextTexts {
    explicit TextTexts(NameEncoding encoding)
        : header(FixedText("Список файлов в директории \"%s\": {\r\n", encoding)),
          directoryOpen(FixedText("Директория \"%s\": {\r\n", encoding)),
          directoryClose(FixedText("} // директория \"%s\"\r\n", encoding)),
          file(FixedText("файл \"%s\"\r\n", encoding)),
          footer(FixedText("} // директория \"%s\" (корневая)", encoding)) {}

    LineFormat header;
    LineFormat directoryOpen;
    LineFormat directoryClose;
    LineFormat file;
    LineFormat footer;
};

// The details go at the end of the line, before its CR LF.
std::size_t BeforeLineEnd(const LineFormat& line) { return line.after.size() - 2; }

std::string Comment(const EntryDetails& details) {
    std::string text;
    const auto add = [&text](const std::string& part) {
        text += text.empty() ? " // " : ", ";
        text += part;
    };
    if (details.size) add(std::to_string(details.bytes) + " bytes");
    if (details.time) add(UtcTime(details.modified));
    if (details.digests && !details.digests->sha256.empty()) add("sha256 " + details.digests->sha256);
    if (details.digests && !details.digests->xxh128.empty()) add("xxh128 " + details.digests->xxh128);
    return text;
}

constexpr int kIndentStep = 2;

class TextForm : public ListingForm {
public:
    TextForm(ListingBuffer& out, NameEncoding encoding)
        : out_(out), lines_(out, encoding), texts_(TextsFor<TextTexts>(encoding)) {}

    void Begin(const ListingRoot& root) override {
        label_ = root.label;
        lines_.WriteLine(texts_.header, label_, LineWriter::kOnlyControls);
    }
    void EnterDirectory(const AnsiString& name, const EntryDetails& details) override {
        out_.WriteRepeated(indent_, ' ');
        lines_.WriteLine(texts_.directoryOpen, name, LineWriter::kAmpersand, Comment(details),
                         BeforeLineEnd(texts_.directoryOpen));
        indent_ += kIndentStep;
    }
    void File(const AnsiString& name, const EntryDetails& details) override {
        out_.WriteRepeated(indent_, ' ');
        lines_.WriteLine(texts_.file, name, LineWriter::kAmpersand, Comment(details), BeforeLineEnd(texts_.file));
    }
    void LeaveDirectory(const AnsiString& name) override {
        indent_ -= kIndentStep;
        out_.WriteRepeated(indent_, ' ');
        lines_.WriteLine(texts_.directoryClose, name, LineWriter::kAmpersand);
    }
    void End(const ListingReport&) override { lines_.WriteLine(texts_.footer, label_, LineWriter::kOnlyControls); }

private:
    ListingBuffer& out_;
    LineWriter lines_;
    const TextTexts& texts_;
    AnsiString label_;
    int indent_ = kIndentStep;  // of the entries being written
};

}  // namespace

std::unique_ptr<ListingForm> MakeTextForm(ListingBuffer& out, NameEncoding encoding) {
    return std::make_unique<TextForm>(out, encoding);
}
