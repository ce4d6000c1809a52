#pragma once
// Another program writing into a file while it is read: a few bytes at its
// start replaced, its size kept, and its last-write time moved a second on. A
// reader that looks at the size alone cannot tell; the times can.

#include <windows.h>

#include <filesystem>

namespace zelvora_test {

// Opens file sharing it with whoever reads it, writes "changed" over its first
// bytes and sets its last-write time to a second from now.
inline void ChangeInPlace(const std::filesystem::path& file) {
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    DWORD put = 0;
    WriteFile(handle, "changed", 7, &put, nullptr);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    ticks.QuadPart += 10'000'000;  // a second, in the file time's 100 ns steps
    const FILETIME later{ticks.LowPart, ticks.HighPart};
    SetFileTime(handle, nullptr, nullptr, &later);
    CloseHandle(handle);
}

}  // namespace zelvora_test
