/*
 * Keeps a list box window and a vector of its lines in step under the same indexes. Reads by index
 * use the vector, while the selection is asked of the window. Lines from the description wait in
 * initialLines_ until HandleCreated, when there is a window to fill.
 */
#include "list_box.h"

#include "platform/text/exception.h"
#include "property_reader.h"
#include "platform/text/wide_text.h"

namespace {

[[noreturn]] void IndexOutOfBounds(int index) {
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

const AnsiString& TListBoxStrings::Get(int index) const {
    if (index < 0 || index >= Count()) IndexOutOfBounds(index);
    return lines_[static_cast<std::size_t>(index)];
}

void TListBoxStrings::AddToWindow(const std::wstring& line) {
    const LRESULT result = SendMessageW(owner_.Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (result == LB_ERR || result == LB_ERRSPACE) throw Exception("Out of memory adding a list line");
}

void TListBoxStrings::Add(const AnsiString& line) {
    // The window goes first: if it refuses the line, the exception leaves the copy unchanged and
    // the two still agree.
    AddToWindow(WideFromAnsi(line));
    lines_.push_back(line);
}

void TListBoxStrings::Delete(int index) {
    if (index < 0 || index >= Count()) IndexOutOfBounds(index);
    SendMessageW(owner_.Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    // One index serves both because the list box has no LBS_SORT style, so added lines go to the
    // end.
    lines_.erase(lines_.begin() + index);
}

// LB_GETCURSEL answers LB_ERR, which is -1, when nothing is selected.
int TListBox::ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)); }

bool TListBox::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("Items.Strings")) initialLines_ = reader.Strings();
    else if (reader.Is("ItemHeight")) itemHeight_ = reader.Integer();
    else if (!ReadFrameProperty(reader)) return TWinControl::ReadProperty(reader);
    return true;
}

void TListBox::HandleCreated() {
    if (itemHeight_ > 0) SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
    // The stored lines are Unicode: the window shows them as written, the
    // copy holds them in the ANSI code page, as the program reads them.
    for (const std::wstring& line : initialLines_) {
        items_.AddToWindow(line);
        items_.lines_.push_back(AnsiFromWide(line));
    }
    initialLines_.clear();
}
