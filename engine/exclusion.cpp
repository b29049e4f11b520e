/*
 * Tests an extension against a list of masks, taking them in order and stopping at the first
 * match. The form without a list uses whatever ExcludeList points to at that moment.
 */
#include "exclusion.h"

#include <string_view>

TStrings* ExcludeList = nullptr;

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool MaskMatches(std::string_view mask, std::string_view ext) {
    const std::size_t star = mask.find('*');
    // "~*" splits into "~" and an empty suffix, so both "~" and "~pas" match.
    if (star != std::string_view::npos) {
        // The prefix and the suffix may overlap inside the extension: "a*a" matches "a".
        return StartsWith(ext, mask.substr(0, star)) && EndsWith(ext, mask.substr(star + 1));
    }
    const std::size_t question = mask.find('?');
    if (question != std::string_view::npos) {
        const std::string_view prefix = mask.substr(0, question);
        const std::string_view suffix = mask.substr(question + 1);
        // The length test makes '?' take exactly one character: "a?c" needs 1 + 1 + 1 = 3, so "ac"
        // fails.
        return prefix.size() + suffix.size() + 1 == ext.size() && StartsWith(ext, prefix) && EndsWith(ext, suffix);
    }
    return ext == mask;
}

}  // namespace

bool IsExcludedExtension(const AnsiString& ext) { return ExcludeList && IsExcludedExtension(ext, *ExcludeList); }

bool IsExcludedExtension(const AnsiString& ext, const TStrings& masks) {
    std::string_view e = ext.str();
    // Returning here keeps front() off an empty view, and keeps even a "*" mask from matching a
    // missing extension.
    if (e.empty() || e == ".") return false;
    if (e.front() == '.') e.remove_prefix(1);
    // The count is read again for every mask: the list may change between tests.
    for (int i = 0; i < masks.Count(); ++i) {
        if (MaskMatches(masks.Get(i).str(), e)) return true;
    }
    return false;
}
