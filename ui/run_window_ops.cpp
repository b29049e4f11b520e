/*
 * Passes a listing run's window requests on to the form and buttons it holds by reference, which
 * must outlive it.
 */
#include "run_window_ops.h"

#include "platform/forms/application.h"
#include "platform/forms/button.h"
#include "platform/forms/form.h"

RunWindowOps::RunWindowOps(TForm& progress, TButton& create, TButton& exit)
    : progress_(progress), create_(create), exit_(exit), pump_([] { Application->ProcessMessages(); }) {}

void RunWindowOps::ShowProgress() { progress_.Show(); }

void RunWindowOps::SetCommandsEnabled(bool enabled) {
    create_.SetEnabled(enabled);
    exit_.SetEnabled(enabled);
}

void RunWindowOps::CloseProgress() { progress_.Close(); }

// A call within the pump's interval of its last poll does nothing.
void RunWindowOps::PumpMessages(const AnsiString&) { pump_.Pump(); }
