#pragma once
// The file work as the program's taskbar button shows it: the progress window's
// bar while a file is worked on, paused while a message box waits for the
// person, red for a moment when the work failed, nothing otherwise.
//
// The taskbar list exists only once the shell has said the button is there
// ("TaskbarButtonCreated"); before that, and wherever the system has none,
// nothing is shown there and nothing else changes.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

enum class TaskbarState {
    None,    // no progress on the button
    Normal,  // the work runs
    Paused,  // the work waits for (or goes on under) a question
    Error,   // the work failed; shown until the message about it is closed
};

// What the taskbar is told: the system's list for one window, or a test's fake.
class TaskbarList {
public:
    virtual ~TaskbarList() = default;
    virtual void SetState(TaskbarState state) = 0;
    virtual void SetValue(uint64_t done, uint64_t total) = 0;
};

// Makes the list for a window once its button exists; null when there is none.
using TaskbarListFactory = std::function<std::unique_ptr<TaskbarList>(HWND window)>;

// The system's ITaskbarList3 for window, with COM initialised on this thread (an
// apartment) for as long as it lives. Null where the system has no taskbar list
// or it cannot be set up.
std::unique_ptr<TaskbarList> CreateSystemTaskbarList(HWND window);

class TaskbarProgress {
public:
    // The shell's registered message that says the window's button exists (again
    // after Explorer restarts).
    static UINT ButtonCreatedMessage();

    // Before the window is shown: the list will be made by factory (the system's
    // when empty), and the shell's message reaches an elevated window too.
    void Attach(HWND window, TaskbarListFactory factory);
    // True when msg is the shell's message: the list is made now, and whatever
    // the button should show is shown on it.
    bool OnShellMessage(UINT msg);

    // The progress window has come: the bar runs from 0 of range.
    void ProgressShown(int range);
    // The progress window's bar has moved to position.
    void ProgressMoved(int position, int range);
    // The work has ended: nothing shows, or the error when it failed.
    void WorkEnded(bool failed);
    // A message box of the window opens and closes: running work shows paused
    // meanwhile, and an error goes once the box about it is closed.
    void MessageBoxOpened();
    void MessageBoxClosed();

    // For as long as one message box is shown.
    class MessageBoxShown {
    public:
        explicit MessageBoxShown(TaskbarProgress& progress) : progress_(progress) {
            progress_.MessageBoxOpened();
        }
        ~MessageBoxShown() { progress_.MessageBoxClosed(); }
        MessageBoxShown(const MessageBoxShown&) = delete;
        MessageBoxShown& operator=(const MessageBoxShown&) = delete;

    private:
        TaskbarProgress& progress_;
    };

private:
    void Show(TaskbarState state);

    HWND window_ = nullptr;
    TaskbarListFactory factory_;
    std::unique_ptr<TaskbarList> list_;
    // What the button should show, also while there is no list to show it on.
    TaskbarState state_ = TaskbarState::None;
    bool running_ = false;
    int boxesOpen_ = 0;
    int position_ = 0;
    int range_ = 0;
};
