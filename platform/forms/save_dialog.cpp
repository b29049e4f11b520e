#include "save_dialog.h"

#include "application.h"
#include "form.h"
#include "property_reader.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

namespace {

// The longest path the system takes, with its terminating null.
constexpr std::size_t kLongPathChars = 32768;

// The dialog disables only its owner; every other window of the program is
// disabled for as long as it is open, and enabled again afterwards.
class OtherWindowsDisabled {
public:
    explicit OtherWindowsDisabled(HWND owner) {
        for (int i = 0; i < Application->FormCount(); ++i) {
            HWND window = Application->Forms(i)->Handle();
            if (window != owner && IsWindowEnabled(window)) {
                EnableWindow(window, FALSE);
                disabled_.push_back(window);
            }
        }
    }
    ~OtherWindowsDisabled() {
        for (HWND window : disabled_) EnableWindow(window, TRUE);
    }
    OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
    OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

private:
    std::vector<HWND> disabled_;
};

// "a|b|c|d" as the dialog wants it: "a\0b\0c\0d\0\0".
std::wstring DialogFilter(const std::wstring& filter) {
    std::wstring result = filter;
    for (wchar_t& c : result) {
        if (c == L'|') c = L'\0';
    }
    result.push_back(L'\0');
    result.push_back(L'\0');
    return result;
}

}  // namespace

bool TSaveDialog::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("Title")) title_ = reader.Text();
    else if (reader.Is("Filter")) filter_ = reader.Text();
    else if (reader.Is("DefaultExt")) defaultExt_ = reader.Text();
    else return TComponent::ReadProperty(reader);
    return true;
}

bool TSaveDialog::Execute() {
    const TForm* form = dynamic_cast<const TForm*>(Owner());
    HWND owner = form != nullptr ? form->Handle() : nullptr;
    // Room for a long path, not only MAX_PATH characters.
    std::vector<wchar_t> buffer(kLongPathChars, L'\0');
    fileName_.copy(buffer.data(), buffer.size() - 1);
    const std::wstring filter = DialogFilter(filter_);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter_.empty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = filterIndex_;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    dialog.lpstrDefExt = defaultExt_.empty() ? nullptr : defaultExt_.c_str();
    // No question before an existing file, no demand that the folder exist.
    dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;

    OtherWindowsDisabled modal(owner);
    if (!GetSaveFileNameW(&dialog)) return false;
    fileName_ = buffer.data();
    filterIndex_ = dialog.nFilterIndex;
    return true;
}
