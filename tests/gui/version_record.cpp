/*
 * Decodes the raw bytes of a version resource in two steps. ParseNode turns the nested,
 * length-prefixed nodes into a tree, and ParseVersionRecord walks that tree to copy out the fixed
 * part, the translation and the strings. A Node keeps its value as an offset into the bytes, not
 * as a copy, so the tree is only usable together with the string it was parsed from. Words are
 * read through WordAt, which throws at the end of the data.
 */
#include "version_record.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Every node of the record: (length, value length, type, key, padding to
// 4 bytes, value, padding, children), offsets counted from the record's start.
struct Node {
    std::wstring key;
    size_t value = 0;
    size_t valueBytes = 0;
    bool isText = false;
    std::vector<Node> children;
};

size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

WORD WordAt(const std::string& bytes, size_t offset) {
    if (offset + 2 > bytes.size()) throw std::runtime_error("version record cut short");
    WORD word;
    std::memcpy(&word, bytes.data() + offset, 2);
    return word;
}

// Stops at a terminating zero or at limit, whichever comes first, so text without a terminator is
// accepted. The zero is not part of the result.
std::wstring TextAt(const std::string& bytes, size_t offset, size_t limit) {
    std::wstring text;
    for (; offset + 2 <= limit; offset += 2) {
        const wchar_t c = static_cast<wchar_t>(WordAt(bytes, offset));
        if (c == L'\0') break;
        text += c;
    }
    return text;
}

Node ParseNode(const std::string& bytes, size_t start) {
    const size_t end = start + WordAt(bytes, start);
    if (end > bytes.size() || end < start + 6) throw std::runtime_error("version record node out of bounds");
    Node node;
    node.isText = WordAt(bytes, start + 4) == 1;
    node.key = TextAt(bytes, start + 6, end);
    // The + 1 counts the key's terminator. For the root, the 15 characters of VS_VERSION_INFO give
    // 6 + 16 * 2 = 38, aligned to 40.
    node.value = Align4(start + 6 + (node.key.size() + 1) * 2);
    const WORD valueLength = WordAt(bytes, start + 2);
    // Text nodes give their value length in UTF-16 units, binary ones in bytes.
    node.valueBytes = node.isText ? valueLength * size_t{2} : valueLength;
    for (size_t child = Align4(node.value + node.valueBytes); child + 6 <= end;) {
        const WORD length = WordAt(bytes, child);
        // A zero length is taken as trailing padding; passed to ParseNode it would throw.
        if (length == 0) break;
        node.children.push_back(ParseNode(bytes, child));
        child = Align4(child + length);
    }
    return node;
}

}  // namespace

VersionRecord ParseVersionRecord(const std::string& bytes) {
    if (bytes.empty()) throw std::runtime_error("no version record");
    const Node root = ParseNode(bytes, 0);
    if (root.key != L"VS_VERSION_INFO" || root.valueBytes != sizeof(VS_FIXEDFILEINFO))
        throw std::runtime_error("not a version record");
    VersionRecord record;
    std::memcpy(&record.fixed, bytes.data() + root.value, sizeof record.fixed);
    for (const Node& part : root.children) {
        if (part.key == L"VarFileInfo") {
            for (const Node& var : part.children)
                if (var.key == L"Translation" && var.valueBytes >= 4) {
                    // The first word is the language, the second the code page, hence the four
                    // bytes required above.
                    record.language = WordAt(bytes, var.value);
                    record.codePage = WordAt(bytes, var.value + 2);
                }
        } else if (part.key == L"StringFileInfo" && !part.children.empty()) {
            // Only the first string block is read; a key repeated within it keeps its last text.
            const Node& block = part.children.front();
            record.block = block.key;
            for (const Node& text : block.children)
                record.texts[text.key] = TextAt(bytes, text.value, text.value + text.valueBytes);
        }
    }
    return record;
}
