#pragma once
// The window operations a listing run started from the main window gets: the
// progress window, the create and exit buttons, and the throttled pump.
#include "throttled_pump.h"
#include "engine/window_ops.h"

class TButton;
class TForm;

class RunWindowOps : public WindowOps {
public:
    RunWindowOps(TForm& progress, TButton& create, TButton& exit);

    void ShowProgress() override;
    void SetCommandsEnabled(bool enabled) override;
    void CloseProgress() override;
    void PumpMessages(const AnsiString& directory) override;

private:
    TForm& progress_;
    TButton& create_;
    TButton& exit_;
    ThrottledPump pump_;
};
