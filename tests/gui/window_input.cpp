/*
 * Drives another process's controls with two kinds of message. Sent ones go through Send, which
 * blocks until the window answers and throws if it does not. Posted ones are only queued, so the
 * caller must wait for their effect by other means.
 */
#include "window_input.h"

#include "tests/support/host_path.h"
#include "wait_until.h"

#include <stdexcept>

namespace {

LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs = kPatientMs) {
    DWORD_PTR result = 0;
    // Zero means a time-out or a failed send, such as to a destroyed window; both end in the
    // exception.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result))
        throw std::runtime_error("message " + std::to_string(message) + " not answered in time");
    return static_cast<LRESULT>(result);
}

}  // namespace

void SetText(HWND control, const std::wstring& text) {
    Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void PostClick(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void ClickAndWait(HWND button, DWORD timeoutMs) { Send(button, BM_CLICK, 0, 0, timeoutMs); }

bool IsChecked(HWND button) { return Send(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::vector<std::wstring> ListItems(HWND listBox) {
    std::vector<std::wstring> items;
    const LRESULT count = Send(listBox, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = Send(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // LB_GETTEXT also writes a terminator, so the buffer has one character more; the resize
        // below cuts it off, and an error (negative count) becomes an empty line.
        std::wstring item(static_cast<size_t>(length) + 1, L'\0');
        const LRESULT copied = Send(listBox, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        item.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
        items.push_back(item);
    }
    return items;
}

int SelectedItem(HWND listBox) { return static_cast<int>(Send(listBox, LB_GETCURSEL, 0, 0)); }

void SelectItem(HWND listBox, int index) { Send(listBox, LB_SETCURSEL, static_cast<WPARAM>(index), 0); }

void PostKey(HWND focused, WPARAM virtualKey) {
    // The scan code sits from bit 16 and the repeat count of 1 in the low bits. Enter (scan code
    // 0x1C) gives 0x001C0001; its release adds bits 30 and 31, "was down" and "going up", for
    // 0xC01C0001.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(focused, WM_KEYDOWN, virtualKey, scan | 1);
    PostMessageW(focused, WM_KEYUP, virtualKey, scan | 1 | (LPARAM{3} << 30));
}

void PostCommand(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// WM_NULL does nothing itself; its answer only shows that the thread is handling messages again.
void WaitForMessageLoop(HWND window) { Send(window, WM_NULL, 0, 0, 120000); }

void PostClose(HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }
