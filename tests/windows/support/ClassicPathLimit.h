#pragma once
// Windows as most machines run it: without long paths switched on, a file call
// given a full path of 260 characters or more fails, unless the path comes in
// the extended form ("\\?\C:\..."). Wine has no such limit, so a program that
// forgot the extended form would pass every test here and fail its users.
//
// While a ClassicPathLimit lives, the file calls that this test program imports
// (its import table: the program's own code, not the system's DLLs) refuse
// such names the way Windows does, and count each refusal. A test runs the
// code under one and expects no refusal; the same code with a plain long name
// somewhere is refused and fails.

#include <windows.h>

#include <aclapi.h>

#include <atomic>
#include <cwchar>
#include <vector>

#include "windows/support/ImportSlot.h"

namespace classic_path_limit {

inline std::atomic<int> refusals{0};

// What a machine without long paths refuses: not the extended or device form,
// and a full path of 260 characters or more (the NUL makes 261).
inline bool Refused(const wchar_t* name) {
    if (name == nullptr) return false;
    if (std::wcsncmp(name, L"\\\\?\\", 4) == 0 || std::wcsncmp(name, L"\\\\.\\", 4) == 0)
        return false;
    if (GetFullPathNameW(name, 0, nullptr, nullptr) <= MAX_PATH) return false;
    ++refusals;
    return true;
}

template <typename Function>
inline Function real = nullptr;

inline HANDLE WINAPI CreateFileLimited(LPCWSTR name, DWORD access, DWORD share,
                                       LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                       DWORD flags, HANDLE model) {
    if (Refused(name)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    return real<decltype(&CreateFileW)>(name, access, share, security, disposition, flags, model);
}

inline DWORD WINAPI GetFileAttributesLimited(LPCWSTR name) {
    if (Refused(name)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_FILE_ATTRIBUTES;
    }
    return real<decltype(&GetFileAttributesW)>(name);
}

inline BOOL WINAPI GetFileAttributesExLimited(LPCWSTR name, GET_FILEEX_INFO_LEVELS level,
                                              LPVOID data) {
    if (Refused(name)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    return real<decltype(&GetFileAttributesExW)>(name, level, data);
}

inline BOOL WINAPI SetFileAttributesLimited(LPCWSTR name, DWORD attributes) {
    if (Refused(name)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    return real<decltype(&SetFileAttributesW)>(name, attributes);
}

inline BOOL WINAPI DeleteFileLimited(LPCWSTR name) {
    if (Refused(name)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    return real<decltype(&DeleteFileW)>(name);
}

inline BOOL WINAPI MoveFileExLimited(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (Refused(from) || Refused(to)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    return real<decltype(&MoveFileExW)>(from, to, flags);
}

inline BOOL WINAPI ReplaceFileLimited(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup,
                                      DWORD flags, LPVOID exclude, LPVOID reserved) {
    if (Refused(replaced) || Refused(replacement) || Refused(backup)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    return real<decltype(&ReplaceFileW)>(replaced, replacement, backup, flags, exclude, reserved);
}

inline HANDLE WINAPI FindFirstStreamLimited(LPCWSTR name, STREAM_INFO_LEVELS level, LPVOID data,
                                            DWORD flags) {
    if (Refused(name)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    return real<decltype(&FindFirstStreamW)>(name, level, data, flags);
}

inline DWORD WINAPI SetNamedSecurityInfoLimited(LPWSTR name, SE_OBJECT_TYPE type,
                                                SECURITY_INFORMATION which, PSID owner, PSID group,
                                                PACL dacl, PACL sacl) {
    if (Refused(name)) return ERROR_FILENAME_EXCED_RANGE;
    return real<decltype(&SetNamedSecurityInfoW)>(name, type, which, owner, group, dacl, sacl);
}

class ClassicPathLimit {
public:
    ClassicPathLimit() {
        refusals = 0;
        active_ = Patch("CreateFileW", &CreateFileLimited) &&
                  Patch("GetFileAttributesW", &GetFileAttributesLimited);
        Patch("GetFileAttributesExW", &GetFileAttributesExLimited);
        Patch("SetFileAttributesW", &SetFileAttributesLimited);
        Patch("DeleteFileW", &DeleteFileLimited);
        Patch("MoveFileExW", &MoveFileExLimited);
        Patch("ReplaceFileW", &ReplaceFileLimited);
        Patch("FindFirstStreamW", &FindFirstStreamLimited);
        Patch("SetNamedSecurityInfoW", &SetNamedSecurityInfoLimited);
    }
    ~ClassicPathLimit() {
        for (auto it = patched_.rbegin(); it != patched_.rend(); ++it)
            import_slot::Swap(it->first, it->second);
    }
    ClassicPathLimit(const ClassicPathLimit&) = delete;
    ClassicPathLimit& operator=(const ClassicPathLimit&) = delete;

    // The limit is in force (the program imports the calls that open files).
    bool Active() const { return active_; }
    // How many calls it refused since it began.
    static int Refusals() { return refusals.load(); }

private:
    template <typename Function>
    bool Patch(const char* name, Function replacement) {
        void** slot = import_slot::Find(nullptr, name);
        if (slot == nullptr) return false;
        real<Function> = reinterpret_cast<Function>(*slot);
        patched_.push_back({slot, *slot});
        import_slot::Swap(slot, reinterpret_cast<void*>(replacement));
        return true;
    }

    bool active_ = false;
    std::vector<std::pair<void**, void*>> patched_;
};

}  // namespace classic_path_limit
