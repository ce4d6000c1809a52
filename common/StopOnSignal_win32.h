#pragma once
// What the Windows file access needs of the stop machinery (StopOnSignal_win32.cpp):
// the commit a late stop waits for, and transfers on pipes and consoles that a
// stop cuts short. Not for callers of the file layer: they see common/StopOnSignal.h.

#include <windows.h>

#include <cstdint>
#include <filesystem>

#include "common/FileError.h"

// Whether a stop is armed: a transfer on a stream then waits in a way a stop can cut short.
bool StopArmed() noexcept;

// Held by Commit from its first step until it returns: a stop that comes too
// late to be honoured never ends the process with a result half in place.
class CommitGate {
public:
    CommitGate();
    ~CommitGate();
    CommitGate(const CommitGate&) = delete;
    CommitGate& operator=(const CommitGate&) = delete;
};

// A Commit has put its result in place: a stop that comes now no longer ends
// the process, and the caller says that the file was written.
void NoteResultPlaced() noexcept;

// One ReadFile or WriteFile on a pipe or console that may wait: given up with
// FileError(action, name, FileProblem::Stopped) on a stop while one is armed.
bool StreamTransfer(bool write, HANDLE file, uint8_t* data, DWORD count, DWORD* done,
                    FileError::Action action, const std::filesystem::path& name);
