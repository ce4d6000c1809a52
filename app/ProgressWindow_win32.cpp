#include "app/ProgressWindow_win32.h"

#include <commctrl.h>

#include <algorithm>

#include "app/StatusAndTextBox.h"
#include "app/WindowClasses_win32.h"
#include "app/WindowTexts.h"
#include "common/ScreenDpi_win32.h"
#include "common/TextForms.h"
#include "common/WideText_win32.h"
#include "skin/mSkinner.h"

namespace {

constexpr int kCancelId = IDCANCEL;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;

// Its own small layout, in twips like the main window's, so that it scales the
// same way.
constexpr int32_t kClientWidthTwips = 5400;
constexpr int32_t kClientHeightTwips = 1680;
constexpr TwipsBox kNameTwips = {180, 180, 5040, 300};
constexpr TwipsBox kBarTwips = {180, 570, 5040, 270};
constexpr TwipsBox kCancelTwips = {3960, 1080, 1260, 420};

void Place(HWND control, const TwipsBox& box, int32_t dpi) {
    const RECT place = PixelRect(box, dpi);
    SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

LRESULT CALLBACK ProgressWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kCancelId && HIWORD(wParam) == BN_CLICKED && self) self->Cancel();
        return 0;
    case WM_CLOSE:
        if (self) self->Cancel();
        return 0;
    case WM_ACTIVATE:
        // Activated (by the mouse, or Alt+Tab), it puts the keyboard on 取消, as
        // a progress dialog does.
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(GetDlgItem(hwnd, kCancelId));
        return 0;
    case WM_SETFOCUS:
        SetFocus(GetDlgItem(hwnd, kCancelId));
        return 0;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
        // The bar and 取消 are skinned on their own, the window itself is not:
        // it has them drawn anew when high contrast or the colours change.
        if (mSkinner::NoteSystemColourChange(msg, wParam)) mSkinner::RepaintInSystemColours(hwnd);
        break;
    case WM_DPICHANGED: {
        // It keeps its owner's DPI (the owner lays it out again when its own
        // changes). Moved by itself to a monitor of another scale, it keeps its
        // client area whole inside the system's new frame.
        RECT client;
        GetClientRect(hwnd, &client);
        const RECT frame =
            WindowRectForClient(client.right, client.bottom, kStyle, kExStyle, LOWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, frame.right - frame.left,
                     frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool ProgressWindow::Open(HWND owner, HINSTANCE instance, int32_t dpi, std::atomic<bool>& stop,
                          const std::u16string& fileName, size_t waiting) {
    dpi_ = dpi;
    fileName_ = fileName;
    waiting_ = waiting;
    position_ = 0;
    // Made over its owner (LayOut places it and sizes it for the DPI).
    window_ = CreateWindowExW(kExStyle, kProgressWindowClass, Wide(kAppTitle), kStyle, 0, 0, 0, 0,
                              owner, nullptr, instance, nullptr);
    if (!window_) return false;
    stop_ = &stop;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    name_ = CreateWindowExW(0, L"STATIC", Wide(Text()),
                            WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 0, 0,
                            0, 0, window_, nullptr, instance, nullptr);
    bar_ = CreateWindowExW(0, kProgressBarClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                           nullptr, instance, nullptr);
    SendMessageW(bar_, PBM_SETRANGE32, 0, kRange);
    cancel_ = CreateWindowExW(
        0, kCommandButtonClass, L"取消", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
        0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCancelId)), instance, nullptr);
    LayOut();
    // Painted like every other progress bar and push button of the program.
    mSkinner::SkinWindow(bar_);
    mSkinner::SkinWindow(cancel_);
    // Shown without taking the activation: the user's typing stays where it was.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
    return true;
}

void ProgressWindow::SetWaiting(size_t waiting) {
    waiting_ = waiting;
    if (name_) SetWindowTextW(name_, Wide(Text()));
}

bool ProgressWindow::SetFraction(uint64_t done, uint64_t total) {
    if (!window_) return false;
    done = std::min(done, total);
    const int position = total == 0 ? 0 : static_cast<int>(done * kRange / total);
    if (position <= position_) return false;
    position_ = position;
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    return true;
}

void ProgressWindow::Cancel() {
    if (!stop_ || stop_->exchange(true)) return;
    EnableWindow(cancel_, FALSE);
    PostMessageW(GetWindow(window_, GW_OWNER), kCancelledMessage, 0, 0);
}

bool ProgressWindow::Holds(HWND hwnd) const {
    return window_ && (hwnd == window_ || IsChild(window_, hwnd));
}

bool ProgressWindow::RouteDialogMessage(MSG& msg) {
    return Holds(msg.hwnd) && IsDialogMessageW(window_, &msg);
}

void ProgressWindow::DpiChanged(int32_t dpi) {
    if (!window_) return;
    dpi_ = dpi;
    LayOut();
}

void ProgressWindow::Close() {
    if (!window_) return;
    DestroyWindow(window_);
    window_ = name_ = bar_ = cancel_ = nullptr;
    stop_ = nullptr;
    // Its controls went with it: nothing shows the font any more.
    font_.Release([] {});
}

void ProgressWindow::LayOut() {
    // Centred over its owner.
    const RECT frame =
        WindowRectForClient(TwipsToPixels(kClientWidthTwips, dpi_),
                            TwipsToPixels(kClientHeightTwips, dpi_), kStyle, kExStyle, dpi_);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT owner;
    GetWindowRect(GetWindow(window_, GW_OWNER), &owner);
    const int x = owner.left + (owner.right - owner.left - width) / 2;
    const int y = owner.top + (owner.bottom - owner.top - height) / 2;
    SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    // The system's message font, as the main window's controls have it.
    font_.Remake(MessageFontForDpi(dpi_), [this](HFONT font) {
        for (HWND control : {name_, cancel_})
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    });
    Place(name_, kNameTwips, dpi_);
    Place(bar_, kBarTwips, dpi_);
    Place(cancel_, kCancelTwips, dpi_);
    InvalidateRect(window_, nullptr, TRUE);
}

std::u16string ProgressWindow::Text() const { return ProgressFileText(fileName_, waiting_); }
