#include "main_window.h"

#include "Wait.h"
#include "radio_forms.h"
#include "run_window_ops.h"
#include "engine/exclusion.h"
#include "engine/listing.h"
#include "platform/fs/sys_path.h"
#include "platform/forms/button.h"
#include "platform/forms/check_box.h"
#include "platform/forms/edit.h"
#include "platform/forms/label.h"
#include "platform/forms/list_box.h"
#include "platform/forms/radio_group.h"
#include "platform/forms/save_dialog.h"
#include "platform/text/wide_text.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

TMainForm* MainForm = nullptr;

TNotifyEvent TMainForm::FindPublishedHandler(const std::string& name) {
    return FindIn<TMainForm>(this,
                             {
                                 {"FormShow", &TMainForm::FormShow},
                                 {"Button1Click", &TMainForm::Button1Click},
                                 {"Button2Click", &TMainForm::Button2Click},
                                 {"Button3Click", &TMainForm::Button3Click},
                                 {"Button4Click", &TMainForm::Button4Click},
                                 {"Button5Click", &TMainForm::Button5Click},
                                 {"Button6Click", &TMainForm::Button6Click},
                             },
                             name);
}

void TMainForm::Loaded() {
    BindComponent(Label1, "Label1");
    BindComponent(Edit1, "Edit1");
    BindComponent(Button1, "Button1");
    BindComponent(Label2, "Label2");
    BindComponent(Edit2, "Edit2");
    BindComponent(Button2, "Button2");
    BindComponent(RadioGroup1, "RadioGroup1");
    BindComponent(Label3, "Label3");
    BindComponent(ListBox1, "ListBox1");
    BindComponent(Edit3, "Edit3");
    BindComponent(Button5, "Button5");
    BindComponent(Button6, "Button6");
    BindComponent(CheckBox1, "CheckBox1");
    BindComponent(Button4, "Button4");
    BindComponent(Button3, "Button3");
    BindComponent(SaveDialog1, "SaveDialog1");
}

void TMainForm::FormShow(TObject*) { ExcludeList = ListBox1->Items(); }

void TMainForm::Button1Click(TObject*) {
    const std::wstring directory = BrowseForDirectory();
    if (directory.empty()) return;
    Edit1->SetWideText(IncludeTrailingPathDelimiter(SysPath(directory)).native());
}

// The Unicode dialog: its title reads right under any ANSI code page, and the
// chosen folder comes back by its real name, however long.
std::wstring TMainForm::BrowseForDirectory() {
    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = Handle();
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = L"Выбор директории";
    info.ulFlags = 0;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) return std::wstring();
    // A virtual folder has no file-system path: nothing is returned for it.
    std::wstring path(32768, L'\0');
    const bool hasPath = SHGetPathFromIDListEx(chosen, &path[0], static_cast<DWORD>(path.size()), GPFIDL_DEFAULT) != FALSE;
    CoTaskMemFree(chosen);
    path.resize(hasPath ? std::wcslen(path.c_str()) : 0);
    return path;
}

void TMainForm::Button2Click(TObject*) {
    if (SaveDialog1->Execute()) Edit2->SetWideText(SaveDialog1->FileName());
}

// The paths go to the run as the system's real names, never through the ANSI
// code page, which would turn a name it cannot hold into a look-alike. A
// listing that cannot be written is told in Russian, as the windows speak,
// with the system's reason in the user's language.
void TMainForm::Button3Click(TObject*) {
    RunWindowOps windowOps(*WaitForm, *Button3, *Button4);
    const std::wstring output = Edit2->WideText();
    try {
        CreateList(SysPath(Edit1->WideText()), SysPath(output), FormOfRadioIndex(RadioGroup1->ItemIndex()),
                   CheckBox1->Checked(), windowOps);
    } catch (const ListingError& error) {
        const Problem& problem = error.problem();
        const wchar_t* what = problem.kind == ProblemKind::kOutputNotCreated ? L"Не удалось создать файл списка"
                                                                             : L"Не удалось записать файл списка";
        throw Exception(std::wstring(what) + L" \"" + output + L"\": " + SystemMessage(problem.error.systemCode));
    }
}

void TMainForm::Button4Click(TObject*) { Close(); }

void TMainForm::Button5Click(TObject*) {
    const AnsiString mask = Edit3->Text();
    if (!mask.IsEmpty()) ListBox1->Items()->Add(mask);
}

void TMainForm::Button6Click(TObject*) {
    const int selected = ListBox1->ItemIndex();
    if (selected != -1) ListBox1->Items()->Delete(selected);
}
