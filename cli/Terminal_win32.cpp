#include "cli/Terminal.h"

#include "common/FileIo.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

namespace {

// Ctrl+C during ReadConsoleW ends the read at once, while the console runs the
// stop handler on a thread of its own: the flag may come a moment after the
// read has returned. The handler holds the process for two seconds, so a short
// look here is enough to tell a stop from an ended input.
bool StopCameDuringRead() {
    for (int i = 0; i < 50 && !SignalStopFlag(); ++i) Sleep(10);
    return SignalStopFlag();
}

}  // namespace

TypedKey AskKeyOnTerminal(const char* prompt, bool stopOnSignal) {
    // The console itself rather than stdin: stdin may carry the text to encrypt.
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return {};
    HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);

    DWORD oldMode = 0;
    const bool haveMode = GetConsoleMode(in, &oldMode) != 0;
    if (!haveMode) {
        CloseHandle(in);
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        return {};
    }
    // Armed before echo goes off, as on POSIX: Ctrl+C and Ctrl+Break come back
    // to us, and the console's mode is put back before the process ends.
    if (stopOnSignal) ArmStopOnSignal(true);
    SetConsoleMode(in, (oldMode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);

    DWORD written = 0;
    if (out != INVALID_HANDLE_VALUE)
        WriteConsoleA(out, prompt, static_cast<DWORD>(std::strlen(prompt)), &written, nullptr);

    // Wide characters straight from the console: the key text as typed, which
    // then goes through the same ANSI conversion as the key box's.
    std::u16string line;
    bool ended = true;
    bool interrupted = false;
    for (;;) {
        wchar_t buffer[256];
        DWORD read = 0;
        if (!ReadConsoleW(in, buffer, 256, &read, nullptr) || read == 0) {
            interrupted = stopOnSignal && StopCameDuringRead();
            break;
        }
        ended = false;
        bool done = false;
        for (DWORD i = 0; i < read; ++i) {
            if (buffer[i] == L'\n') {
                done = true;
                break;
            }
            if (buffer[i] != L'\r') line.push_back(static_cast<char16_t>(buffer[i]));
        }
        if (done) break;
    }
    SetConsoleMode(in, oldMode);
    if (out != INVALID_HANDLE_VALUE) {
        WriteConsoleA(out, "\r\n", 2, &written, nullptr);
        CloseHandle(out);
    }
    CloseHandle(in);
    const bool stopped = interrupted || (stopOnSignal && SignalStopFlag());
    if (stopOnSignal) ArmStopOnSignal(false);

    TypedKey typed;
    typed.characterSet = "UTF-16";
    if (stopped) {
        typed.outcome = TypedKey::Outcome::Stopped;
        typed.signal = StopSignal();
        return typed;
    }
    // Ctrl+Z and Enter is the console's end of input.
    if (ended || line == u"\x1A") {
        typed.outcome = TypedKey::Outcome::Ended;
        return typed;
    }
    typed.outcome = TypedKey::Outcome::Typed;
    typed.text = line;
    return typed;
}

bool StderrIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::filesystem::path PathFromArgument(const std::string& argument) {
    // main_win32.cpp hands the wide command line over as UTF-8.
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool NameIsTerminal(const std::filesystem::path& path) {
    const HANDLE file =
        CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    const bool console = GetFileType(file) == FILE_TYPE_CHAR && GetConsoleMode(file, &mode);
    CloseHandle(file);
    return console;
}

ClosedStandardStreams ReserveClosedStandardStreams() {
    // A Windows process has no numbered descriptors for later files to land on;
    // a missing standard handle fails on its own when used.
    return {};
}
