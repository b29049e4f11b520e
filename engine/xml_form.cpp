// The XML form, the window program's first. Fixed texts are Windows-1251,
// lines end in CR LF written as bytes, nothing follows the last line, and
// there is no byte-order mark. Listing C:\Work\ holding a&b.txt and a
// directory docs with notes.txt:
//
//   <?xml version="1.0" encoding="windows-1251" ?>
//   <Файлы>
//   <папка value="C:\Work">
//   <файло value="a_b.txt">
//   </файло>
//   <папка value="docs">
//   <файло value="notes.txt">
//   </файло>
//   </папка>
//   </папка>
//   </Файлы>
//
// The same texts in UTF-8 when the listing is asked for in UTF-8 (the command
// line's --encoding utf-8); its declaration then says encoding="UTF-8". It
// has no indentation.
//
// With sizes and times asked for (the command line's --sizes, --times), a
// file's size in bytes and an entry's last-write time (ISO 8601, UTC, to the
// second) are attributes after its name:
//
//   <папка value="docs" modified="2026-12-15T11:10:59Z">
//   <файло value="notes.txt" size="1234" modified="2026-12-15T11:10:59Z">
//
// A file's content digests asked for (--hash) follow them, lower-case hex;
// one that could not be made is left out (and reported):
//
//   <файло value="a.txt" sha256="e3b0c442...b855" xxh128="99aa06d3...3f6a">
//
// Names are made safe as listing_line.h says, '<' and '"' included.
#include "listing_form.h"
#include "listing_line.h"

#include <memory>

namespace {

struct XmlTexts {
    explicit XmlTexts(NameEncoding encoding)
        : header(FixedText(encoding == NameEncoding::kUtf8
                               ? "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Файлы>\r\n"
                               : "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>\r\n<Файлы>\r\n",
                           encoding)),
          directoryOpen(FixedText("<папка value=\"%s\">\r\n", encoding)),
          directoryClose(FixedText("</папка>\r\n", encoding)),
          file(FixedText("<файло value=\"%s\">\r\n</файло>\r\n", encoding)),
          trailer(FixedText("</Файлы>", encoding)) {}

    std::string header;
    LineFormat directoryOpen;
    std::string directoryClose;
    LineFormat file;
    std::string trailer;
};

// The details go after the value's closing quote.
constexpr std::size_t kAfterQuote = 1;
constexpr unsigned kNameRules = LineWriter::kAmpersand | LineWriter::kXmlMarkup;

std::string Attributes(const EntryDetails& details) {
    std::string text;
    if (details.size) text += " size=\"" + std::to_string(details.bytes) + "\"";
    if (details.time) text += " modified=\"" + UtcTime(details.modified) + "\"";
    if (details.digests && !details.digests->sha256.empty()) text += " sha256=\"" + details.digests->sha256 + "\"";
    if (details.digests && !details.digests->xxh128.empty()) text += " xxh128=\"" + details.digests->xxh128 + "\"";
    return text;
}

class XmlForm : public ListingForm {
public:
    XmlForm(ListingBuffer& out, NameEncoding encoding)
        : out_(out), lines_(out, encoding), texts_(TextsFor<XmlTexts>(encoding)) {}

    void Begin(const ListingRoot& root) override {
        out_.Write(texts_.header);
        lines_.WriteLine(texts_.directoryOpen, root.label, kNameRules);
    }
    void EnterDirectory(const AnsiString& name, const EntryDetails& details) override {
        lines_.WriteLine(texts_.directoryOpen, name, kNameRules, Attributes(details), kAfterQuote);
    }
    void File(const AnsiString& name, const EntryDetails& details) override {
        lines_.WriteLine(texts_.file, name, kNameRules, Attributes(details), kAfterQuote);
    }
    void LeaveDirectory(const AnsiString&) override { out_.Write(texts_.directoryClose); }
    void End(const ListingReport&) override {
        out_.Write(texts_.directoryClose);
        out_.Write(texts_.trailer);
    }

private:
    ListingBuffer& out_;
    LineWriter lines_;
    const XmlTexts& texts_;
};

}  // namespace

std::unique_ptr<ListingForm> MakeXmlForm(ListingBuffer& out, NameEncoding encoding) {
    return std::make_unique<XmlForm>(out, encoding);
}
