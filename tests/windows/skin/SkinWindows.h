#pragma once
// Real windows for the skin's tests. Wine has no classes named as the forms runtime
// and the old controls named theirs ("ThunderRT6CommandButton", "ApexGridX",
// "ProgressBar20WndClass", ...), so the tests register them as superclasses of the
// nearest system class: the skin sees the name it classifies, the window behaves
// and draws like the real thing.

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "windows/support/MessagePump.h"

namespace skin_test {

// Registers `name` as a copy of the system class `base` (same procedure, styles,
// extra bytes) for this module; registering the same name again is harmless.
inline bool RegisterSuperclass(const wchar_t* base, const wchar_t* name) {
    static bool commonControls = [] {
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX),
                                 ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)commonControls;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return true;
    if (!GetClassInfoExW(nullptr, base, &wc)) return false;
    wc.cbSize = sizeof wc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

// A plain top-level window class of our own, with the default procedure, for forms
// under any of the form names ("ThunderRT6FormDC", "Form", ...).
inline bool RegisterFormClass(const wchar_t* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return true;
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

using message_pump::Pump;
using message_pump::PumpUntil;

// Destroys a window at the end of a scope, unless it is gone already.
class WindowGuard {
public:
    explicit WindowGuard(HWND window = nullptr) : window_(window) {}
    ~WindowGuard() {
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
    }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;
    HWND get() const { return window_; }
    operator HWND() const { return window_; }

private:
    HWND window_;
};

}  // namespace skin_test
