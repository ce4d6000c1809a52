#include "app/FileWork_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "app/StatusAndTextBox.h"
#include "app/WindowClasses_win32.h"
#include "common/DpiLayout_win32.h"
#include "common/ScreenDpi_win32.h"
#include "common/TextForms.h"
#include "common/WideText_win32.h"
#include "skin/mSkinner.h"

namespace {

// The timer that looks at the work's progress, and when the progress window
// comes (short files never flash it).
constexpr UINT_PTR kWorkTimer = 0x5A31;
constexpr UINT kWorkTimerMs = 50;
constexpr DWORD kProgressDelayMs = 333;
// The skin paints a progress bar as position / 30000 of its width.
constexpr int kProgressRange = 30000;
constexpr int kProgressCancelId = IDCANCEL;
constexpr DWORD kProgressStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kProgressExStyle = WS_EX_DLGMODALFRAME;
// The progress window's small layout, in twips like the main window's, so that
// it scales the same way.
constexpr int32_t kProgressWidthTwips = 5400;
constexpr int32_t kProgressHeightTwips = 1680;
constexpr TwipsBox kProgressNameTwips = {180, 180, 5040, 300};
constexpr TwipsBox kProgressBarTwips = {180, 570, 5040, 270};
constexpr TwipsBox kProgressCancelTwips = {3960, 1080, 1260, 420};

const char16_t kStopQuestion[] = u"文件还在处理中。\r\n要停止处理并关闭 Zelvora 吗？";

// The files that wait, as the questions about them speak of them: 它 for one,
// 它们 for more (the count itself needs no plural).
std::u16string WaitingFiles(size_t count) {
    return u"另有 " + DecimalText(count) + u" 个文件在等待";
}
const char16_t* ThemOrIt(size_t count) { return count == 1 ? u"它" : u"它们"; }

// Posted by the worker when the work has returned: wakes the loop that waits
// for it, and takes down a question the end of the work has answered.
constexpr UINT kWorkEndedMessage = WM_APP + 2;
// What the stop question returns when the work ended while it was open.
constexpr int kQuestionOutlived = 0x5A0E;
// Posted by the progress window when 取消 (or Esc, or its close box) asked the
// work to stop, for the owner to ask about the files that wait.
constexpr UINT kCancelAskedMessage = WM_APP + 3;

// The progress window's cancel button, Esc and its close box all ask the work to
// stop; the window itself goes only when the work has ended. Activated (by the
// mouse, or Alt+Tab), it puts the keyboard on 取消, as a progress dialog does.
// The stop is asked for: 取消 is greyed, so the person sees it was heard while
// the work finishes its chunk; the main window then asks about files that wait.
void AskStop(FileWorkLink& link, HWND progress) {
    if (link.stop.exchange(true)) return;
    if (!progress) return;
    EnableWindow(GetDlgItem(progress, kProgressCancelId), FALSE);
    PostMessageW(GetWindow(progress, GW_OWNER), kCancelAskedMessage, 0, 0);
}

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

LRESULT CALLBACK FileWorkRunner::ProgressWindowProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                    LPARAM lParam) {
    auto* link = reinterpret_cast<FileWorkLink*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kProgressCancelId && HIWORD(wParam) == BN_CLICKED && link)
            AskStop(*link, hwnd);
        return 0;
    case WM_CLOSE:
        if (link) AskStop(*link, hwnd);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(GetDlgItem(hwnd, kProgressCancelId));
        return 0;
    case WM_SETFOCUS:
        SetFocus(GetDlgItem(hwnd, kProgressCancelId));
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
        const RECT frame = WindowRectForClient(client.right, client.bottom, kProgressStyle,
                                               kProgressExStyle, LOWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, frame.right - frame.left,
                     frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void FileWorkRunner::Attach(HWND window, HINSTANCE instance, int32_t dpi, HFONT font,
                            TaskbarListFactory taskbarList) {
    window_ = window;
    instance_ = instance;
    dpi_ = dpi;
    font_ = font;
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
    progressPosition_ = 0;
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
            msg.wParam == VK_ESCAPE &&
            (Within(window_, msg.hwnd) || Within(progressWindow_, msg.hwnd))) {
            AskStop(link, progressWindow_);
            continue;
        }
        // The progress window's keyboard: Tab, Enter and Space on 取消.
        if (Within(progressWindow_, msg.hwnd) && IsDialogMessageW(progressWindow_, &msg)) continue;
        if (owner_.RouteDialogMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    worker.join();
    workFinished_ = nullptr;

    KillTimer(window_, kWorkTimer);
    if (progressWindow_) {
        OnTimer();  // the last position: full for work that ran to its end
        DestroyWindow(progressWindow_);
        progressWindow_ = nullptr;
        progressBar_ = nullptr;
        progressName_ = nullptr;
    }
    taskbar_.WorkEnded(link.failed.load());
    work_ = nullptr;
    owner_.EnableCommands(true);
    if (focus && IsWindow(focus) && IsWindowEnabled(focus)) SetFocus(focus);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void FileWorkRunner::Hold(const std::vector<std::u16string>& files) {
    arrivals_.insert(arrivals_.end(), files.begin(), files.end());
    if (progressName_) SetWindowTextW(progressName_, Wide(ProgressText()));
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
        std::u16string question = kStopQuestion;
        if (!arrivals_.empty())
            question += u"\r\n（" + WaitingFiles(arrivals_.size()) + u"，" +
                        ThemOrIt(arrivals_.size()) + u"不会被处理。）";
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
    case kCancelAskedMessage:
        OnCancelAsked();
        return true;
    }
    return false;
}

void FileWorkRunner::DpiChanged(int32_t dpi, HFONT font) {
    dpi_ = dpi;
    font_ = font;
    LayoutProgressWindow();
}

void FileWorkRunner::OnTimer() {
    if (!work_) return;
    if (!progressWindow_) {
        // Counted from when the work said it has begun: the second format's
        // key derivation and key check come first, and a wrong key ends the
        // work without a progress window ever showing. (| 1: 0 means not yet.)
        if (!work_->begun.load()) return;
        if (workBegun_ == 0) workBegun_ = GetTickCount() | 1;
        if (GetTickCount() - workBegun_ < kProgressDelayMs) return;
        ShowProgressWindow();
    }
    const uint64_t total = work_->total.load();
    const uint64_t done = std::min(work_->done.load(), total);
    const int position = total == 0 ? 0 : static_cast<int>(done * kProgressRange / total);
    // Never backwards: a file that grows while read moves its end away.
    if (position > progressPosition_) {
        progressPosition_ = position;
        SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        taskbar_.ProgressMoved(position, kProgressRange);
    }
}

void FileWorkRunner::ShowProgressWindow() {
    // Made at its owner's DPI, over its owner (LayoutProgressWindow places it).
    progressWindow_ =
        CreateWindowExW(kProgressExStyle, kProgressWindowClass, Wide(kAppTitle), kProgressStyle, 0,
                        0, 0, 0, window_, nullptr, instance_, nullptr);
    if (!progressWindow_) return;
    SetWindowLongPtrW(progressWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(work_));

    progressName_ = CreateWindowExW(0, L"STATIC", Wide(ProgressText()),
                                    WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS,
                                    0, 0, 0, 0, progressWindow_, nullptr, instance_, nullptr);
    progressBar_ = CreateWindowExW(0, kProgressBarClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                   progressWindow_, nullptr, instance_, nullptr);
    SendMessageW(progressBar_, PBM_SETRANGE32, 0, kProgressRange);
    HWND cancel = CreateWindowExW(
        0, kCommandButtonClass, L"取消", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
        0, 0, progressWindow_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgressCancelId)),
        instance_, nullptr);
    LayoutProgressWindow();
    // Painted like every other progress bar and push button of the program.
    mSkinner::SkinWindow(progressBar_);
    mSkinner::SkinWindow(cancel);
    // Shown without taking the activation: the user's typing stays where it was.
    ShowWindow(progressWindow_, SW_SHOWNOACTIVATE);
    UpdateWindow(progressWindow_);
    taskbar_.ProgressShown(kProgressRange);
}

void FileWorkRunner::LayoutProgressWindow() {
    if (!progressWindow_) return;
    // Centred over its owner.
    const RECT frame = WindowRectForClient(TwipsToPixels(kProgressWidthTwips, dpi_),
                                           TwipsToPixels(kProgressHeightTwips, dpi_),
                                           kProgressStyle, kProgressExStyle, dpi_);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT owner;
    GetWindowRect(window_, &owner);
    const int x = owner.left + (owner.right - owner.left - width) / 2;
    const int y = owner.top + (owner.bottom - owner.top - height) / 2;
    SetWindowPos(progressWindow_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    const HWND cancel = GetDlgItem(progressWindow_, kProgressCancelId);
    const struct {
        HWND control;
        TwipsBox twips;
    } places[] = {{progressName_, kProgressNameTwips},
                  {progressBar_, kProgressBarTwips},
                  {cancel, kProgressCancelTwips}};
    for (const auto& place : places) {
        if (place.control != progressBar_)
            SendMessageW(place.control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        const RECT pixels = PixelRect(place.twips, dpi_);
        SetWindowPos(place.control, nullptr, pixels.left, pixels.top, pixels.right - pixels.left,
                     pixels.bottom - pixels.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(progressWindow_, nullptr, TRUE);
}

std::u16string FileWorkRunner::ProgressText() const {
    if (arrivals_.empty()) return workName_;
    return workName_ + u"（" + WaitingFiles(arrivals_.size()) + u"）";
}

void FileWorkRunner::OnCancelAsked() {
    if (arrivals_.empty() || closing_) return;
    const std::u16string question = u"已取消当前文件。\r\n" + WaitingFiles(arrivals_.size()) +
                                    u"，也放弃" + ThemOrIt(arrivals_.size()) + u"吗？";
    if (owner_.AskOwner(question) == Answer::Yes) arrivals_.clear();
}
