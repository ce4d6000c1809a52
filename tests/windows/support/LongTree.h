#pragma once
// Folders deeper than the C runtime's look-ups reach (its directory listing
// stops at 260 characters): listed and removed through the extended form.

#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/LongPath_win32.h"

namespace long_tree {

// The names in a folder, "." and ".." left out.
inline std::set<std::wstring> NamesIn(const std::filesystem::path& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((SystemPathName(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// A folder and everything in it, read-only files too.
inline void RemoveTree(const std::filesystem::path& folder) {
    for (const std::wstring& name : NamesIn(folder)) {
        const std::filesystem::path path = folder / name;
        const std::wstring system = SystemPathName(path);
        const DWORD attributes = GetFileAttributesW(system.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            RemoveTree(path);
        } else {
            SetFileAttributesW(system.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(system.c_str());
        }
    }
    RemoveDirectoryW(SystemPathName(folder).c_str());
}

}  // namespace long_tree
