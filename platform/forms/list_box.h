#pragma once
// TListBox: a list of lines ("ListBox"). Its Items are a TStrings whose reads
// come from a copy of the lines kept beside the window, so the listing run
// can read the lines for every file without a window message; additions and
// deletions go to both.
#include "win_control.h"
#include "platform/text/string_list.h"

#include <string>
#include <vector>

class TListBox;

class TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(TListBox& owner) : owner_(owner) {}

    int Count() const override { return static_cast<int>(lines_.size()); }
    const AnsiString& Get(int index) const override;
    void Add(const AnsiString& line) override;
    void Delete(int index) override;

private:
    friend class TListBox;
    void AddToWindow(const std::wstring& line);

    TListBox& owner_;
    std::vector<AnsiString> lines_;
};

class TListBox : public TWinControl {
public:
    TListBox() : items_(*this) {}

    TStrings* Items() { return &items_; }
    // The selected line, -1 when none is.
    int ItemIndex() const;

    bool TabStop() const override { return true; }
    bool ReadProperty(const PropertyReader& reader) override;

protected:
    const wchar_t* WindowClass() const override { return L"ListBox"; }
    DWORD Style() const override { return WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT; }
    DWORD ExStyle() const override { return FrameExStyle(); }
    void HandleCreated() override;

private:
    TListBoxStrings items_;
    std::vector<std::wstring> initialLines_;
    int itemHeight_ = 0;
};
