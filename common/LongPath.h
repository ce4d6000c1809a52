#pragma once
// Windows' file calls refuse a full path of MAX_PATH (260) characters or more,
// unless the system has long paths switched on for the whole machine (off by
// default) or the path comes in the extended form "\\?\C:\..." or
// "\\?\UNC\server\share\...", which reaches any length the file system holds.
// The extended form is taken as it is: no "." or ".." is resolved, no "/" turned
// into "\", no relative name completed. So a path is first made full and
// normalised the system's way (GetFullPathNameW), and only then given the
// prefix. Messages never show that form: they name the file as the user wrote it.
//
// The conversion of a full path is plain text work and lives here, tested
// natively; making a path full needs the system (LongPath_win32.h).

#include <cstddef>
#include <string>

// The length, terminating NUL included, that a path reaching the classic calls
// must stay below: 259 characters go through, 260 do not.
inline constexpr size_t kClassicPathLimit = 260;

// The form of a full, normalised path that the system takes at any length:
// "C:\..." becomes "\\?\C:\...", "\\server\share\..." becomes
// "\\?\UNC\server\share\...". A path shorter than kClassicPathLimit, one
// already in the extended or device form ("\\?\", "\\.\", "\??\"), and anything
// that is not a full path are returned unchanged.
std::u16string LongPathForm(const std::u16string& fullPath);

// The usual form of a path the system gives back in the extended form
// ("\\?\C:\..." from GetFinalPathNameByHandleW): "C:\...", "\\server\share\...".
// Anything else is returned unchanged.
std::u16string UsualPathForm(const std::u16string& path);
