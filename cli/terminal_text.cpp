#include "terminal_text.h"

#include "platform/text/utf8.h"

#include <vector>

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

bool InRanges(char32_t codePoint, const Range* ranges, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (codePoint >= ranges[i].first && codePoint <= ranges[i].last) return true;
    return false;
}

// Combining marks and zero-width characters.
const Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},
};

// East Asian wide and fullwidth characters, and the emoji blocks.
const Range kDoubleWidth[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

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
        const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
        if (length == 0 || control) {
            text += '?';
            i += length == 0 ? 1 : length;
        } else {
            text.append(utf8, i, length);
            i += length;
        }
    }
    return text;
}

int ColumnWidth(char32_t codePoint) {
    if (InRanges(codePoint, kZeroWidth, sizeof kZeroWidth / sizeof kZeroWidth[0])) return 0;
    if (InRanges(codePoint, kDoubleWidth, sizeof kDoubleWidth / sizeof kDoubleWidth[0])) return 2;
    return 1;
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
