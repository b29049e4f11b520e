#pragma once
// TEdit: a one-line text field ("Edit"). Its text is AnsiString, in the
// system's ANSI code page, both ways.
#include "win_control.h"
#include "platform/ansi_string.h"

class TEdit : public TWinControl {
public:
    AnsiString Text() const;
    void SetText(const AnsiString& text);

    bool TabStop() const override { return true; }
    bool ReadProperty(const PropertyReader& reader) override;

protected:
    const wchar_t* WindowClass() const override { return L"Edit"; }
    DWORD Style() const override { return ES_LEFT | ES_AUTOHSCROLL; }
    DWORD ExStyle() const override { return FrameExStyle(); }
};
