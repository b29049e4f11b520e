/*
 * Finds another process's windows by enumeration and reads their class, text and geometry. The
 * enumeration callbacks write into a structure or vector on the caller's stack, passed as LPARAM;
 * this works because EnumWindows and EnumChildWindows return only after their last callback. The
 * lookups for a single window return the first match in enumeration order. Each call reads the
 * state of that moment, so a handle can go stale as soon as the program destroys the window.
 */
#include "window_lookup.h"

#include "tests/support/host_path.h"
#include "wait_until.h"

namespace {

// The strings are borrowed from FindTopWindow's arguments for the length of one enumeration; found
// stays null when nothing matches.
struct TopSearch {
    DWORD pid;
    const std::wstring* caption;
    const std::wstring* className;
    HWND found;
};

BOOL CALLBACK MatchTop(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<TopSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // The process is compared before the text because TextOf sends messages: a stuck window of
    // some other program would otherwise hold up the search.
    if (pid != search.pid) return TRUE;
    if (TextOf(window) != *search.caption) return TRUE;
    // An empty class name matches every class.
    if (!search.className->empty() && ClassOf(window) != *search.className) return TRUE;
    search.found = window;
    // FALSE ends the enumeration, so later matches are not looked at.
    return FALSE;
}

BOOL CALLBACK Collect(HWND window, LPARAM data) {
    reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
    return TRUE;
}

struct ProcessWindows {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOfProcess(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<ProcessWindows*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search.pid) search.found.push_back(window);
    return TRUE;
}

}  // namespace

HWND FindTopWindow(DWORD pid, const std::wstring& caption, const std::wstring& className) {
    TopSearch search{pid, &caption, &className, nullptr};
    EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> TopWindows(DWORD pid) {
    ProcessWindows search{pid, {}};
    EnumWindows(CollectOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// EnumChildWindows descends into nested children by itself, so no recursion is needed here.
std::vector<HWND> DescendantWindows(HWND top) {
    std::vector<HWND> windows;
    EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring TextOf(HWND window) {
    // Through the message, not GetWindowTextW, which reads another
    // process's controls only from its cached caption.
    DWORD_PTR length = 0;
    // A window that does not answer reads as "?", which keeps it distinct from one whose text is
    // empty.
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kPatientMs, &length)) return L"?";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    // The size passed includes room for the terminator, while the returned count leaves it out, so
    // the resize drops it.
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        kPatientMs, &copied);
    text.resize(copied);
    return text;
}

RECT RectIn(HWND top, HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // The RECT is converted as two points, from screen (nullptr) to top's client coordinates. With
    // the client origin at screen 100,200, a corner at 108,208 becomes 8,8.
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

SIZE ClientSize(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

LONG StyleOf(HWND window) { return GetWindowLongW(window, GWL_STYLE); }

bool CentredOnScreen(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    const int left = frame.left, right = GetSystemMetrics(SM_CXSCREEN) - frame.right;
    const int top = frame.top, bottom = GetSystemMetrics(SM_CYSCREEN) - frame.bottom;
    // Compares opposite margins. A window 475 wide on a 1024 screen leaves 549, split as 274 and
    // 275; the difference of -1 still counts as centred.
    return left - right >= -1 && left - right <= 1 && top - bottom >= -1 && top - bottom <= 1;
}

HWND FocusedIn(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

HWND FindControlAt(HWND top, const std::wstring& className, int left, int top_) {
    for (HWND window : DescendantWindows(top)) {
        if (ClassOf(window) != className) continue;
        const RECT rect = RectIn(top, window);
        if (rect.left == left && rect.top == top_) return window;
    }
    return nullptr;
}

// The class is tested first, so text is requested only from controls of that class.
HWND FindControlByText(HWND top, const std::wstring& className, const std::wstring& text) {
    for (HWND window : DescendantWindows(top))
        if (ClassOf(window) == className && TextOf(window) == text) return window;
    return nullptr;
}

std::string Describe(HWND top, HWND window) {
    // Lets a failed lookup's null result be passed straight in.
    if (!window) return "(no window)";
    const RECT r = RectIn(top, window);
    return AnsiFromWide(ClassOf(window)).str() + " \"" + AnsiFromWide(TextOf(window)).str() + "\" at " +
           std::to_string(r.left) + "," + std::to_string(r.top) + " size " + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top);
}
