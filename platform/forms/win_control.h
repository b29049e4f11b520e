#pragma once
// A control that is a child window of a form: its place, its tab order, its
// enabled state and its window. The window is made once the whole description
// has been read; until then the properties are only kept.
#include "component.h"

#include <windows.h>

#include <string>

class TWinControl : public TComponent {
public:
    ~TWinControl() override;

    HWND Handle() const { return handle_; }
    int TabOrder() const { return tabOrder_; }  // -1: not in the tab order
    // Whether the control can take the focus from the keyboard.
    virtual bool TabStop() const { return false; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    bool ReadProperty(const PropertyReader& reader) override;

    // Makes the window as a child of parent, with the parent's font and the
    // window identifier id.
    void CreateHandle(HWND parent, HFONT font, int id);
    // The window that takes the focus when the control is tabbed to.
    virtual HWND FocusTarget() const { return handle_; }
    // A notification code that the parent got from this control's window.
    virtual void Notify(int code);

protected:
    virtual const wchar_t* WindowClass() const = 0;
    // The control's own style bits; child, visible, disabled and tab stop
    // bits are added from the common properties.
    virtual DWORD Style() const = 0;
    virtual DWORD ExStyle() const;
    virtual void HandleCreated();

    // BevelKind and BorderStyle of the edit fields and the list box: bkFlat
    // with bsNone is a flat one-pixel frame instead of the sunken border.
    bool ReadFrameProperty(const PropertyReader& reader);
    DWORD FrameExStyle() const;

    HFONT Font() const { return font_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    std::wstring initialText_;  // the window text the window is made with

private:
    HWND handle_ = nullptr;
    HFONT font_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int tabOrder_ = -1;
    bool enabled_ = true;
    bool flat_ = false;
    bool bordered_ = true;
};
