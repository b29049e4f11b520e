#include "button.h"

#include "property_reader.h"

bool TButton::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("Caption")) initialText_ = reader.Text();
    else if (reader.Is("OnClick")) onClick_ = reader.Event();
    else return TWinControl::ReadProperty(reader);
    return true;
}

void TButton::Notify(int code) {
    if (code == BN_CLICKED && onClick_) onClick_(this);
}
