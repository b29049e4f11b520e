/*
 * Keeps Caption as the initial text and leaves other properties to TWinControl.
 */
#include "label.h"

#include "property_reader.h"

bool TLabel::ReadProperty(const PropertyReader& reader) {
    if (!reader.Is("Caption")) return TWinControl::ReadProperty(reader);
    initialText_ = reader.Text();
    return true;
}
