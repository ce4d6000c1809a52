#include "app/TaskbarProgress_win32.h"

#include <objbase.h>
#include <shobjidl.h>

namespace {

TBPFLAG Flag(TaskbarState state) {
    switch (state) {
    case TaskbarState::Normal:
        return TBPF_NORMAL;
    case TaskbarState::Paused:
        return TBPF_PAUSED;
    case TaskbarState::Error:
        return TBPF_ERROR;
    case TaskbarState::None:
        break;
    }
    return TBPF_NOPROGRESS;
}

// Whatever a call answers, the button is only a second view of the progress
// window: a failure there changes nothing else.
class SystemTaskbarList final : public TaskbarList {
public:
    SystemTaskbarList(HWND window, ITaskbarList3* list, bool comOurs)
        : window_(window), list_(list), comOurs_(comOurs) {}
    ~SystemTaskbarList() override {
        list_->Release();
        if (comOurs_) CoUninitialize();
    }
    SystemTaskbarList(const SystemTaskbarList&) = delete;
    SystemTaskbarList& operator=(const SystemTaskbarList&) = delete;

    void SetState(TaskbarState state) override { list_->SetProgressState(window_, Flag(state)); }
    void SetValue(uint64_t done, uint64_t total) override {
        list_->SetProgressValue(window_, done, total);
    }

private:
    HWND window_;
    ITaskbarList3* list_;
    bool comOurs_;
};

}  // namespace

std::unique_ptr<TaskbarList> CreateSystemTaskbarList(HWND window) {
    // The taskbar list is an apartment-threaded object of the shell; this is
    // the window's (GUI) thread. S_FALSE (already initialised so) is ours to
    // balance as well; a thread already in another mode still gets the list.
    const bool comOurs = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ITaskbarList3* list = nullptr;
    // ITaskbarList3 exists from Windows 7 on; older systems answer E_NOINTERFACE.
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&list))) ||
        !list) {
        if (comOurs) CoUninitialize();
        return nullptr;
    }
    if (FAILED(list->HrInit())) {
        list->Release();
        if (comOurs) CoUninitialize();
        return nullptr;
    }
    return std::make_unique<SystemTaskbarList>(window, list, comOurs);
}

UINT TaskbarProgress::ButtonCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

void TaskbarProgress::Attach(HWND window, TaskbarListFactory factory) {
    window_ = window;
    factory_ = std::move(factory);
    const UINT message = ButtonCreatedMessage();
    // An elevated process does not receive the message from the (unelevated)
    // shell unless it lets it in. Windows 7 on has the call; looked up so that
    // the program still starts where it is missing.
    using FilterCall = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    const auto filter = reinterpret_cast<FilterCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx")));
    constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
    if (filter && message) filter(window, message, kAllow, nullptr);
}

bool TaskbarProgress::OnShellMessage(UINT msg) {
    const UINT message = ButtonCreatedMessage();
    if (!message || msg != message) return false;
    if (!window_) return true;
    // Again after Explorer restarts: the old list belongs to the old button. The
    // new one is made before the old one goes (the assignment's order), so that
    // COM, which the old one may have started on this thread, never stops in
    // between (the accessible objects handed out on this thread live in it).
    list_ = factory_ ? factory_(window_) : CreateSystemTaskbarList(window_);
    if (list_ && state_ != TaskbarState::None) {
        list_->SetState(state_);
        if (running_)
            list_->SetValue(static_cast<uint64_t>(position_), static_cast<uint64_t>(range_));
    }
    return true;
}

void TaskbarProgress::Show(TaskbarState state) {
    if (state == state_) return;
    state_ = state;
    if (list_) list_->SetState(state);
}

void TaskbarProgress::ProgressShown(int range) {
    running_ = true;
    position_ = 0;
    range_ = range;
    Show(boxesOpen_ > 0 ? TaskbarState::Paused : TaskbarState::Normal);
    // From 0: the button would otherwise start where the last file's bar ended.
    if (list_) list_->SetValue(0, static_cast<uint64_t>(range));
}

void TaskbarProgress::ProgressMoved(int position, int range) {
    if (!running_) return;
    position_ = position;
    range_ = range;
    if (list_) list_->SetValue(static_cast<uint64_t>(position), static_cast<uint64_t>(range));
}

void TaskbarProgress::WorkEnded(bool failed) {
    running_ = false;
    Show(failed ? TaskbarState::Error : TaskbarState::None);
}

void TaskbarProgress::MessageBoxOpened() {
    ++boxesOpen_;
    if (running_ && state_ == TaskbarState::Normal) Show(TaskbarState::Paused);
}

void TaskbarProgress::MessageBoxClosed() {
    if (boxesOpen_ > 0) --boxesOpen_;
    if (boxesOpen_ > 0) return;
    if (running_ && state_ == TaskbarState::Paused) {
        Show(TaskbarState::Normal);
    } else if (state_ == TaskbarState::Error) {
        // Red only until now: the failure has been told, and read.
        Show(TaskbarState::None);
    }
}
