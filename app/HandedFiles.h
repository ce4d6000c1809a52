#pragma once
// The files a second start of the program hands to the window already running
// (WM_COPYDATA): full paths, each followed by a NUL, as one block of UTF-16.
// The block comes from another process, which need not be ours, so reading it
// takes any length and any code units.

#include <cstddef>
#include <string>
#include <vector>

// The block a second start sends.
inline std::u16string JoinHandedFiles(const std::vector<std::u16string>& files) {
    std::u16string joined;
    for (const std::u16string& file : files) joined += file + u'\0';
    return joined;
}

// The names in a block of count code units. Two NULs together name nothing and
// are skipped; a last name without its NUL still counts, as nothing is read past
// count.
inline std::vector<std::u16string> SplitHandedFiles(const char16_t* units, size_t count) {
    std::vector<std::u16string> files;
    for (size_t at = 0; at < count;) {
        size_t end = at;
        while (end < count && units[end] != u'\0') ++end;
        if (end > at) files.emplace_back(units + at, units + end);
        at = end + 1;
    }
    return files;
}
