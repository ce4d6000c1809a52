#pragma once
// The small window that shows a long file's progress over the main window: the
// file's name (and how many files wait after it), a bar, and 取消. It is shown
// without taking the activation, at its owner's DPI, and follows that DPI.
//
// 取消, Esc and its close box raise the stop flag it was opened with; the first
// time, 取消 is greyed (the person sees the stop was heard while the work
// finishes its chunk) and the owner is told by kCancelledMessage. The window
// itself goes only when Close is called.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "common/DpiLayout_win32.h"

class ProgressWindow {
public:
    // The skin paints a progress bar as position / 30000 of its width.
    static constexpr int kRange = 30000;
    // Posted to the owner when the stop was asked for here.
    static constexpr UINT kCancelledMessage = WM_APP + 3;

    ProgressWindow() = default;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // The window class's procedure, for the window classes' registration.
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Shows the window centred over `owner` at `dpi`, its bar empty. False when
    // the system made no window; then everything else does nothing.
    bool Open(HWND owner, HINSTANCE instance, int32_t dpi, std::atomic<bool>& stop,
              const std::u16string& fileName, size_t waiting);
    bool IsOpen() const { return window_ != nullptr; }
    // The number of files that wait after this one, shown after its name.
    void SetWaiting(size_t waiting);
    // The part done; the bar never goes back (a file that grows while it is read
    // moves its end away). True when the bar moved.
    bool SetFraction(uint64_t done, uint64_t total);
    // The bar's position, 0 to kRange.
    int Position() const { return position_; }
    // What 取消 does, for Esc in the owner too.
    void Cancel();
    // The window or one of its controls; for the owner's message loop.
    bool Holds(HWND hwnd) const;
    // The window's keyboard (Tab, Enter and Space on 取消); true when msg was used.
    bool RouteDialogMessage(MSG& msg);
    // The owner's DPI changed: laid out and its font made again at the new one.
    void DpiChanged(int32_t dpi);
    void Close();

private:
    void LayOut();
    std::u16string Text() const;

    HWND window_ = nullptr;
    HWND name_ = nullptr;
    HWND bar_ = nullptr;
    HWND cancel_ = nullptr;
    int32_t dpi_ = 96;
    DpiFont font_;
    std::atomic<bool>* stop_ = nullptr;
    std::u16string fileName_;
    size_t waiting_ = 0;
    int position_ = 0;
};
