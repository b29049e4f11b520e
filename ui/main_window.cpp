#include "main_window.h"

#include "Wait.h"
#include "run_window_ops.h"
#include "engine/exclusion.h"
#include "engine/listing.h"
#include "platform/files.h"
#include "platform/forms/button.h"
#include "platform/forms/check_box.h"
#include "platform/forms/edit.h"
#include "platform/forms/label.h"
#include "platform/forms/list_box.h"
#include "platform/forms/radio_group.h"
#include "platform/forms/save_dialog.h"
#include "platform/forms/wide_text.h"

#include <windows.h>
#include <shlobj.h>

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
    const AnsiString directory = BrowseForDirectory();
    if (directory.IsEmpty()) return;
    Edit1->SetText(IncludeTrailingPathDelimiter(directory));
}

// The dialog is the Unicode one, so its title reads right under any ANSI code
// page; the chosen path is handed on in the ANSI code page like every path.
AnsiString TMainForm::BrowseForDirectory() {
    wchar_t path[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = Handle();
    info.pidlRoot = nullptr;
    info.pszDisplayName = path;
    info.lpszTitle = L"Выбор директории";
    info.ulFlags = 0;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) return AnsiString();
    // A virtual folder has no file-system path: nothing is returned for it.
    const bool hasPath = SHGetPathFromIDListW(chosen, path) != FALSE;
    CoTaskMemFree(chosen);
    return hasPath ? AnsiFromWide(path) : AnsiString();
}

void TMainForm::Button2Click(TObject*) {
    if (SaveDialog1->Execute()) Edit2->SetText(SaveDialog1->FileName());
}

void TMainForm::Button3Click(TObject*) {
    RunWindowOps windowOps(*WaitForm, *Button3, *Button4);
    CreateList(Edit1->Text(), Edit2->Text(), RadioGroup1->ItemIndex(), CheckBox1->Checked(), windowOps);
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
