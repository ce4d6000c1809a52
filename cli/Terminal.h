#pragma once
// What zelvora-cli needs from the system around it: the terminal for the key
// prompt and the progress line, file names from the command line, and standard
// streams that pass bytes unchanged. Terminal_posix.cpp and Terminal_win32.cpp.

#include <filesystem>
#include <optional>
#include <string>

// What came of asking for the key on the terminal. The cases are told apart
// because each wants its own words: "run on a terminal" to somebody who is on
// one would only puzzle them.
struct TypedKey {
    enum class Outcome {
        Typed,       // text is the key as typed (it may be empty)
        NoTerminal,  // there is no terminal to ask on (a script without --key-file)
        Ended,       // the input ended (Ctrl+D, Ctrl+Z) before a key was typed
        NotText,     // the bytes typed are not text in characterSet
        Stopped,     // Ctrl+C, SIGTERM or SIGHUP at the prompt; signal says which
    };
    Outcome outcome = Outcome::NoTerminal;
    std::u16string text;
    // The character set the terminal's locale says it sends (UTF-8, GBK, ...).
    std::string characterSet;
    int signal = 0;
};

// Asks for the key on the terminal with echo off, and always puts the
// terminal's mode back as it was, also when the prompt is stopped. With
// stopOnSignal (InstallFileSignalHandling done), Ctrl+C, SIGTERM and SIGHUP at
// the prompt give Stopped instead of ending the process with echo still off.
// A terminal whose locale speaks GBK, GB2312 or GB18030 is read as code page
// 936; any other as UTF-8. On Windows the console gives the text itself.
TypedKey AskKeyOnTerminal(const char* prompt, bool stopOnSignal = true);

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
