#pragma once
// What zelvora-cli needs from the system around it: the terminal for the key
// prompt and the progress line, file names from the command line, and standard
// streams that pass bytes unchanged. Terminal_posix.cpp and Terminal_win32.cpp.

#include <filesystem>
#include <optional>
#include <string>

// Asks for the key on the terminal with echo off. Nothing when there is no
// terminal to ask on (a script without --key-file) or the input ended.
std::optional<std::u16string> AskKeyOnTerminal(const char* prompt);

// Whether a name given as a file is a terminal (/dev/tty, /dev/stdin on one,
// CON): somebody typing, who should not see the key echoed.
bool NameIsTerminal(const std::filesystem::path& path);

// The progress line is for people, not for logs: only when stderr is a terminal.
bool StderrIsTerminal();

// A file name as given on the command line (main hands it over as UTF-8 on
// Windows, as the system's bytes elsewhere).
std::filesystem::path PathFromArgument(const std::string& argument);

// Binary standard input and output: text to encrypt and text decrypted pass
// without line-ending translation.
void UseBinaryStandardStreams();

// Standard input and output that the program was started without (<&-, >&-):
// true for each that was closed. Their numbers are then taken by the null
// device, so that a file opened later does not become "standard output".
struct ClosedStandardStreams {
    bool in = false;
    bool out = false;
};
ClosedStandardStreams ReserveClosedStandardStreams();
