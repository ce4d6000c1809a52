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
#include <cstring>
#include <cwchar>
#include <vector>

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

// The import-table slot through which this program calls function, or null
// when it does not import it.
inline void** ImportSlot(const char* function) {
    auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* dll = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         dll->Name != 0; ++dll) {
        if (dll->OriginalFirstThunk == 0) continue;  // names no longer known
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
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
        for (auto it = patched_.rbegin(); it != patched_.rend(); ++it) Write(it->first, it->second);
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
        void** slot = ImportSlot(name);
        if (slot == nullptr) return false;
        real<Function> = reinterpret_cast<Function>(*slot);
        patched_.push_back({slot, *slot});
        Write(slot, reinterpret_cast<void*>(replacement));
        return true;
    }
    static void Write(void** slot, void* value) {
        DWORD old = 0;
        VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
        *slot = value;
        VirtualProtect(slot, sizeof(void*), old, &old);
    }

    bool active_ = false;
    std::vector<std::pair<void**, void*>> patched_;
};

}  // namespace classic_path_limit
