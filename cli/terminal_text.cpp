#include "terminal_text.h"

#include "platform/text/utf8.h"

#include <vector>

namespace {

// Characters a terminal obeys or that rearrange what it shows: C0, DEL and
// C1 controls; the bidirectional controls, which reorder the text after
// them (a name holding U+202E shows its end backwards, "txt.exe" as
// "exe.txt"); and the line and paragraph separators, which some terminals
// take for a line end.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The characters of a TerminalText with their columns, in order.
struct Piece {
    std::size_t at;      // byte offset
    std::size_t length;  // bytes
    int columns;
};

std::vector<Piece> Pieces(const std::string& text) {
    std::vector<Piece> pieces;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = U'?';
        std::size_t length = DecodeUtf8(bytes + i, text.size() - i, &codePoint);
        if (length == 0) length = 1;
        pieces.push_back({i, length, ColumnWidth(codePoint)});
        i += length;
    }
    return pieces;
}

}  // namespace

std::string TerminalText(const std::string& utf8) {
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(bytes + i, utf8.size() - i, &codePoint);
        const bool control = length == 0 || IsControl(codePoint);
        if (control) {
            text += '?';
            i += length == 0 ? 1 : length;
        } else {
            text.append(utf8, i, length);
            i += length;
        }
    }
    return text;
}

std::size_t TextColumns(const std::string& text) {
    std::size_t columns = 0;
    for (const Piece& piece : Pieces(text)) columns += static_cast<std::size_t>(piece.columns);
    return columns;
}

std::string FitFromLeft(const std::string& text, std::size_t columns) {
    if (TextColumns(text) <= columns) return text;
    if (columns < 3) return std::string();
    const std::vector<Piece> pieces = Pieces(text);
    std::size_t used = 3;  // "..."
    std::size_t start = text.size();
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (used + static_cast<std::size_t>(piece->columns) > columns) break;
        used += static_cast<std::size_t>(piece->columns);
        start = piece->at;
    }
    return "..." + text.substr(start);
}
