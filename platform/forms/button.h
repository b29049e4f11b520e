#pragma once
// TButton: a push button ("Button") with its OnClick event.
#include "win_control.h"

class TButton : public TWinControl {
public:
    bool TabStop() const override { return true; }
    bool ReadProperty(const PropertyReader& reader) override;
    void Notify(int code) override;

protected:
    const wchar_t* WindowClass() const override { return L"Button"; }
    DWORD Style() const override { return BS_PUSHBUTTON; }

private:
    TNotifyEvent onClick_;
};
