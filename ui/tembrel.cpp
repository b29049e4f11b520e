// The program's entry: the application object, its two windows and the
// message loop. An error that escapes start-up or the loop is shown in the
// application's error box before the program ends.
#include "main_window.h"
#include "Wait.h"
#include "platform/text/exception.h"
#include "platform/forms/application.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        Application->Initialize();
        Application->Title = "Tembrel";
        Application->CreateForm(MainForm);
        Application->CreateForm(WaitForm);
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    return 0;
}
