/*
 * Builds a column of radio buttons inside a group box and keeps the tab stop on the checked one.
 * ReadProperty only stores values; HandleCreated uses them together, so their order in the
 * description does not matter. The choice is not kept in the object: ItemIndex asks the buttons
 * each time.
 */
#include "radio_group.h"

#include "platform/text/exception.h"
#include "message_guard.h"
#include "property_reader.h"

// Before HandleCreated there are no buttons, so the answer is -1 whatever initial index was read.
int TRadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (SendMessageW(buttons_[i], BM_GETCHECK, 0, 0) == BST_CHECKED) return static_cast<int>(i);
    }
    return -1;
}

bool TRadioGroup::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("Caption")) initialText_ = reader.Text();
    else if (reader.Is("Items.Strings")) items_ = reader.Strings();
    else if (reader.Is("ItemIndex")) initialIndex_ = reader.Integer();
    else return TWinControl::ReadProperty(reader);
    return true;
}

HWND TRadioGroup::FocusTarget() const {
    const int index = ItemIndex();
    if (index >= 0) return buttons_[static_cast<std::size_t>(index)];
    // With nothing checked the first button stands in, so the group can still be reached by
    // keyboard.
    return buttons_.empty() ? nullptr : buttons_.front();
}

void TRadioGroup::HandleCreated() {
    // One column of equal rows below the caption line, as wide as the frame
    // allows.
    HDC dc = GetDC(Handle());
    // The metrics are those of the font selected into the device context. The previous font goes
    // back before the context is released.
    HGDIOBJ previous = SelectObject(dc, Font());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(Handle(), dc);
    const int count = static_cast<int>(items_.size());
    const int rows = Height() - metrics.tmHeight - 5;
    // With height 105, text height 13 and 4 items, rows is 87 and rowHeight 21. Half of the
    // remaining 3 pixels, rounded down to 1, goes on top, so topMargin is 15 and the buttons start
    // at 15, 36, 57 and 78. The count test avoids dividing by zero.
    const int rowHeight = count > 0 ? rows / count : 0;
    const int topMargin = metrics.tmHeight + 1 + (count > 0 ? (rows % count) / 2 : 0);
    // Identifiers follow the group's own: group 106 holds 1060, 1061, ...
    const int firstId = GetDlgCtrlID(Handle()) * 10;
    for (int i = 0; i < count; ++i) {
        // WS_GROUP on the first button starts the group in which arrow keys move and checking one
        // button unchecks the others.
        const DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0);
        HWND button = CreateWindowExW(0, L"Button", items_[static_cast<std::size_t>(i)].c_str(), style, 4,
                                      topMargin + i * rowHeight, Width() - 10, rowHeight, Handle(),
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(firstId + i)),
                                      GetModuleHandleW(nullptr), nullptr);
        if (button == nullptr) throw Exception("Error creating window " + Name());
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
        buttons_.push_back(button);
    }
    // An index outside the items is ignored and leaves all buttons unchecked.
    if (initialIndex_ >= 0 && initialIndex_ < count) {
        SendMessageW(buttons_[static_cast<std::size_t>(initialIndex_)], BM_SETCHECK, BST_CHECKED, 0);
    }
    // Has to follow the check above, because the tab stop goes to the checked button.
    MoveTabStopToChecked();
    SetWindowSubclass(Handle(), GroupProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void TRadioGroup::MoveTabStopToChecked() {
    const HWND target = FocusTarget();
    for (HWND button : buttons_) {
        const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
        const LONG_PTR wanted = button == target ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        if (wanted != style) SetWindowLongPtrW(button, GWL_STYLE, wanted);
    }
}

// The group box gets its buttons' notifications; it passes them on to its
// own window procedure after keeping the tab stop on the checked button.
LRESULT CALLBACK TRadioGroup::GroupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
    // An automatic radio button has already changed its check when this notification arrives, so
    // ItemIndex sees the new choice.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        GuardMessage([&] {
            reinterpret_cast<TRadioGroup*>(self)->MoveTabStopToChecked();
            return LRESULT(0);
        });
    } else if (message == WM_NCDESTROY) {
        // The subclass has to come off before the window is gone; the message still travels on
        // below.
        RemoveWindowSubclass(window, GroupProc, 0);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
