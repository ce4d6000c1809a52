#include "common/StopOnSignal.h"

#include "common/FileIo.h"
#include "common/StopOnSignal_win32.h"

// Ctrl+C and Ctrl+Break reach a console program on a thread the system starts
// for each key press; everything here is shared with that thread through
// atomics, an event and one lock.

#include <algorithm>
#include <cstring>

namespace {

char overdueMessage[1024] = {};
std::atomic<size_t> overdueLength{0};

// The caller never gets to say that it stopped: said here, before the end.
void SayOverdue() {
    const size_t length = overdueLength.load();
    DWORD written = 0;
    if (length > 0)
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), overdueMessage, static_cast<DWORD>(length),
                  &written, nullptr);
}

std::atomic<bool> stopArmed{false};
std::atomic<bool> stopRaised{false};
// A Commit has put its result in place since the stop was armed.
std::atomic<bool> resultPlaced{false};
// Held by Commit from its first step until it returns, and by the end of a stop
// that came too late: the process never ends with a result half in place.
SRWLOCK commitGate = SRWLOCK_INIT;

// Set, and left set, by the stop: what a wait on a pipe or console waits for besides.
HANDLE StopEvent() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

// The end of a stop that nothing honoured: exit 128 + SIGINT, as the shell
// reports a POSIX process that Ctrl+C ended. Not while a Commit is under way,
// and not at all once one has put its result in place: the main thread then says
// that the file was written. The system deletes the temporary file, marked for
// deletion, with the process.
void EndUnlessPlaced() {
    AcquireSRWLockExclusive(&commitGate);
    if (resultPlaced.load()) {
        ReleaseSRWLockExclusive(&commitGate);
        return;
    }
    SayOverdue();
    TerminateProcess(GetCurrentProcess(), 128 + 2);
    for (;;) Sleep(INFINITE);  // the gate stays held until the process is gone
}

// Runs on a thread of its own that the system starts for each key press.
BOOL WINAPI StopOnConsoleKey(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (!stopArmed.load()) return FALSE;  // the system's way: the process ends at once
    if (stopRaised.exchange(true)) {
        EndUnlessPlaced();  // a second key: no more waiting
        return TRUE;
    }
    SetEvent(StopEvent());
    // The file operation normally stops within one chunk, and a wait on a pipe or
    // console at once; the main thread then disarms and ends the process itself.
    Sleep(2000);
    if (stopArmed.load()) EndUnlessPlaced();
    return TRUE;
}

// ReadFile on a pipe or console, and WriteFile on a pipe, wait for the other
// side for as long as it likes, and a stop cannot cut them short: Wine has no
// CancelSynchronousIo for them, nor PeekNamedPipe on a unix pipe. So while a
// stop is armed such a transfer is made by a helper thread, into a buffer of its
// own, while the caller waits for it or for the stop. A transfer given up stays
// with the helper until the process ends.
class StreamHelper {
public:
    // Never destroyed: its thread may still be inside a ReadFile when the process ends.
    static StreamHelper* Get() {
        static StreamHelper* const helper = [] {
            auto* made = new StreamHelper;
            if (made->Start()) return made;
            return static_cast<StreamHelper*>(nullptr);
        }();
        return helper;
    }

    // As ReadFile or WriteFile, for at most a buffer's worth; throws
    // FileError(action, name, FileProblem::Stopped) when the stop comes first.
    bool Transfer(bool write, HANDLE file, uint8_t* data, DWORD count, DWORD* done,
                  FileError::Action action, const std::filesystem::path& name) {
        AcquireSRWLockExclusive(&lock_);
        struct Unlock {
            SRWLOCK* lock;
            ~Unlock() { ReleaseSRWLockExclusive(lock); }
        } unlock{&lock_};
        // busy_: a transfer given up before still waits; only a stop gives one up.
        if (busy_ || stopRaised.load()) throw FileError(action, name, FileProblem::Stopped);
        count_ = std::min<DWORD>(count, sizeof(buffer_));
        if (write) std::memcpy(buffer_, data, count_);
        write_ = write;
        file_ = file;
        busy_ = true;
        SetEvent(go_);
        const HANDLE waits[] = {done_, StopEvent()};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
            throw FileError(action, name, FileProblem::Stopped);
        busy_ = false;
        if (!write && ok_) std::memcpy(data, buffer_, got_);
        *done = got_;
        SetLastError(error_);
        return ok_;
    }

private:
    bool Start() {
        go_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (go_ == nullptr || done_ == nullptr || StopEvent() == nullptr) return false;
        const HANDLE thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        if (thread == nullptr) return false;
        CloseHandle(thread);
        return true;
    }

    static DWORD WINAPI Run(void* self) {
        auto* helper = static_cast<StreamHelper*>(self);
        for (;;) {
            WaitForSingleObject(helper->go_, INFINITE);
            helper->got_ = 0;
            helper->ok_ = helper->write_ ? WriteFile(helper->file_, helper->buffer_, helper->count_,
                                                     &helper->got_, nullptr) != 0
                                         : ReadFile(helper->file_, helper->buffer_, helper->count_,
                                                    &helper->got_, nullptr) != 0;
            helper->error_ = helper->ok_ ? ERROR_SUCCESS : GetLastError();
            SetEvent(helper->done_);
        }
    }

    SRWLOCK lock_ = SRWLOCK_INIT;
    HANDLE go_ = nullptr;
    HANDLE done_ = nullptr;
    bool busy_ = false;
    bool write_ = false;
    HANDLE file_ = nullptr;
    DWORD count_ = 0;
    DWORD got_ = 0;
    bool ok_ = false;
    DWORD error_ = ERROR_SUCCESS;
    uint8_t buffer_[1 << 16];
};

}  // namespace

bool StopArmed() noexcept { return stopArmed.load(); }

CommitGate::CommitGate() { AcquireSRWLockExclusive(&commitGate); }

CommitGate::~CommitGate() { ReleaseSRWLockExclusive(&commitGate); }

void NoteResultPlaced() noexcept { resultPlaced.store(true); }

bool StreamTransfer(bool write, HANDLE file, uint8_t* data, DWORD count, DWORD* done,
                    FileError::Action action, const std::filesystem::path& name) {
    if (stopArmed.load()) {
        if (stopRaised.load()) throw FileError(action, name, FileProblem::Stopped);
        DWORD waiting = 0;
        const bool ready =
            !write && PeekNamedPipe(file, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
        if (!ready) {
            if (StreamHelper* helper = StreamHelper::Get())
                return helper->Transfer(write, file, data, count, done, action, name);
        } else {
            count = std::min(count, waiting);
        }
    }
    return write ? WriteFile(file, data, count, done, nullptr) != 0
                 : ReadFile(file, data, count, done, nullptr) != 0;
}

void InstallFileSignalHandling() {
    // Nothing to do: the system deletes a temporary file marked for deletion when
    // the process dies, however it dies, and Windows has no SIGXFSZ.
}

void ArmStopOnSignal(bool armed) {
    static bool installed = false;
    if (armed && !installed) {
        StopEvent();  // made now, not first in the handler's thread
        SetConsoleCtrlHandler(StopOnConsoleKey, TRUE);
        installed = true;
    }
    if (armed) resultPlaced.store(false);
    stopArmed.store(armed);
}

const std::atomic<bool>& SignalStopFlag() { return stopRaised; }

int StopSignal() {
    return stopRaised.load() ? 2 : 0;  // SIGINT, for both keys
}

void SetOverdueStopMessage(const std::string& message) {
    const size_t length = std::min(message.size(), sizeof(overdueMessage) - 1);
    overdueLength.store(0);
    std::memcpy(overdueMessage, message.data(), length);
    overdueLength.store(length);
}

void RestoreTerminalModeAtEnd(int) {
    // A console keeps no mode of ours past the process that set it.
}

void ForgetTerminalMode() {}
