// Texts packed in blocks come back as they went in, whatever their lengths:
// around the size of a block, longer than one (a link target may be), and
// empty, with the texts before and after them untouched.
#include "engine/text_blocks.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

TEST(TextBlocks, EveryTextComesBackWhateverItsLength) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::size_t lengths[] = {5, 3 * kMiB, 7, 2 * kMiB, 2 * kMiB - 3, kMiB + 1, 0, 9, 5 * kMiB, 11};
    TextBlocks store;
    std::vector<std::string> texts;
    std::vector<TextBlocks::Place> places;
    char fill = 'a';
    for (const std::size_t length : lengths) {
        std::string text(length, fill++);
        if (!text.empty()) text.back() = '!';  // the last byte is where an overrun would start
        places.push_back(store.Reserve(text.size()));
        // In two pieces, as an entry's name and then its target.
        const std::size_t half = text.size() / 2;
        store.Append(std::string_view(text).substr(0, half));
        store.Append(std::string_view(text).substr(half));
        texts.push_back(std::move(text));
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_TRUE(store.View(places[i], texts[i].size()) == texts[i]) << "text " << i << " of " << texts[i].size();
}

}  // namespace
