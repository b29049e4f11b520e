/*
 * Judges a whole listing by its lines. The text is split at CR LF, then one of two checkers walks
 * the lines between the fixed head and tail and returns the first mismatch as a message, or an
 * empty string. The XML checker needs only a depth count, since its closing lines carry no name;
 * the text checker keeps a stack of names, since its closing lines repeat them.
 */
#include "listing_shape.h"

#include "platform/text/cp1251.h"

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::string CheckXml(const std::vector<std::string>& lines) {
    const std::string dirOpen = Cp1251("<папка value=\"");
    const std::string dirClose = Cp1251("</папка>");
    const std::string fileOpen = Cp1251("<файло value=\"");
    const std::string fileClose = Cp1251("</файло>");
    // The least listing is five lines: declaration, outer element, root open, root close, outer
    // close.
    if (lines.size() < 5) return "too few lines";
    if (lines[0] != "<?xml version=\"1.0\" encoding=\"windows-1251\" ?>" || lines[1] != Cp1251("<Файлы>"))
        return "bad header";
    if (lines.back() != Cp1251("</Файлы>")) return "bad trailer";
    int depth = 0;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (StartsWith(line, dirOpen)) {
            ++depth;
        } else if (line == dirClose) {
            if (--depth < 0) return "close without open at line " + std::to_string(i + 1);
            // The root's close must be next to last: in five lines it is at i = 3, and 3 + 2 == 5.
            if (depth == 0 && i + 2 != lines.size()) return "root closed before the end";
        } else if (StartsWith(line, fileOpen)) {
            if (i + 1 >= lines.size() || lines[i + 1] != fileClose) return "file element not closed";
            // A file takes two lines, so its close is stepped over here; met by the loop itself it
            // would be an unexpected line.
            ++i;
        } else {
            return "unexpected line " + std::to_string(i + 1);
        }
    }
    return depth == 0 ? std::string() : "unclosed directories";
}

std::string CheckText(const std::vector<std::string>& lines) {
    const std::string header = Cp1251("Список файлов в директории \"");
    const std::string dirOpen = Cp1251("Директория \"");
    const std::string dirClose = Cp1251("} // директория \"");
    const std::string file = Cp1251("файл \"");
    if (lines.size() < 2 || !StartsWith(lines[0], header)) return "bad header";
    if (!StartsWith(lines.back(), dirClose) || lines.back().find(Cp1251("\" (корневая)")) == std::string::npos)
        return "bad footer";
    // The root is never pushed: its head and tail are checked above, so an empty stack means
    // directly inside the root.
    std::vector<std::string> open;  // names of the directories not yet closed
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t indent = line.find_first_not_of(' ');
        const std::string body = indent == std::string::npos ? std::string() : line.substr(indent);
        const std::string where = " at line " + std::to_string(i + 1);
        if (StartsWith(body, dirClose)) {
            // A close line stands where its open line stood and names the same directory.
            const std::string name = body.substr(dirClose.size(), body.size() - dirClose.size() - 1);
            // Entries sit at 2 * (depth + 1) spaces. A directory opened at 2 makes the stack one
            // deep, so its contents stand at 4 and its close at 2 * 1 = 2 again.
            if (open.empty() || indent != 2 * open.size() || name != open.back()) return "bad close line" + where;
            open.pop_back();
        } else if (indent != 2 * (open.size() + 1)) {
            return "bad indentation" + where;
        } else if (StartsWith(body, dirOpen)) {
            open.push_back(body.substr(dirOpen.size(), body.size() - dirOpen.size() - 4));  // less "\": {"
        } else if (!StartsWith(body, file)) {
            return "unexpected line" + where;
        }
    }
    return open.empty() ? std::string() : "unclosed directories";
}

}  // namespace

// Always gives at least one line: "a\r\nb" gives "a" and "b", "a\r\n" gives "a" and an empty line,
// and an empty listing one empty line.
std::vector<std::string> ListingLines(const std::string& listing) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = listing.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(listing.substr(start));
            return lines;
        }
        lines.push_back(listing.substr(start, end - start));
        start = end + 2;
    }
}

std::string CheckListingShape(const std::string& listing, const ListingFormat* format) {
    if (listing.find('\n') != std::string::npos && listing.find("\r\n") == std::string::npos) return "no CR LF";
    // Tested before the split, where a final CR LF would become an empty last line and be reported
    // as a bad tail.
    if (listing.size() >= 2 && listing.compare(listing.size() - 2, 2, "\r\n") == 0) return "ends with a line feed";
    const std::vector<std::string> lines = ListingLines(listing);
    return format == kXmlFormat ? CheckXml(lines) : CheckText(lines);
}
