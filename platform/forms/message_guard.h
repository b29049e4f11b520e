#pragma once
// No exception may cross a window procedure: the system's code between the
// message loop and the procedure cannot unwind. Message handlers run inside
// GuardMessage, which shows an escaping exception with the application's
// exception display and answers the message with 0.
#include "application.h"
#include "platform/text/exception.h"

#include <windows.h>

#include <exception>

template <class Handler>
LRESULT GuardMessage(Handler&& handler) noexcept {
    try {
        return handler();
    } catch (const Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        // Whatever else was thrown carries no message the user could read.
        Application->ShowException(Exception(""));
    }
    return 0;
}
