#include "common/LongPath_win32.h"

#include <windows.h>

#include "common/LongPath.h"
#include "common/WideText_win32.h"

namespace {
bool IsExtended(const std::wstring& path) { return path.rfind(L"\\\\?\\", 0) == 0; }
}  // namespace

std::wstring FullPathName(const std::filesystem::path& path) {
    const std::wstring& given = path.native();
    // The extended form means "exactly this name": nothing to resolve.
    if (given.empty() || IsExtended(given)) return given;
    std::wstring full;
    DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    // The answer can grow between the two calls, should another thread change
    // the current folder: ask again with the new size.
    while (size > full.size()) {
        full.assign(size, L'\0');
        size = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    }
    if (size == 0) return given;
    full.resize(size);
    return full;
}

std::wstring SystemPathName(const std::filesystem::path& path) {
    const std::wstring full = FullPathName(path);
    if (full.size() < kClassicPathLimit) return path.native();
    const std::u16string extended = LongPathForm(FromWide(full));
    return std::wstring(Wide(extended));
}
