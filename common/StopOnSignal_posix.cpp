#include "common/StopOnSignal.h"

#include "common/FileIo.h"
#include "common/StopOnSignal_posix.h"

// A handler may only use what is async-signal-safe: fixed buffers, atomics,
// write(2) and unlink(2). Everything the handlers read is set up beforehand.

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// ---- Temporary names the signal handlers remove ----
//
// A slot is claimed (1), filled, then published (2); the handler removes
// published names only.
struct TemporarySlot {
    std::atomic<int> state{0};
    char name[4096] = {};
};
TemporarySlot temporarySlots[8];

// ---- The signals that end the process ----

// Whatever would end the process and can be caught. SIGXFSZ is ignored instead
// (see InstallFileSignalHandling); SIGALRM belongs to the overdue stop while one
// is armed, and ends the process like the rest otherwise.
std::vector<int> EndingSignals() {
    std::vector<int> signals = {
        SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
        SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGPOLL
        SIGPOLL,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
    };
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
    return signals;
}

// The ones a stop asks for: a person or a service manager wants the work to end.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

bool IsStopSignal(int signal) {
    return std::find(std::begin(kStopSignals), std::end(kStopSignals), signal) !=
           std::end(kStopSignals);
}

// Set once by InstallFileSignalHandling: the signals whose handler is ours, for
// the handler's own mask and for holding them back during a commit.
sigset_t ourSignals;

std::atomic<bool> stopArmed{false};
std::atomic<bool> stopRaised{false};
std::atomic<int> stopSignal{0};

// The terminal RestoreTerminalModeAtEnd was given, while it is not yet given back.
std::atomic<bool> terminalModeKept{false};
int terminalFd = -1;
termios terminalMode{};

char overdueMessage[1024] = {};
std::atomic<size_t> overdueLength{0};

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
    for (TemporarySlot& slot : temporarySlots)
        if (slot.state.load(std::memory_order_acquire) == 2) unlink(slot.name);
    if (terminalModeKept.load()) tcsetattr(terminalFd, TCSANOW, &terminalMode);
    // The signal stays blocked until the handler returns; then, back at its
    // default action, it ends the process the way it would have without us (a
    // core dump for SIGQUIT, SIGABRT and the faults included).
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

extern "C" void StopOrEnd(int signal) {
    if (IsStopSignal(signal) && stopArmed.load() && !stopRaised.load()) {
        stopSignal.store(signal);
        stopRaised.store(true);
        // The file operation normally stops within one chunk; should it be stuck
        // where no signal reaches, the process still ends, cleanly.
        alarm(2);
        return;
    }
    RemoveTemporaryFilesAndEnd(signal);
}

// The caller never gets to say that it stopped: said here, before the end.
extern "C" void StopOverdue(int) {
    const int signal = stopSignal.load();
    const size_t length = overdueLength.load();
    if (signal != 0 && length > 0 && write(STDERR_FILENO, overdueMessage, length) < 0) {
        // Nowhere to say it; the end comes all the same.
    }
    // An alarm from elsewhere, with no stop asked for, ends the process as an alarm does.
    RemoveTemporaryFilesAndEnd(signal != 0 ? signal : SIGALRM);
}

}  // namespace

int RememberTemporaryName(const std::filesystem::path& name) noexcept {
    const std::string& text = name.native();
    if (text.size() >= sizeof(TemporarySlot::name)) return -1;
    for (int i = 0; i < static_cast<int>(std::size(temporarySlots)); ++i) {
        int expected = 0;
        if (temporarySlots[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(temporarySlots[i].name, text.c_str(), text.size() + 1);
            temporarySlots[i].state.store(2, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void ForgetTemporaryName(int place) noexcept {
    if (place >= 0) temporarySlots[place].state.store(0, std::memory_order_release);
}

bool StopArmed() noexcept { return stopArmed.load(); }

void GiveUpIfStopped(FileError::Action action, const std::filesystem::path& path) {
    if (stopRaised.load()) throw FileError(action, path, FileProblem::Stopped);
}

// Without ppoll, a signal that lands just before read(2) would leave the read
// waiting on a quiet pipe for ever: ppoll lets the signals in only while it
// waits, after the flag has been looked at.
void WaitForInputOrStop(int fd, const std::filesystem::path& path) {
    sigset_t ending;
    sigset_t previous;
    sigemptyset(&ending);
    for (const int signal : kStopSignals) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &previous);
    if (stopRaised.load()) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        throw FileError(FileError::Action::Read, path, FileProblem::Stopped);
    }
    pollfd watch{fd, POLLIN, 0};
    const int ready = ppoll(&watch, 1, nullptr, &previous);
    const int error = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (ready < 0 && error == EINTR) GiveUpIfStopped(FileError::Action::Read, path);
}

StopsHeldBack::StopsHeldBack() {
    sigset_t held = ourSignals;
    for (const int signal : kStopSignals) sigaddset(&held, signal);
    sigaddset(&held, SIGALRM);
    // Faults cannot wait: blocking them would only turn them into a plain kill.
    for (const int fault : {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGSYS})
        sigdelset(&held, fault);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

StopsHeldBack::~StopsHeldBack() {
    if (stopRaised.load()) {
        alarm(0);
        sigset_t overdue;
        sigemptyset(&overdue);
        sigaddset(&overdue, SIGALRM);
        const timespec now{};
        while (sigtimedwait(&overdue, nullptr, &now) > 0) {}
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void InstallFileSignalHandling() {
    const std::vector<int> signals = EndingSignals();
    sigset_t ours;
    sigemptyset(&ours);
    for (const int signal : signals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0) continue;
        // "nohup" and background jobs start with some ignored, on purpose; a
        // sanitizer or debugger may have its own handler in place.
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        sigaddset(&ours, signal);
    }
    ourSignals = ours;
    for (const int signal : signals) {
        if (!sigismember(&ours, signal)) continue;
        struct sigaction handler {};
        // No SA_RESTART: a read waiting on a pipe returns, to look at the stop.
        handler.sa_handler = StopOrEnd;
        // One handler at a time: a second signal waits for the first to finish.
        handler.sa_mask = ours;
        sigaction(signal, &handler, nullptr);
    }
    // write(2) then fails with EFBIG, which becomes FileProblem::FileTooLarge.
    std::signal(SIGXFSZ, SIG_IGN);
}

void ArmStopOnSignal(bool armed) {
    if (armed) {
        struct sigaction overdue {};
        overdue.sa_handler = StopOverdue;
        overdue.sa_mask = ourSignals;
        sigaction(SIGALRM, &overdue, nullptr);
    } else if (stopRaised.load()) {
        // Stopped in time: the process ends on its own now.
        alarm(0);
    }
    stopArmed.store(armed);
}

const std::atomic<bool>& SignalStopFlag() { return stopRaised; }

int StopSignal() { return stopSignal.load(); }

void SetOverdueStopMessage(const std::string& message) {
    const size_t length = std::min(message.size(), sizeof(overdueMessage) - 1);
    overdueLength.store(0);
    std::memcpy(overdueMessage, message.data(), length);
    overdueLength.store(length);
}

void RestoreTerminalModeAtEnd(int fd) {
    terminalModeKept.store(false);
    terminalFd = fd;
    if (tcgetattr(fd, &terminalMode) == 0) terminalModeKept.store(true);
}

void ForgetTerminalMode() { terminalModeKept.store(false); }
