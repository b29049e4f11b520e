#pragma once
// The progress window shown while a listing runs, with its stop button.
#include "platform/forms/form.h"

class TAnimate;
class TButton;
class TLabel;

class TWaitForm : public TForm {
public:
    TAnimate* Animate1 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr;

    // Published handler, bound by the stored description.
    void Button1Click(TObject* Sender);

protected:
    const char* ClassName() const override { return "TWaitForm"; }
    TNotifyEvent FindPublishedHandler(const std::string& name) override;
    void Loaded() override;
};

extern TWaitForm* WaitForm;
