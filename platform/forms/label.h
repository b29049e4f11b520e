#pragma once
// TLabel: a line of fixed text ("Static").
#include "win_control.h"

class TLabel : public TWinControl {
public:
    bool ReadProperty(const PropertyReader& reader) override;

protected:
    const wchar_t* WindowClass() const override { return L"Static"; }
    DWORD Style() const override { return SS_LEFTNOWORDWRAP; }  // one line, clipped
};
