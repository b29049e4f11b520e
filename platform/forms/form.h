#pragma once
// TForm: a top-level window built from its stored description. A form class
// (TMainForm) names its description after itself, publishes its handlers by
// name for the description's events to bind to, and picks up its components
// by name once they are made.
#include "component.h"
#include "program_window.h"
#include "platform/text/exception.h"

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

struct FormObject;
class TWinControl;

class TForm : public TComponent, public ProgramWindow {
public:
    TForm() = default;
    ~TForm() override;

    // Shows the window and brings it to the front without waiting for it.
    // The first time, a centred form is put in the middle of the screen;
    // later it appears where the user left it.
    void Show();
    // Closing the main form ends the program; any other form only hides.
    void Close();
    void Hide();

    bool ReadProperty(const PropertyReader& reader) override;

    // Reads the description stored under the class name and makes the
    // window, hidden, with its controls. Called once, by the application.
    void Load();

protected:
    // The class name, which is also the name of the stored description.
    virtual const char* ClassName() const = 0;
    // The published handler of this name, or an empty event.
    virtual TNotifyEvent FindPublishedHandler(const std::string& name);
    // Called once every component exists.
    virtual void Loaded();

    template <class Form>
    struct Published {
        const char* name;
        void (Form::*handler)(TObject* sender);
    };
    template <class Form>
    static TNotifyEvent FindIn(Form* form, std::initializer_list<Published<Form>> table, const std::string& name) {
        for (const Published<Form>& entry : table) {
            if (name == entry.name) {
                auto handler = entry.handler;
                return [form, handler](TObject* sender) { (form->*handler)(sender); };
            }
        }
        return TNotifyEvent();
    }
    // Points field at the component of this name, which must be of its class.
    template <class Component>
    void BindComponent(Component*& field, const char* name) {
        field = dynamic_cast<Component*>(FindComponent(name));
        if (field == nullptr) throw Exception(std::string(ClassName()) + ": no component " + name + " of the expected class");
    }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnCommand(int code, HWND control);
    void OnActivate(int state);

    void ReadComponents(const FormObject& description);
    void CreateWindowAndControls();
    void ArrangeTabOrder();
    void FocusFirstControl();
    DWORD WindowStyle() const;

    HFONT font_ = nullptr;
    std::vector<TWinControl*> controls_;  // owned as components; in tab order once made
    HWND savedFocus_ = nullptr;
    bool positioned_ = false;

    std::wstring caption_;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool centred_ = false;
    bool systemMenu_ = false, minimizeBox_ = false, maximizeBox_ = false;
    std::wstring fontName_;
    int fontHeight_ = 0;
    int fontWeight_ = FW_NORMAL;
    bool fontItalic_ = false, fontUnderline_ = false, fontStrikeOut_ = false;
    TNotifyEvent onShow_;
};
