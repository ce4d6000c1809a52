#include "app/FileWork_win32.h"

#include <thread>
#include <utility>

#include "app/StatusAndTextBox.h"
#include "app/WindowTexts.h"
#include "common/WideText_win32.h"

namespace {

// The timer that looks at the work's progress, and when the progress window
// comes (short files never flash it).
constexpr UINT_PTR kWorkTimer = 0x5A31;
constexpr UINT kWorkTimerMs = 50;
constexpr DWORD kProgressDelayMs = 333;

// Posted by the worker when the work has returned: wakes the loop that waits
// for it, and takes down a question the end of the work has answered.
constexpr UINT kWorkEndedMessage = WM_APP + 2;
// What the stop question returns when the work ended while it was open.
constexpr int kQuestionOutlived = 0x5A0E;

// A window of ours or one of its children.
bool Within(HWND window, HWND hwnd) { return window && (hwnd == window || IsChild(window, hwnd)); }

// Our open message box, found among the thread's windows by its owner.
BOOL CALLBACK EndOwnedQuestion(HWND hwnd, LPARAM owner) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (wcscmp(name, L"#32770") != 0 || GetWindow(hwnd, GW_OWNER) != reinterpret_cast<HWND>(owner))
        return TRUE;
    EndDialog(hwnd, kQuestionOutlived);
    return FALSE;
}

}  // namespace

void FileWorkRunner::Attach(HWND window, HINSTANCE instance, int32_t dpi,
                            TaskbarListFactory taskbarList) {
    window_ = window;
    instance_ = instance;
    dpi_ = dpi;
    taskbar_.Attach(window, std::move(taskbarList));
}

void FileWorkRunner::Run(const std::u16string& fileName, const std::function<void()>& work,
                         FileWorkLink& link) {
    work_ = &link;
    // Asked to close meanwhile: whatever still comes stops at once.
    if (closing_) link.stop = true;
    workName_ = fileName;
    // Work that has nothing to find out first is under way from the start.
    workBegun_ = link.begun.load() ? GetTickCount() | 1 : 0;
    HWND focus = GetFocus();
    owner_.EnableCommands(false);

    // The worker has the cipher to itself until it ends; it tells the end by a
    // message, which wakes this loop.
    std::atomic<bool> finished{false};
    workFinished_ = &finished;
    HWND wake = window_;
    std::thread worker([&work, &finished, wake] {
        work();
        finished.store(true);
        PostMessageW(wake, kWorkEndedMessage, 0, 0);
    });
    SetTimer(window_, kWorkTimer, kWorkTimerMs, nullptr);
    bool quit = false;
    WPARAM quitCode = 0;
    while (!finished.load()) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The program is to end: stop the work, and end once it has.
            quit = true;
            quitCode = msg.wParam;
            link.stop = true;
            continue;
        }
        if (got < 0) continue;
        // Esc cancels the work, from the main window or the progress window, as
        // in any progress dialog of the system.
        // (WM_SYSKEYDOWN: what an active window gets when nothing in it has the keyboard.)
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
            msg.wParam == VK_ESCAPE && (Within(window_, msg.hwnd) || progress_.Holds(msg.hwnd))) {
            AskStop(link);
            continue;
        }
        if (progress_.RouteDialogMessage(msg)) continue;
        if (owner_.RouteDialogMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    worker.join();
    workFinished_ = nullptr;

    KillTimer(window_, kWorkTimer);
    if (progress_.IsOpen()) {
        OnTimer();  // the last position: full for work that ran to its end
        progress_.Close();
    }
    taskbar_.WorkEnded(link.failed.load());
    work_ = nullptr;
    owner_.EnableCommands(true);
    if (focus && IsWindow(focus) && IsWindowEnabled(focus)) SetFocus(focus);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void FileWorkRunner::Hold(const std::vector<std::u16string>& files) {
    arrivals_.insert(arrivals_.end(), files.begin(), files.end());
    progress_.SetWaiting(arrivals_.size());
}

std::vector<std::u16string> FileWorkRunner::TakeArrivals() {
    if (Busy() || closing_) return {};
    return std::exchange(arrivals_, {});
}

bool FileWorkRunner::AskClose() {
    if (!work_) {
        // A command waiting in a file dialog (it has no owner, so the window can
        // still be closed): the window goes once that command has returned.
        if (!commandRunning_) return true;
        closing_ = true;
        return false;
    }
    // Asked once: the answer stands until the work has ended.
    if (closing_) return false;
    // The question is only about stopping the work. Should the work end while it
    // is open, or before it could be asked, it goes, and the window does what it
    // was asked to do: close (what a batch has not begun, it does not begin).
    // Work on no file (a text's key derivation) is over within a second and
    // writes nothing: the window goes once it has ended, unasked, unless files
    // wait that would then not be handled.
    const bool worthAsking = !workName_.empty() || !arrivals_.empty();
    if (worthAsking && (!workFinished_ || !workFinished_->load())) {
        const std::u16string question = StopAndCloseQuestion(arrivals_.size());
        closeQuestionOpen_ = true;
        taskbar_.MessageBoxOpened();
        const int answer = MessageBoxW(window_, Wide(question), Wide(kAppTitle),
                                       MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        taskbar_.MessageBoxClosed();
        closeQuestionOpen_ = false;
        if (answer != IDYES && answer != kQuestionOutlived) return false;
    }
    closing_ = true;
    if (work_) work_->stop = true;
    return false;
}

bool FileWorkRunner::CloseDue() {
    if (!closing_ || Busy()) return false;
    closing_ = false;
    return true;
}

bool FileWorkRunner::HandleMessage(UINT msg, WPARAM wParam) {
    // A registered message: no case label can name it.
    if (taskbar_.OnShellMessage(msg)) return true;
    switch (msg) {
    case WM_TIMER:
        if (wParam != kWorkTimer) return false;
        OnTimer();
        return true;
    case kWorkEndedMessage:
        if (closeQuestionOpen_)
            EnumThreadWindows(GetCurrentThreadId(), EndOwnedQuestion,
                              reinterpret_cast<LPARAM>(window_));
        return true;
    case ProgressWindow::kCancelledMessage:
        OnCancelAsked();
        return true;
    }
    return false;
}

void FileWorkRunner::DpiChanged(int32_t dpi) {
    dpi_ = dpi;
    progress_.DpiChanged(dpi);
}

void FileWorkRunner::OnTimer() {
    if (!work_) return;
    if (!progress_.IsOpen()) {
        // Counted from when the work said it has begun: the second format's
        // key derivation and key check come first, and a wrong key ends the
        // work without a progress window ever showing. (| 1: 0 means not yet.)
        if (!work_->begun.load()) return;
        if (workBegun_ == 0) workBegun_ = GetTickCount() | 1;
        if (GetTickCount() - workBegun_ < kProgressDelayMs) return;
        if (!progress_.Open(window_, instance_, dpi_, work_->stop, workName_, arrivals_.size()))
            return;
        taskbar_.ProgressShown(ProgressWindow::kRange);
    }
    if (progress_.SetFraction(work_->done.load(), work_->total.load()))
        taskbar_.ProgressMoved(progress_.Position(), ProgressWindow::kRange);
}

void FileWorkRunner::AskStop(FileWorkLink& link) {
    // The progress window greys 取消 and tells us, to ask about the files that
    // wait; before it shows, the stop alone is asked for.
    if (progress_.IsOpen())
        progress_.Cancel();
    else
        link.stop = true;
}

void FileWorkRunner::OnCancelAsked() {
    if (arrivals_.empty() || closing_) return;
    const std::u16string question = DropWaitingQuestion(arrivals_.size());
    if (owner_.AskOwner(question) == Answer::Yes) arrivals_.clear();
}
