// The progress window on its own, over an owner of the test's: how 取消, its
// close box and Esc (which the runner hands it) ask the stop once, and a bar that
// never goes back.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "app/ProgressWindow_win32.h"
#include "app/WindowClasses_win32.h"
#include "windows/support/MessagePump.h"

namespace {

using message_pump::Pump;

int g_cancelledTold = 0;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == ProgressWindow::kCancelledMessage) ++g_cancelledTold;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ProgressWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        RegisterWindowClasses(instance, {DefWindowProcW, ProgressWindow::WindowProc});
        WNDCLASSW owner{};
        owner.lpfnWndProc = OwnerProc;
        owner.hInstance = instance;
        owner.lpszClassName = L"ProgressTestOwner";
        RegisterClassW(&owner);
    }
    void SetUp() override {
        owner_ = CreateWindowExW(0, L"ProgressTestOwner", L"", WS_OVERLAPPEDWINDOW, 100, 100, 500,
                                 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(owner_, nullptr);
        Reopen();
    }
    void TearDown() override {
        progress_.Close();
        DestroyWindow(owner_);
        Pump();
    }
    // A new window for new work, its stop not asked.
    void Reopen() {
        progress_.Close();
        stop_ = false;
        ASSERT_TRUE(progress_.Open(owner_, GetModuleHandleW(nullptr), 96, stop_, u"big.txt", 0));
        Pump();
        g_cancelledTold = 0;
    }
    HWND Window() const { return FindWindowW(kProgressWindowClass, nullptr); }
    HWND CancelButton() const { return GetDlgItem(Window(), IDCANCEL); }

    HWND owner_ = nullptr;
    std::atomic<bool> stop_{false};
    ProgressWindow progress_;
};

struct CancelWay {
    const char* name;
    std::function<void(ProgressWindow&, HWND window)> ask;
};

TEST_F(ProgressWindowTest, EachWayOfCancellingAsksTheStopOnceAndGreysCancel) {
    const CancelWay ways[] = {
        {"取消",
         [](ProgressWindow&, HWND w) { SendMessageW(GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0); }},
        {"close box", [](ProgressWindow&, HWND w) { SendMessageW(w, WM_CLOSE, 0, 0); }},
        {"Esc, through the runner", [](ProgressWindow& p, HWND) { p.Cancel(); }},
    };
    for (const CancelWay& way : ways) {
        SCOPED_TRACE(way.name);
        Reopen();
        ASSERT_TRUE(IsWindowEnabled(CancelButton()));
        way.ask(progress_, Window());
        Pump();
        EXPECT_TRUE(stop_.load());
        EXPECT_FALSE(IsWindowEnabled(CancelButton())) << "the stop was heard: 取消 is greyed";
        EXPECT_EQ(g_cancelledTold, 1);
        EXPECT_TRUE(IsWindowVisible(Window())) << "it goes only when the work has ended";
        // Asked again, by any way: the owner is not told twice.
        progress_.Cancel();
        SendMessageW(Window(), WM_CLOSE, 0, 0);
        Pump();
        EXPECT_EQ(g_cancelledTold, 1);
    }
}

TEST_F(ProgressWindowTest, AStopAskedElsewhereIsNotTakenForACancel) {
    // Closing the main window stops the work itself: no question about the
    // files that wait follows, and 取消 stays as it was.
    stop_ = true;
    progress_.Cancel();
    SendMessageW(CancelButton(), BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(g_cancelledTold, 0);
    EXPECT_TRUE(IsWindowEnabled(CancelButton()));
}

TEST_F(ProgressWindowTest, TheBarNeverGoesBack) {
    constexpr int kFull = ProgressWindow::kRange;
    constexpr int kHalf = kFull / 2;
    const struct {
        uint64_t done, total;
        bool moved;
        int position;
    } steps[] = {
        {0, 100, false, 0},      {50, 100, true, kHalf},
        {40, 100, false, kHalf},                           // the file grew while it was read
        {50, 200, false, kHalf}, {300, 200, true, kFull},  // more than the total: full
        {7, 0, false, kFull},
    };
    HWND bar = FindWindowExW(Window(), nullptr, kProgressBarClass, nullptr);
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.done) + " of " + std::to_string(step.total));
        EXPECT_EQ(progress_.SetFraction(step.done, step.total), step.moved);
        EXPECT_EQ(progress_.Position(), step.position);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), step.position);
    }
}

}  // namespace
