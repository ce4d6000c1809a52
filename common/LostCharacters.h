#pragma once
// Which characters of a text do not survive the ANSI code page: those that
// TextToAnsi turns into '?' or into a best-fit look-alike ("¥" into "￥"), found
// by the same conversion the keys and data go through, there and back. A text
// with none of them gives back exactly itself.

#include <cstddef>
#include <optional>
#include <string>

struct LostCharacters {
    // Characters that come back as something else. A character is a code point:
    // a surrogate pair (an emoji, say) counts once, as the user sees it, though
    // it becomes two '?'. A lone surrogate counts as one.
    size_t count = 0;
    std::u16string first;         // the first of them; two code units for a pair
    std::u16string firstBecomes;  // what the code page makes of it ("??" for a pair, "￥" for "¥")
    size_t firstPosition = 0;     // where it stands, in characters counted from 1
};

// Nothing when every character of text comes back as itself.
std::optional<LostCharacters> FindLostCharacters(const std::u16string& text);
