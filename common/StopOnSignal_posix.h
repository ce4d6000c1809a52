#pragma once
// What the POSIX file access needs of the stop machinery (StopOnSignal_posix.cpp):
// the names of temporary files a dying process removes, the waits a stop cuts
// short, and the stretch in which a stop is held back. Not for callers of the
// file layer: they see common/StopOnSignal.h.

#include <csignal>
#include <filesystem>

#include "common/FileError.h"

// A temporary file's name, for the signal handlers to remove should the process
// end by a signal while the file still has it. Returns a place to forget it by;
// -1 when the name could not be kept (too long, or too many at once).
int RememberTemporaryName(const std::filesystem::path& name) noexcept;
void ForgetTemporaryName(int place) noexcept;

// Whether a stop is armed: a read or write on a stream then waits in a way a
// stop can cut short.
bool StopArmed() noexcept;

// Throws FileError(action, path, FileProblem::Stopped) once a stop has been asked for.
void GiveUpIfStopped(FileError::Action action, const std::filesystem::path& path);

// Waits until a stream has something to read (or has ended), or a stop comes
// (then throws as GiveUpIfStopped).
void WaitForInputOrStop(int fd, const std::filesystem::path& path);

// Every signal that would end the process, and the overdue alarm, held back
// while a result takes its place: one that comes then waits, so the result is in
// place or not, never half of each; a stop is told to the caller afterwards,
// when the truth is known. An overdue end that fell due meanwhile is called off,
// since the work is no longer stuck.
class StopsHeldBack {
public:
    StopsHeldBack();
    ~StopsHeldBack();
    StopsHeldBack(const StopsHeldBack&) = delete;
    StopsHeldBack& operator=(const StopsHeldBack&) = delete;

private:
    sigset_t previous_;
};
