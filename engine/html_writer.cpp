/*
 * Writes a listing as an HTML page, one data line per entry, building nearly all of them in line_,
 * which each method overwrites. Header comes first and Trailer last, both going straight to Write.
 * The lines between them pass through WriteDataLine, which counts their bytes and starts a new
 * script element when the current one is full.
 */
#include "html_writer.h"

#include "listing_page.h"
#include "platform/text/utf8.h"

#include <cstddef>

namespace {

constexpr std::size_t kElementBytes = 64 * 1024;
const char kNextElement[] = "</script>\n<script type=\"text/plain\" class=\"listing\">\n";

// Appends the text as page data: valid UTF-8 kept, anything else U+FFFD;
// '<', '\\' and every control character (C0, DEL, C1) as \xHH.
void AppendPageText(std::string& out, const std::string& text) {
    const auto keep = [](char32_t c) { return c >= 0x20 && c != '<' && c != '\\' && !(c >= 0x7F && c < 0xA0); };
    const auto escape = [](std::string& to, char32_t c) {
        static const char kHex[] = "0123456789abcdef";
        if (c == 0xFFFD) {
            AppendUtf8(to, c);  // a byte that is not UTF-8
        } else {
            // Two hex digits are enough, since the other characters refused by keep lie below
            // 0xA0: '<' becomes \x3c.
            to += "\\x";
            to += kHex[(c >> 4) & 0xF];
            to += kHex[c & 0xF];
        }
    };
    AppendUtf8Escaping(out, text, keep, escape);
}

}  // namespace

void HtmlWriter::Header(const AnsiString& directory, std::int64_t made, bool sizes, bool times) {
    line_ = ListingPageHead();
    line_ += "r";
    AppendPageText(line_, directory.str());
    line_ += "\nm" + UtcTime(made) + "\no";
    if (sizes) line_ += 's';
    if (times) line_ += 't';
    line_ += '\n';
    Write(line_);
}

void HtmlWriter::Entry(char kind, const AnsiString& name, const EntryDetails& details) {
    line_ = kind;
    AppendPageText(line_, name.str());
    if (kind == 'l') {
        // The tab is written even without a target, so a size that follows is not taken for one.
        line_ += '\t';
        if (details.target) AppendPageText(line_, *details.target);
    }
    if (details.size) {
        line_ += '\t';
        line_ += std::to_string(details.bytes);
    }
    if (details.time) {
        line_ += '\t';
        line_ += std::to_string(details.modified);
    }
    line_ += '\n';
    WriteDataLine(line_);
}

void HtmlWriter::WriteDataLine(const std::string& line) {
    // Tested before the line is added, so no line is split and an element may pass the limit by
    // part of its last line: at 65535 bytes one more still goes in.
    if (inElement_ >= kElementBytes) {
        Write(kNextElement);
        inElement_ = 0;
    }
    inElement_ += line.size();
    Write(line);
}

void HtmlWriter::DirectoryOpen(const AnsiString& name, const EntryDetails& details) {
    Entry('d', name, details);
    // Null means there is no reason to give; otherwise the 'n' line must come straight after its
    // 'd' line.
    if (!details.notEntered) return;
    line_ = 'n';
    line_ += details.notEntered;
    line_ += '\n';
    WriteDataLine(line_);
}

void HtmlWriter::DirectoryClose() {
    static const std::string close = "u\n";
    WriteDataLine(close);
}

void HtmlWriter::File(const AnsiString& name, const EntryDetails& details) {
    Entry(details.link ? 'l' : 'f', name, details);
}

void HtmlWriter::Problem(const AnsiString& path, const std::string& reason) {
    line_ = "!";
    AppendPageText(line_, path.str());
    // Tabs inside the path or reason are escaped as \x09, so this raw one alone separates them.
    line_ += '\t';
    AppendPageText(line_, reason);
    line_ += '\n';
    WriteDataLine(line_);
}

void HtmlWriter::Trailer(Ending ending) {
    line_ = ending == Ending::kComplete ? "ecomplete\n" : ending == Ending::kStopped ? "estopped\n" : "eincomplete\n";
    line_ += ListingPageTail();
    Write(line_);
}
