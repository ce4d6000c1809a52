#pragma once
// The real main window for the end-to-end tests, started in this process: one
// window serves a whole test program, and every test starts from empty boxes
// with the focus in the data box.

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/Zelvora_win32.h"
#include "windows/app/TestFiles.h"
#include "windows/support/MessagePump.h"

namespace zelvora_test {

// ---- Keys as a person's keyboard gives them (SendInput) ----

inline void SendKey(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// A key pressed and let go while the held keys (Ctrl, Shift) are down.
inline void PressKey(WORD vk, std::initializer_list<WORD> held = {}) {
    for (WORD h : held) SendKey(h, false);
    SendKey(vk, false);
    SendKey(vk, true);
    for (WORD h : held) SendKey(h, true);
}

constexpr int32_t kBeforePanelDate = 41018;  // 19 April 2012
constexpr int32_t kPanelDate = 41019;        // 20 April 2012

inline std::wstring Text(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

using message_pump::Pump;

// The body of the program's message loop (RunMessageLoop), run until done()
// holds or the time is up; true when it held. The window may go meanwhile.
// Unlike message_pump::PumpUntil, each message is offered to the window's
// TranslateDialogMessage first, as in the program, so that keys typed meanwhile
// (Tab, Enter, Esc, Ctrl+A) do what they do there.
inline bool RunLoopUntil(Zelvora* window, const std::function<bool()>& done,
                         DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (window && window->Handle() && window->TranslateDialogMessage(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done && done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// What the shell hands a window when files are dropped on it: a DROPFILES
// header, then the wide names one after the other, the last followed by a
// second NUL. The window takes it over and frees it with DragFinish.
inline HDROP MakeDrop(const std::vector<std::filesystem::path>& files) {
    std::wstring names;
    for (const std::filesystem::path& file : files) names += file.wstring() + L'\0';
    names += L'\0';
    const size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

// One window serves the whole suite: closing a top-level window costs Wine
// seconds without a window manager. Each test starts from empty boxes and the
// focus in the data box; the tests that need another start date open their own.
class ZelvoraWindowTest : public testing::Test {
protected:
    static std::unique_ptr<Zelvora> Open(int32_t dateSerial) {
        Zelvora::StartOptions options;
        options.dateSerial = dateSerial;
        options.quitOnClose = false;
        std::unique_ptr<Zelvora> opened = Zelvora::Start(GetModuleHandleW(nullptr), options);
        Pump();
        return opened;
    }
    static void SetUpTestSuite() { shared_ = Open(kBeforePanelDate); }
    static void TearDownTestSuite() { shared_.reset(); }

    void SetUp() override {
        ASSERT_NE(shared_, nullptr);
        window = shared_.get();
        Type(ControlId::Text1, L"");
        Type(ControlId::txtPassword, L"");
        SetFocus(Control(ControlId::Text1));
        Pump();
    }

    HWND Control(ControlId id) const { return window->Control(id); }

    // The last message of a command answered and closed, and the commands back:
    // nothing more is written after this.
    bool WorkOver() const {
        return FindWindowW(L"#32770", nullptr) == nullptr &&
               IsWindowEnabled(Control(ControlId::cmdEncrypt));
    }

    void Type(ControlId id, const std::wstring& text) { SetWindowTextW(Control(id), text.c_str()); }
    // A click through the button's own procedure: it sees the mouse go down
    // and up on itself and tells the window, as for a real click.
    void Click(ControlId id) {
        SendMessageW(Control(id), BM_CLICK, 0, 0);
        Pump();
    }
    // Tab (or Shift+Tab) as the message loop hands it to the dialog navigation.
    void PressTab(bool shift = false) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG msg{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        window->TranslateDialogMessage(msg);
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        Pump();
    }

    static inline std::unique_ptr<Zelvora> shared_;
    Zelvora* window = nullptr;
};

}  // namespace zelvora_test
