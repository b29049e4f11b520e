#pragma once
// TEdit: a one-line text field ("Edit"). Its text reads as AnsiString, in the
// system's ANSI code page; a field that holds a path is read and written in
// UTF-16 (WideText), so the path stays exact.
#include "win_control.h"
#include "platform/text/ansi_string.h"

#include <string>

class TEdit : public TWinControl {
public:
    AnsiString Text() const;
    std::wstring WideText() const;
    void SetWideText(const std::wstring& text);

    bool TabStop() const override { return true; }
    bool ReadProperty(const PropertyReader& reader) override;

protected:
    const wchar_t* WindowClass() const override { return L"Edit"; }
    DWORD Style() const override { return ES_LEFT | ES_AUTOHSCROLL; }
    DWORD ExStyle() const override { return FrameExStyle(); }
};
