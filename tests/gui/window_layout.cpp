/*
 * Holds the expected captions and control tables of the program's windows as plain data, with
 * LayoutOf to pick an entry by name. The tables are vectors filled during static initialisation,
 * so a static initialiser in another source file cannot count on them being ready.
 */
#include "window_layout.h"

#include <stdexcept>

const wchar_t kMainCaption[] = L"Tembrel by Qarvo 1.05a";
const wchar_t kProgressCaption[] = L"Подождите...";
const wchar_t kErrorCaption[] = L"Tembrel";
const wchar_t kFolderDialogTitle[] = L"Выбор директории";
const wchar_t kSaveDialogTitle[] = L"Выбор файла для списка";

// Several entries share class and text, such as the two "..." buttons, so only the place tells
// them apart. The form choice's own two buttons have no entry; RadioGroup1 is just the frame
// around them.
const std::vector<ControlLayout> kMainWindowControls = {
    {"Label1", L"Static", 8, 8, 197, 18, L"Построить список директории:"},
    {"Edit1", L"Edit", 216, 8, 217, 20, L""},
    {"Button1", L"Button", 440, 8, 20, 20, L"..."},
    {"Label2", L"Static", 8, 32, 161, 18, L"Укажите выходной файл:"},
    {"Edit2", L"Edit", 216, 32, 217, 20, L""},
    {"Button2", L"Button", 440, 32, 20, 20, L"..."},
    {"RadioGroup1", L"Button", 8, 56, 449, 81, L" Формат файла "},
    {"Label3", L"Static", 8, 144, 396, 18, L"Не включать в список файлы со следующими расширениями:"},
    {"ListBox1", L"ListBox", 8, 168, 449, 105, L""},
    {"Edit3", L"Edit", 8, 280, 401, 20, L""},
    {"Button5", L"Button", 413, 280, 20, 20, L"+"},
    {"Button6", L"Button", 437, 280, 20, 20, L"-"},
    {"CheckBox1", L"Button", 8, 304, 449, 17, L"Создать список только директорий"},
    {"Button4", L"Button", 8, 329, 217, 25, L"Выход"},
    {"Button3", L"Button", 232, 329, 225, 25, L"Создать список"},
};

// Label1 and Button1 are names in the main table too, so a lookup must be given the right table.
const std::vector<ControlLayout> kProgressWindowControls = {
    // The animation takes the clip's own frame size, so only its corner is fixed.
    {"Animate1", L"SysAnimate32", 112, 8, -1, -1, L""},
    {"Label1", L"Static", 56, 64, 202, 18, L"Идёт создание списка файлов..."},
    {"Button1", L"Button", 88, 88, 129, 25, L"Остановить"},
};

// Returns a reference into the table passed in, so that table must outlive its use; a temporary
// vector would leave it dangling.
const ControlLayout& LayoutOf(const std::vector<ControlLayout>& controls, const std::string& name) {
    for (const ControlLayout& control : controls)
        if (name == control.name) return control;
    throw std::logic_error("no control " + name + " in the layout");
}
