#include "button.h"

#include "property_reader.h"

bool TButton::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("Caption")) initialText_ = reader.Text();
    else if (reader.Is("OnClick")) onClick_ = reader.Event();
    else return TWinControl::ReadProperty(reader);
    return true;
}

void TButton::Notify(int code) {
    // A click can still arrive while the button is disabled: a notification
    // queued before, or a BM_CLICK from another program. The create and exit
    // buttons are disabled during a run precisely so that neither acts then.
    if (code == BN_CLICKED && onClick_ && Enabled()) onClick_(this);
}
