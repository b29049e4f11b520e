#include "radio_forms.h"

const ListingFormat* FormOfRadioIndex(int index) {
    // In the order of the window description's items.
    static const char* const kItems[] = {"xml", "text"};
    if (index < 0 || index >= static_cast<int>(sizeof kItems / sizeof kItems[0])) return nullptr;
    return FindListingFormat(kItems[index]);
}
