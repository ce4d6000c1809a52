// The system's colours for the skin's painters while high contrast is on, and
// the repaint when the setting or the colours change under a running program.

#include "skin/SkinContrast.h"

#include "common/HighContrast_win32.h"
#include "skin/SkinColors.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"
#include "skin/SpriteData.h"

namespace mSkinner {

namespace {

constexpr uint32_t kSheetKeyRgb = 0xFF00FF;  // SpriteKeyColor, as the colour table writes it

ContrastColours Pair(int back, int ink) { return {GetSysColor(back), GetSysColor(ink)}; }

BOOL CALLBACK RenderImagesOfButton(HWND window, LPARAM) {
    if (GetPropA(window, kPropProcAddr) && WindowKind(window) == SkinKind::PushButton)
        RenderButtonImages(window);
    return TRUE;
}

}  // namespace

bool ContrastMode() { return HighContrastOn(); }

ContrastColours ButtonColours(int32_t state) {
    switch (state) {
    case kStateHover:
        return Pair(COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT);
    case kStatePressed:
        return Pair(COLOR_BTNTEXT, COLOR_BTNFACE);
    case kStateDisabled:
        return Pair(COLOR_BTNFACE, COLOR_GRAYTEXT);
    default:
        return Pair(COLOR_BTNFACE, COLOR_BTNTEXT);
    }
}

ContrastColours BoxColours(int32_t state) {
    switch (state) {
    case kStateHover:
        return Pair(COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT);
    case kStatePressed:
        return Pair(COLOR_WINDOWTEXT, COLOR_WINDOW);
    case kStateDisabled:
        return Pair(COLOR_WINDOW, COLOR_GRAYTEXT);
    default:
        return Pair(COLOR_WINDOW, COLOR_WINDOWTEXT);
    }
}

COLORREF ContrastFrameColour(bool enabled) {
    return GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
}

COLORREF InsideColour(bool contrast) { return contrast ? GetSysColor(COLOR_WINDOW) : kSkinWhite; }

void DrawGlyphShape(HDC target, int32_t x, int32_t y, SpriteSheetId sheet, const SpriteRect& glyph,
                    COLORREF ink) {
    // The colour table, not the sheet's surface: the shape is the same on every
    // display, and the sheets need not even be built.
    const SpriteSheetData& data = SpriteSheet(sheet);
    for (int32_t dy = 0; dy < glyph.height; ++dy)
        for (int32_t dx = 0; dx < glyph.width; ++dx)
            if (SpriteRgb(data, glyph.x + dx, glyph.y + dy) != kSheetKeyRgb)
                SetPixelV(target, x + dx, y + dy, ink);
}

bool NoteSystemColourChange(UINT message, WPARAM wParam) {
    const bool change = message == WM_SYSCOLORCHANGE ||
                        (message == WM_SETTINGCHANGE && wParam == SPI_SETHIGHCONTRAST);
    if (change) ForgetHighContrastAnswer();
    return change;
}

void RepaintInSystemColours(HWND window) {
    if (!window) return;
    // The push buttons show images made ahead of time, in the colours of then;
    // everything else is painted from the colours in force at its next paint.
    RenderImagesOfButton(window, 0);
    EnumChildWindows(window, RenderImagesOfButton, 0);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace mSkinner
