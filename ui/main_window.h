#pragma once
// The main window: the directory and the output file, the form of the
// listing, the exclusion masks, and the commands.
#include "platform/forms/form.h"

#include <string>

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TListBox;
class TRadioGroup;
class TSaveDialog;

class TMainForm : public TForm {
public:
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* Button1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit2 = nullptr;
    TButton* Button2 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    TLabel* Label3 = nullptr;
    TListBox* ListBox1 = nullptr;
    TEdit* Edit3 = nullptr;
    TButton* Button5 = nullptr;
    TButton* Button6 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TButton* Button4 = nullptr;
    TButton* Button3 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;

    // Published handlers, bound by the stored description.
    void FormShow(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Button6Click(TObject* Sender);

    // The folder the user picks in the shell's folder dialog, or empty text.
    std::wstring BrowseForDirectory();

protected:
    const char* ClassName() const override { return "TMainForm"; }
    TNotifyEvent FindPublishedHandler(const std::string& name) override;
    void Loaded() override;
};

extern TMainForm* MainForm;
