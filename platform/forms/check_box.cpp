/*
 * Leaves the tick's state to the window: the description's Checked value waits in a field until
 * the handle exists, and later reads ask the window.
 */
#include "check_box.h"

#include "property_reader.h"

bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool TCheckBox::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("Caption")) initialText_ = reader.Text();
    else if (reader.Is("Checked")) initiallyChecked_ = reader.Boolean();
    else return TWinControl::ReadProperty(reader);
    return true;
}

void TCheckBox::HandleCreated() {
    if (initiallyChecked_) SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
}
