#pragma once
// How ReplacingFile::Commit puts a finished file over an old one on Windows,
// and the system calls it makes for that. The program takes the strategy its
// system needs, once, and never changes the calls; a test may force either
// strategy and put its own calls in place to fail one at an exact step, so
// that the Windows strategy runs under Wine too, as far as Wine can follow.

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace file_replace {

enum class Replacement {
    // ReplaceFileW, which gives the new file the old one's access list,
    // attributes and streams; the owner and access list are put right by hand
    // where it did not, and a new file takes its folder's access list. What
    // Windows needs.
    SystemReplaceKeepingSecurity,
    // One rename over the old file, as rename(2) does: Wine's ReplaceFileW moves
    // the old file aside first, so that for a moment the name holds nothing,
    // and keeps none of its security. No access list is written by hand, since
    // Wine would turn it into a mode with the owner's bits for the group; a
    // result others may read is opened to them the one way Wine leaves. What
    // Wine needs.
    RenameOver,
};

// The one this system needs: RenameOver under Wine, the other one elsewhere.
Replacement SystemReplacement();
// The one every commit from now on uses: forced, or else the system's.
Replacement CurrentReplacement();
// Forces a strategy for later commits; nothing gives the system's back.
void ForceReplacement(std::optional<Replacement> replacement);

// The calls that put a finished file in place, each true on success and
// otherwise leaving the system's error in GetLastError, as the system's own do.
struct PlaceCalls {
    // ReplaceFileW(replaced, replacement), ignoring merge errors, no backup.
    std::function<bool(const std::wstring& replaced, const std::wstring& replacement)> replaceFile;
    // A rename of the open file to the name to (the system's "\??\" form made
    // of it), replacing a file there only when replace is true.
    std::function<bool(HANDLE file, const std::filesystem::path& to, bool replace)> renameOpenFile;
    // MoveFileExW(from, to, flags).
    std::function<bool(const std::wstring& from, const std::wstring& to, DWORD flags)> moveFile;
};

// The system's own.
PlaceCalls SystemPlaceCalls();
// The calls commits use: the system's until a test puts others in place.
PlaceCalls& CurrentPlaceCalls();

}  // namespace file_replace
