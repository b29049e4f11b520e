#pragma once
// The masks a listing starts with, as the tests hand them on.
#include "engine/exclusion.h"
#include "platform/text/string_list.h"

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

inline TStringList DefaultMaskList() {
    TStringList masks;
    for (const char* mask : kDefaultMasks) masks.Add(mask);
    return masks;
}

// The default masks followed by more.
inline std::vector<std::string> DefaultMasks(std::initializer_list<std::string> more = {}) {
    std::vector<std::string> masks(std::begin(kDefaultMasks), std::end(kDefaultMasks));
    masks.insert(masks.end(), more);
    return masks;
}
