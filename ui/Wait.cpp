/*
 * Binds the progress window's controls and its stored handler by name, and turns a press of its
 * button into a stop request.
 */
#include "Wait.h"

#include "engine/listing.h"
#include "platform/forms/animate.h"
#include "platform/forms/button.h"
#include "platform/forms/label.h"

TWaitForm* WaitForm = nullptr;

TNotifyEvent TWaitForm::FindPublishedHandler(const std::string& name) {
    return FindIn<TWaitForm>(this, {{"Button1Click", &TWaitForm::Button1Click}}, name);
}

void TWaitForm::Loaded() {
    BindComponent(Animate1, "Animate1");
    BindComponent(Label1, "Label1");
    BindComponent(Button1, "Button1");
}

void TWaitForm::Button1Click(TObject*) {
    // Only a flag: nothing is interrupted here.
    StopRequested = true;
    Close();
}
