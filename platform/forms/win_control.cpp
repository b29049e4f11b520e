/*
 * Property values gathered by ReadProperty and ReadFrameProperty become the styles, position and
 * size of a Win32 child window in CreateHandle, which calls the derived class's hooks on the way.
 */
#include "win_control.h"

#include "platform/text/exception.h"
#include "property_reader.h"

TWinControl::~TWinControl() {
    if (handle_ != nullptr) DestroyWindow(handle_);
}

// Before the window exists only the flag changes; CreateHandle later turns it into WS_DISABLED.
void TWinControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (handle_ != nullptr) EnableWindow(handle_, enabled ? TRUE : FALSE);
}

bool TWinControl::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("Left")) left_ = reader.Integer();
    else if (reader.Is("Top")) top_ = reader.Integer();
    else if (reader.Is("Width")) width_ = reader.Integer();
    else if (reader.Is("Height")) height_ = reader.Integer();
    else if (reader.Is("Enabled")) enabled_ = reader.Boolean();
    else if (reader.Is("TabOrder")) tabOrder_ = reader.Integer();
    // The forms are not sizeable, so anchors never move a control; they are
    // accepted for what they say about the layout.
    else if (reader.Is("Anchors")) reader.SetOf({"akLeft", "akTop", "akRight", "akBottom"});
    else return TComponent::ReadProperty(reader);
    return true;
}

// False means the property is neither of these two, leaving the caller to try elsewhere; unlike
// ReadProperty, it does not pass it to the base class.
bool TWinControl::ReadFrameProperty(const PropertyReader& reader) {
    if (reader.Is("BevelKind")) flat_ = reader.OneOf({"bkNone", "bkFlat"}) == 1;
    else if (reader.Is("BorderStyle")) bordered_ = reader.OneOf({"bsNone", "bsSingle"}) == 1;
    else return false;
    return true;
}

// The sunken border wins: bordered_ starts true, so bkFlat shows only once bsNone has been read.
DWORD TWinControl::FrameExStyle() const {
    if (bordered_) return WS_EX_CLIENTEDGE;
    return flat_ ? WS_EX_STATICEDGE : 0;
}

DWORD TWinControl::ExStyle() const { return 0; }

void TWinControl::HandleCreated() {}

void TWinControl::Notify(int) {}

void TWinControl::CreateHandle(HWND parent, HFONT font, int id) {
    DWORD style = Style() | WS_CHILD | WS_VISIBLE;
    if (!enabled_) style |= WS_DISABLED;
    if (TabStop()) style |= WS_TABSTOP;
    font_ = font;
    // For a child window the menu argument carries the identifier.
    handle_ = CreateWindowExW(ExStyle(), WindowClass(), initialText_.c_str(), style, left_, top_, width_, height_,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                              nullptr);
    // handle_ is still null here, so the destructor has nothing to destroy.
    if (handle_ == nullptr) throw Exception("Error creating window " + Name());
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Comes last so that an override finds both Handle() and Font() set.
    HandleCreated();
}
