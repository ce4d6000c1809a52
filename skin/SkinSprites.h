#pragma once
// The five sprite sheets as GDI surfaces, shared by every skinned window. The
// engine builds them at its first use and releases them when the last skinned
// window leaves it; painters only read them.

#include <windows.h>

#include "skin/SpriteLayout.h"

namespace mSkinner {

// Creates the five surfaces with CreateMemSurface, of the colour table's sizes
// (kSpriteSheetSizes, SpriteLayout.h), and sets each of their pixels from that
// table. Sheets still held from an earlier build are released first.
void BuildSkinSprites();

// Releases the five surfaces; afterwards every sheet reads null. Harmless when
// nothing is built.
void ReleaseSkinSprites();

// A sheet's surface, null while the sheets are not built (drawing from it then
// does nothing).
HDC SpriteSurface(SpriteSheetId id);

inline HDC ButtonSheet() { return SpriteSurface(SpriteSheetId::Button); }
inline HDC ComboSheet() { return SpriteSurface(SpriteSheetId::Combo); }
inline HDC GlyphSheet() { return SpriteSurface(SpriteSheetId::Glyph); }
inline HDC OptionSheet() { return SpriteSurface(SpriteSheetId::Option); }
inline HDC HeaderSheet() { return SpriteSurface(SpriteSheetId::Header); }

}  // namespace mSkinner
