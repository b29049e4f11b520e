#pragma once
// TRadioGroup: a group box ("Button", BS_GROUPBOX) holding one radio button
// ("Button", BS_AUTORADIOBUTTON) per item, laid out in one column. Only the
// checked button is a tab stop, so tabbing into the group lands on the choice.
#include "win_control.h"

#include <commctrl.h>

#include <string>
#include <vector>

class TRadioGroup : public TWinControl {
public:
    // The checked item, -1 when none is.
    int ItemIndex() const;

    bool TabStop() const override { return false; }
    bool ReadProperty(const PropertyReader& reader) override;
    HWND FocusTarget() const override;

protected:
    const wchar_t* WindowClass() const override { return L"Button"; }
    DWORD Style() const override { return BS_GROUPBOX; }
    // Lets dialog navigation step into the radio buttons.
    DWORD ExStyle() const override { return WS_EX_CONTROLPARENT; }
    void HandleCreated() override;

private:
    void MoveTabStopToChecked();
    static LRESULT CALLBACK GroupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);

    std::vector<std::wstring> items_;
    int initialIndex_ = -1;
    std::vector<HWND> buttons_;
};
