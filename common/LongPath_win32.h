#pragma once
// Paths as the Windows file calls take them at any length (see LongPath.h).

#include <filesystem>
#include <string>

// The full, normalised path (GetFullPathNameW: relative names completed, "."
// and ".." resolved, "/" made "\"), however long. A path already in the
// extended form, or one the system cannot complete, is returned as given.
std::wstring FullPathName(const std::filesystem::path& path);

// The name to hand a file call: the path as given while its full form is
// shorter than kClassicPathLimit (so a short name reaches the system exactly as
// the user wrote it), else the extended form of its full path.
std::wstring SystemPathName(const std::filesystem::path& path);
