#include "form.h"

#include "application.h"
#include "component_classes.h"
#include "form_description.h"
#include "form_resource.h"
#include "property_reader.h"
#include "platform/text/wide_text.h"
#include "win_control.h"

#include <algorithm>

namespace {

// Each component's window identifier is this plus its position among the
// description's components.
constexpr int kFirstControlId = 100;

// Every property of object, read by target; one it does not know is an error.
void ReadProperties(TComponent& target, const FormObject& object, const std::string& where,
                    const HandlerLookup& handlers) {
    for (const FormProperty& property : object.properties) {
        PropertyReader reader(property, where, handlers);
        if (!target.ReadProperty(reader)) reader.Fail("no such property of " + object.className);
    }
}

}  // namespace

TForm::~TForm() {
    // What the window is sent while it goes must not reach a form whose
    // components are gone: it is let go of first, then destroyed.
    const HWND window = LetGo();
    DestroyComponents();
    if (window != nullptr) DestroyWindow(window);
    if (font_ != nullptr) DeleteObject(font_);
}

bool TForm::ReadProperty(const PropertyReader& reader) {
    if (reader.Is("Caption")) caption_ = reader.Text();
    else if (reader.Is("ClientWidth")) clientWidth_ = reader.Integer();
    else if (reader.Is("ClientHeight")) clientHeight_ = reader.Integer();
    else if (reader.Is("Position")) centred_ = reader.OneOf({"poDesigned", "poScreenCenter"}) == 1;
    else if (reader.Is("BorderStyle")) reader.OneOf({"bsSingle"});  // the only border the program uses
    else if (reader.Is("BorderIcons")) {
        const std::vector<std::string> icons = reader.SetOf({"biSystemMenu", "biMinimize", "biMaximize"});
        const auto has = [&](const char* icon) { return std::find(icons.begin(), icons.end(), icon) != icons.end(); };
        systemMenu_ = has("biSystemMenu");
        minimizeBox_ = has("biMinimize");
        maximizeBox_ = has("biMaximize");
    }
    else if (reader.Is("Color")) reader.OneOf({"clBtnFace"});  // the window class's background
    else if (reader.Is("Font.Charset")) reader.OneOf({"DEFAULT_CHARSET"});
    else if (reader.Is("Font.Color")) reader.OneOf({"clWindowText"});
    else if (reader.Is("Font.Height")) fontHeight_ = reader.Integer();
    else if (reader.Is("Font.Name")) fontName_ = reader.Text();
    else if (reader.Is("Font.Style")) {
        for (const std::string& style : reader.SetOf({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})) {
            if (style == "fsBold") fontWeight_ = FW_BOLD;
            if (style == "fsItalic") fontItalic_ = true;
            if (style == "fsUnderline") fontUnderline_ = true;
            if (style == "fsStrikeOut") fontStrikeOut_ = true;
        }
    }
    // Sizes are pixels whatever the screen's resolution; nothing is scaled.
    else if (reader.Is("Scaled")) {
        if (reader.Boolean()) reader.Fail("scaling is not supported");
    }
    else if (reader.Is("OnShow")) onShow_ = reader.Event();
    else return TComponent::ReadProperty(reader);
    return true;
}

TNotifyEvent TForm::FindPublishedHandler(const std::string&) { return TNotifyEvent(); }

void TForm::Loaded() {}

void TForm::Load() {
    const std::string where = ClassName();
    FormObject description;
    try {
        description = ParseFormDescription(FormResourceText(where));
    } catch (const FormDescriptionError& error) {
        throw Exception(where + " description, " + error.what());
    }
    if (description.className != where) {
        throw Exception(where + " description describes " + description.className);
    }
    SetName(description.name);
    const HandlerLookup handlers = [this](const std::string& name) { return FindPublishedHandler(name); };
    ReadProperties(*this, description, where, handlers);
    for (const FormObject& child : description.children) {
        std::unique_ptr<TComponent> component = CreateComponentOfClass(child.className);
        if (!component) {
            throw Exception(where + " description, line " + std::to_string(child.line) + ": Class " +
                            child.className + " not found");
        }
        if (!child.children.empty()) {
            throw Exception(where + " description, line " + std::to_string(child.line) + ": " + child.name +
                            " cannot hold components");
        }
        component->SetName(child.name);
        ReadProperties(*component, child, where, handlers);
        Adopt(std::move(component));
    }
    CreateWindowAndControls();
    Loaded();
}

DWORD TForm::WindowStyle() const {
    // A single, fixed border: a caption and no sizing frame.
    DWORD style = WS_CAPTION;
    if (systemMenu_) style |= WS_SYSMENU;
    if (minimizeBox_) style |= WS_MINIMIZEBOX;
    if (maximizeBox_) style |= WS_MAXIMIZEBOX;
    return style;
}

void TForm::CreateWindowAndControls() {
    const std::wstring className = WideFromAnsi(ClassName());
    if (!RegisterWindowClass(className, LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)),  // IDC_ARROW
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)))
        throw Exception(std::string("Cannot register window class ") + ClassName());
    const DWORD style = WindowStyle();
    RECT frame = {0, 0, clientWidth_, clientHeight_};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    // The main form belongs to the application's window, which has the
    // taskbar button; the forms after it belong to the main form, so they
    // stay above it. None has a taskbar button of its own.
    TForm* mainForm = Application->MainForm();
    HWND owner = mainForm != nullptr && mainForm != this ? mainForm->Handle() : Application->Handle();
    if (!CreateProgramWindow(className, caption_, style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                             frame.bottom - frame.top, owner))
        throw Exception(std::string("Error creating window ") + ClassName());

    font_ = CreateFontW(fontHeight_, 0, 0, 0, fontWeight_, fontItalic_, fontUnderline_, fontStrikeOut_,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, fontName_.c_str());
    for (int i = 0; i < ComponentCount(); ++i) {
        if (auto* control = dynamic_cast<TWinControl*>(Components(i))) {
            control->CreateHandle(Handle(), font_, kFirstControlId + i);
            controls_.push_back(control);
        }
    }
    ArrangeTabOrder();
}

// Dialog navigation follows the windows' z-order, so the controls are stacked
// by tab order; those without one come last, in description order.
void TForm::ArrangeTabOrder() {
    std::stable_sort(controls_.begin(), controls_.end(), [](const TWinControl* a, const TWinControl* b) {
        const unsigned ta = static_cast<unsigned>(a->TabOrder());  // -1 sorts last
        const unsigned tb = static_cast<unsigned>(b->TabOrder());
        return ta < tb;
    });
    HWND previous = HWND_TOP;
    for (TWinControl* control : controls_) {
        SetWindowPos(control->Handle(), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control->Handle();
    }
}

void TForm::FocusFirstControl() {
    for (TWinControl* control : controls_) {
        if (control->TabOrder() < 0 || !IsWindowEnabled(control->Handle())) continue;
        HWND target = control->FocusTarget();
        if (target != nullptr) {
            SetFocus(target);
            return;
        }
    }
}

void TForm::Show() {
    if (centred_ && !positioned_) {
        RECT frame;
        GetWindowRect(Handle(), &frame);
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        SetWindowPos(Handle(), nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    positioned_ = true;
    if (!IsWindowVisible(Handle()) && onShow_) onShow_(this);
    ShowWindow(Handle(), SW_SHOW);
}

void TForm::Hide() { ShowWindow(Handle(), SW_HIDE); }

void TForm::Close() {
    if (this == Application->MainForm()) {
        Application->Terminate();
    } else {
        Hide();
    }
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_CLOSE:
            Close();
            return 0;
        case WM_ACTIVATE:
            if (HIWORD(wParam) == 0) OnActivate(LOWORD(wParam));  // not while minimised
            return 0;
        case WM_SYSCOMMAND:
            // The main form's minimise box minimises the program, as the
            // taskbar button does.
            if ((wParam & 0xFFF0) == SC_MINIMIZE && this == Application->MainForm()) {
                Application->Minimize();
                return 0;
            }
            return DefWindowProcW(Handle(), message, wParam, lParam);
        default:
            return DefWindowProcW(Handle(), message, wParam, lParam);
    }
}

void TForm::OnCommand(int code, HWND control) {
    for (TWinControl* candidate : controls_) {
        if (candidate->Handle() == control) {
            candidate->Notify(code);
            return;
        }
    }
}

// The focus leaves with the window and comes back to the same control; the
// first time, or when that control cannot take it, to the first tab stop.
void TForm::OnActivate(int state) {
    if (state == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(Handle(), focus)) savedFocus_ = focus;
        return;
    }
    if (savedFocus_ != nullptr && IsChild(Handle(), savedFocus_) && IsWindowEnabled(savedFocus_) &&
        IsWindowVisible(savedFocus_)) {
        SetFocus(savedFocus_);
    } else {
        FocusFirstControl();
    }
}
