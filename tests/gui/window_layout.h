#pragma once
// How the program's two windows are laid out, as a person sees them: each
// control's class, place, size and text. The tests find controls by class
// and place, never by their window IDs.
#include <string>
#include <vector>

struct ControlLayout {
    const char* name;
    const wchar_t* className;
    int left, top, width, height;
    const wchar_t* text;
};

extern const wchar_t kMainCaption[];
extern const wchar_t kProgressCaption[];
extern const wchar_t kErrorCaption[];
extern const wchar_t kFolderDialogTitle[];
extern const wchar_t kSaveDialogTitle[];

extern const std::vector<ControlLayout> kMainWindowControls;
extern const std::vector<ControlLayout> kProgressWindowControls;

// The entry of the table with this name; throws when there is none.
const ControlLayout& LayoutOf(const std::vector<ControlLayout>& controls, const std::string& name);
