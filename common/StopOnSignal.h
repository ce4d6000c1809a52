#pragma once
// How a command-line program ends on a signal (POSIX) or Ctrl+C (Windows)
// without leaving a half-written or plaintext file behind, and how it stops its
// file work cleanly instead of ending when asked while that work runs.
// StopOnSignal_posix.cpp and StopOnSignal_win32.cpp.

#include <atomic>
#include <string>

// For a program's main. On POSIX every signal that would end the process and
// can be caught (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGUSR1, SIGPIPE,
// the real-time ones, and the faults) first removes any temporary file that
// still has a name, then ends the process as the signal says. A write past the
// file-size limit fails with FileProblem::FileTooLarge instead of killing the process
// with SIGXFSZ. Signals the process was started ignoring stay ignored, and a
// handler someone else installed first (a sanitizer's, a debugger's) stays. On
// Windows the system deletes temporary files of a process that dies, and
// nothing needs doing.
void InstallFileSignalHandling();

// While armed (around a file operation of a command-line program), the first
// SIGINT, SIGTERM or SIGHUP (on Windows Ctrl+C or Ctrl+Break) does not end the
// process: it raises SignalStopFlag() for the file operation to stop at its next
// chunk and clean up after itself, and a read or write waiting on a pipe or
// terminal gives up with FileProblem::Stopped. Should the process still run two
// seconds later (stuck in a read the signal does not reach, or in a long flush
// to a slow disk), or a second signal come, it says SetOverdueStopMessage's
// words on standard error and ends as InstallFileSignalHandling says. Unarmed, a
// signal ends the process at once. Needs InstallFileSignalHandling first on POSIX.
void ArmStopOnSignal(bool armed);
const std::atomic<bool>& SignalStopFlag();
// The signal that raised the flag (SIGINT for both keys on Windows); 0 while none has.
int StopSignal();

// What standard error says when a stop ends the process before the work could
// stop by itself: the program's own "stopped" line, since the caller never gets
// to say it. Set before arming; at most 1,023 bytes are kept.
void SetOverdueStopMessage(const std::string& message);

// A terminal whose mode the program has changed (echo off at a key prompt):
// should a signal end the process before the mode is given back, the mode the
// terminal had here is put back first, so the shell is not left without echo.
// On Windows a console's mode is left to the console, and these do nothing.
void RestoreTerminalModeAtEnd(int fd);
void ForgetTerminalMode();
