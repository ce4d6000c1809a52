#pragma once
// The skin in high contrast. A person who turns the system's high-contrast
// setting on has chosen colours they can read; the skin's sprites and its fixed
// blues and whites are then out of place. Every painter asks once per paint
// (ContrastMode) and, while it is on, draws the same parts in the same places
// from the system's colour pairs instead: the shapes stay, the colours are the
// user's. With the setting off nothing here is used.

#include <windows.h>

#include <cstdint>

#include "skin/SpriteLayout.h"

namespace mSkinner {

// Whether the system's high-contrast setting is on (or a test says so).
bool ContrastMode();

// The two colours of one part in one state: what it is filled with and what is
// drawn on it (caption, glyph, frame, focus rectangle).
struct ContrastColours {
    COLORREF back;
    COLORREF ink;
};

// Push buttons, the combo's drop-down button and header items, by state code:
// normal button face and text, hot the highlight pair, pressed the button pair
// turned round, disabled grey text on the button face.
ContrastColours ButtonColours(int32_t state);

// The boxes of check boxes and option buttons: the window pair, hot the
// highlight pair, pressed the window pair turned round, disabled grey text on
// the window colour.
ContrastColours BoxColours(int32_t state);

// Flat frames: window text, grey text on a disabled window.
COLORREF ContrastFrameColour(bool enabled);

// What lies inside the skin's flat frames: white, the window colour in high
// contrast.
COLORREF InsideColour(bool contrast);

// A glyph of a sprite sheet (check mark, square, option dot, arrow) as its
// shape alone, every pixel that is not key colour set to ink.
void DrawGlyphShape(HDC target, int32_t x, int32_t y, SpriteSheetId sheet, const SpriteRect& glyph,
                    COLORREF ink);

}  // namespace mSkinner
