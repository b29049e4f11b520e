#include "path_table.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace {

std::size_t Hash(std::uint32_t parent, std::string_view name) {
    // FNV-1a over the parent's number and the name's bytes.
    std::uint64_t hash = 14695981039346656037ull;
    for (int shift = 0; shift < 32; shift += 8) {
        hash ^= (parent >> shift) & 0xFF;
        hash *= 1099511628211ull;
    }
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

// How two names beside each other sort as parts of paths: the name itself
// (slash false), or the name followed by '/' and more (slash true).
bool KeyLess(std::string_view a, bool aSlash, std::string_view b, bool bSlash) {
    const std::size_t common = std::min(a.size(), b.size());
    const int order = a.substr(0, common).compare(b.substr(0, common));
    if (order != 0) return order < 0;
    // One is where the other begins: the byte after the common part, or
    // none (which sorts first) where the key ends there.
    const auto next = [common](std::string_view text, bool slash) -> int {
        if (text.size() > common) return static_cast<unsigned char>(text[common]);
        return slash ? '/' : -1;
    };
    // Equal only for the same name as the same item (no name holds '/').
    return next(a, aSlash) < next(b, bSlash);
}

}  // namespace

PathTable::PathTable() : slots_(16, kNone) {
    nodes_.push_back(Node());  // the top: no parent, no name
}

std::string_view PathTable::Name(std::uint32_t node) const {
    const Node& n = nodes_[node];
    if (n.parent == kNone) return std::string_view();
    return names_.View(n.name, n.length);
}

std::size_t PathTable::Slot(std::uint32_t parent, std::string_view name) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = Hash(parent, name) & mask;; at = (at + 1) & mask) {
        const std::uint32_t node = slots_[at];
        if (node == kNone || (nodes_[node].parent == parent && Name(node) == name)) return at;
    }
}

std::uint32_t PathTable::Find(std::uint32_t parent, std::string_view name) const {
    return slots_[Slot(parent, name)];
}

void PathTable::Grow() {
    std::vector<std::uint32_t> slots(slots_.size() * 2, kNone);
    slots_.swap(slots);
    for (std::uint32_t node = 1; node < Count(); ++node) slots_[Slot(nodes_[node].parent, Name(node))] = node;
}

std::uint32_t PathTable::Child(std::uint32_t parent, std::string_view name) {
    const std::size_t slot = Slot(parent, name);
    if (slots_[slot] != kNone) return slots_[slot];
    // Ranks() numbers two items a node.
    if (nodes_.size() >= (kNone >> 1) - 1) throw std::length_error("more than 2 billion paths");
    if (name.size() > UINT32_MAX) throw std::length_error("a name of more than 4 GiB");
    Node node;
    node.parent = parent;
    node.name = names_.Reserve(name.size());
    node.length = static_cast<std::uint32_t>(name.size());
    names_.Append(name);
    nodes_.push_back(node);
    const std::uint32_t made = Count() - 1;
    slots_[slot] = made;
    if (std::size_t{Count()} * 2 > slots_.size()) Grow();
    return made;
}

std::uint32_t PathTable::Made(std::string_view path) {
    std::uint32_t node = kTop;
    for (std::size_t from = 0;;) {
        const std::size_t slash = path.find('/', from);
        node = Child(node, path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) return node;
        from = slash + 1;
    }
}

std::string PathTable::Path(std::uint32_t node) const {
    std::size_t length = 0;
    std::uint32_t at = node;
    for (; at != kTop && at != kNone; at = nodes_[at].parent) length += nodes_[at].length + 1;
    std::string path(length == 0 ? 0 : length - 1, '/');
    std::size_t end = path.size();
    for (at = node; at != kTop && at != kNone; at = nodes_[at].parent) {
        const std::string_view name = Name(at);
        end -= name.size();
        path.replace(end, name.size(), name);
        if (end > 0) --end;  // the '/' before it, already there
    }
    return path;
}

std::vector<std::uint32_t> PathTable::Ranks() const {
    const std::uint32_t count = Count();
    // Each node's own path, and the paths below it, are two items among the
    // items of its parent: sorted by the key each stands for ("name", and
    // "name/"), then taken in that order, each subtree's item replaced by
    // its own items, gives the paths in the order of their bytes.
    std::vector<bool> parentOfAny(count, false);
    for (std::uint32_t node = 1; node < count; ++node) parentOfAny[nodes_[node].parent] = true;
    // Items: 2 * node for its own path, 2 * node + 1 for those below it.
    std::vector<std::uint32_t> itemsAt(std::size_t{count} + 1, 0);
    std::vector<std::uint32_t> itemCount(count, 0);
    for (std::uint32_t node = 1; node < count; ++node)
        itemCount[nodes_[node].parent] += parentOfAny[node] ? 2u : 1u;
    for (std::uint32_t node = 0; node < count; ++node) itemsAt[node + 1] = itemsAt[node] + itemCount[node];
    std::vector<std::uint32_t> items(itemsAt[count]);
    std::vector<std::uint32_t> filled(itemsAt.begin(), itemsAt.end() - 1);
    for (std::uint32_t node = 1; node < count; ++node) {
        const std::uint32_t parent = nodes_[node].parent;
        items[filled[parent]++] = 2 * node;
        if (parentOfAny[node]) items[filled[parent]++] = 2 * node + 1;
    }
    const auto less = [this](std::uint32_t a, std::uint32_t b) {
        return KeyLess(Name(a / 2), (a & 1) != 0, Name(b / 2), (b & 1) != 0);
    };
    for (std::uint32_t node = 0; node < count; ++node)
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(itemsAt[node]),
                  items.begin() + static_cast<std::ptrdiff_t>(itemsAt[node + 1]), less);

    std::vector<std::uint32_t> ranks(count, 0);
    std::uint32_t rank = 0;
    ranks[kTop] = rank++;
    // Depth first without recursion: each open directory and where in its
    // items the walk is.
    struct Open {
        std::uint32_t at, end;
    };
    std::vector<Open> open{{itemsAt[kTop], itemsAt[kTop + 1]}};
    while (!open.empty()) {
        Open& top = open.back();
        if (top.at == top.end) {
            open.pop_back();
            continue;
        }
        const std::uint32_t item = items[top.at++];
        const std::uint32_t node = item / 2;
        if ((item & 1) == 0) ranks[node] = rank++;
        else open.push_back({itemsAt[node], itemsAt[node + 1]});
    }
    return ranks;
}
