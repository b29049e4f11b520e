/*
 * Turns a class name into a new component by searching a fixed table that pairs names with maker
 * functions.
 */
#include "component_classes.h"

#include "animate.h"
#include "button.h"
#include "check_box.h"
#include "edit.h"
#include "label.h"
#include "list_box.h"
#include "radio_group.h"
#include "save_dialog.h"

namespace {

// Gives every class a maker of the same signature, so that one table can point to them all.
template <class Component>
std::unique_ptr<TComponent> Make() {
    return std::make_unique<Component>();
}

struct ComponentClass {
    const char* name;
    std::unique_ptr<TComponent> (*make)();
};

constexpr ComponentClass kClasses[] = {
    {"TLabel", Make<TLabel>},         {"TEdit", Make<TEdit>},           {"TButton", Make<TButton>},
    {"TRadioGroup", Make<TRadioGroup>}, {"TListBox", Make<TListBox>},   {"TCheckBox", Make<TCheckBox>},
    {"TSaveDialog", Make<TSaveDialog>}, {"TAnimate", Make<TAnimate>},
};

}  // namespace

// The match is exact, case included: "tlabel" gives null, which TForm::Load reports as a class not
// found.
std::unique_ptr<TComponent> CreateComponentOfClass(const std::string& className) {
    for (const ComponentClass& entry : kClasses) {
        if (className == entry.name) return entry.make();
    }
    return nullptr;
}
