#pragma once
// The main window's long file work: a worker thread per file, the window's
// messages run by a nested loop meanwhile, the timer that shows the progress
// window and moves it on, the taskbar button's progress, the stop asked by 取消,
// Esc or closing, and the files that come while it all runs.
//
// What may happen while a command or its file work runs, all decided here:
// - Files that arrive (a drop, a second start of the program) are held in
//   order and handed back once the command is over (TakeArrivals); run at
//   once, they would start a second command inside the first.
// - While the work itself runs (Running) the four commands wait: the owner
//   disables their buttons and turns away Enter in a box, which reaches it all
//   the same; the font toggle goes on.
// - Esc in the main window or the progress window, 取消 and the progress
//   window's close box ask the work to stop; then, when files wait, the owner
//   asks whether they go too.
// - Closing the window asks whether to stop the work; once agreed, the window
//   goes when the command around the work has returned (CloseDue), and the
//   files that wait are not begun. Work on no file (a text's key derivation)
//   is let end, and the window goes, without a question. A question the end of the work has
//   answered goes by itself.
// - WM_QUIT stops the work and is posted again once it has ended.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindowPort.h"
#include "app/ProgressWindow_win32.h"
#include "app/TaskbarProgress_win32.h"

class FileWorkRunner {
public:
    // What the runner needs of the window that owns it.
    class Owner {
    public:
        // The four commands off while the work runs (and the keyboard moved
        // off a button that is then disabled), on again after it.
        virtual void EnableCommands(bool enabled) = 0;
        // The owner's own keyboard handling, for the messages of the nested loop.
        virtual bool RouteDialogMessage(MSG& msg) = 0;
        // A yes/no question in the owner's message box.
        virtual Answer AskOwner(const std::u16string& question) = 0;

    protected:
        ~Owner() = default;
    };

    explicit FileWorkRunner(Owner& owner) : owner_(owner) {}
    FileWorkRunner(const FileWorkRunner&) = delete;
    FileWorkRunner& operator=(const FileWorkRunner&) = delete;

    // Once the owner's window exists, before it is shown.
    void Attach(HWND window, HINSTANCE instance, int32_t dpi, TaskbarListFactory taskbarList);

    // Runs work on a thread of its own, and the window's messages on this one
    // until it has returned.
    void Run(const std::u16string& fileName, const std::function<void()>& work, FileWorkLink& link);
    bool Running() const { return work_ != nullptr; }

    // Marks a command of the owner as running for as long as it runs, also
    // when it throws. One may run inside another (the font toggle answers while
    // a file is worked on): the inner one gives back what it found.
    class Command {
    public:
        explicit Command(FileWorkRunner& runner)
            : runner_(runner), outer_(std::exchange(runner.commandRunning_, true)) {}
        ~Command() { runner_.commandRunning_ = outer_; }
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        FileWorkRunner& runner_;
        const bool outer_;
    };

    // A command or its work runs: files that arrive are to be held.
    bool Busy() const { return commandRunning_ || work_ != nullptr; }
    // Files that came while busy, in order; shown in the progress window.
    void Hold(const std::vector<std::u16string>& files);
    // The held files, once nothing runs and the window is not closing; empty
    // otherwise.
    std::vector<std::u16string> TakeArrivals();

    // WM_CLOSE: true when the window may go now; otherwise the stop is asked
    // about, and the window goes once CloseDue says so.
    bool AskClose();
    // After a command: true (once) when the window is to go now.
    bool CloseDue();
    // The user closed the window during file work and agreed to stop it.
    bool Closing() const { return closing_; }

    // The runner's own messages to the owner (its timer, the work's end, a
    // cancel, the shell's taskbar message); true when msg was one.
    bool HandleMessage(UINT msg, WPARAM wParam);

    // The owner's DPI changed: the progress window follows it.
    void DpiChanged(int32_t dpi);

    // The file work's progress on the taskbar button; the owner's message boxes
    // show there too.
    TaskbarProgress& Taskbar() { return taskbar_; }

private:
    void OnTimer();
    // 取消 or Esc: the work is asked to stop.
    void AskStop(FileWorkLink& link);
    void OnCancelAsked();

    Owner& owner_;
    HWND window_ = nullptr;
    HINSTANCE instance_ = nullptr;
    int32_t dpi_ = 96;
    bool commandRunning_ = false;
    // The file work under way, its file's name and start.
    FileWorkLink* work_ = nullptr;
    std::u16string workName_;
    // When the work said it has begun (FileWorkLink::begun), 0 before.
    DWORD workBegun_ = 0;
    ProgressWindow progress_;
    bool closing_ = false;
    // The question whether to stop and close is open (a message box of ours).
    bool closeQuestionOpen_ = false;
    // Raised by the worker once the work has returned; null while none runs.
    const std::atomic<bool>* workFinished_ = nullptr;
    std::vector<std::u16string> arrivals_;
    TaskbarProgress taskbar_;
};
