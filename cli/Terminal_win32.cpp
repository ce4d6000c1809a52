#include "cli/Terminal.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

std::optional<std::u16string> AskKeyOnTerminal(const char* prompt) {
    // The console itself rather than stdin: stdin may carry the text to encrypt.
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return std::nullopt;
    HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);

    DWORD oldMode = 0;
    const bool haveMode = GetConsoleMode(in, &oldMode) != 0;
    if (!haveMode) {
        CloseHandle(in);
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        return std::nullopt;
    }
    SetConsoleMode(in, (oldMode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);

    DWORD written = 0;
    if (out != INVALID_HANDLE_VALUE)
        WriteConsoleA(out, prompt, static_cast<DWORD>(std::strlen(prompt)), &written, nullptr);

    // Wide characters straight from the console: the key text as typed, which
    // then goes through the same ANSI conversion as the key box's.
    std::u16string line;
    bool ended = true;
    for (;;) {
        wchar_t buffer[256];
        DWORD read = 0;
        if (!ReadConsoleW(in, buffer, 256, &read, nullptr) || read == 0) break;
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
    if (ended) return std::nullopt;
    return line;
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
