/*
 * Declares a tick box whose current state is held by its window, so Checked needs the handle to
 * exist.
 */
#pragma once
// TCheckBox: a box the user ticks ("Button", BS_AUTOCHECKBOX).
#include "win_control.h"

class TCheckBox : public TWinControl {
public:
    bool Checked() const;

    bool TabStop() const override { return true; }
    bool ReadProperty(const PropertyReader& reader) override;

protected:
    const wchar_t* WindowClass() const override { return L"Button"; }
    DWORD Style() const override { return BS_AUTOCHECKBOX; }
    void HandleCreated() override;

private:
    // The description's value only; the user's ticks do not change it.
    bool initiallyChecked_ = false;
};
