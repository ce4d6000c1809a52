// List-view column headers are drawn entirely by the skin: a background strip,
// then every item with its face and caption. A repaint draws the whole header in
// one image; between repaints the input handlers redraw single items as they turn
// hot, pressed or normal, and such an item looks exactly as the repaint draws it.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "skin/SkinContrast.h"
#include "skin/SkinDraw.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"
#include "skin/SkinSprites.h"

namespace mSkinner {

namespace {

// Room for an item's caption in the ANSI code page, its terminating NUL included.
constexpr int32_t kItemTextCapacity = 256;

const SpriteRect& FaceFor(int32_t state) {
    if (state == kStateHover) return kHeaderHotFace;
    if (state == kStatePressed) return kHeaderPressedFace;
    return kHeaderNormalFace;
}

RECT ItemRect(HWND header, int32_t index) {
    RECT rc{};  // an index the header does not have stays empty and draws nothing
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&rc));
    return rc;
}

// The caption as DrawTextA will draw it: ANSI, whatever the header keeps.
std::string ItemText(HWND header, int32_t index) {
    char buffer[kItemTextCapacity] = {};
    HDITEMA item{};
    item.mask = HDI_TEXT;
    item.pszText = buffer;
    item.cchTextMax = kItemTextCapacity;
    SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    std::string text(buffer, sizeof buffer);
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

HFONT HeaderFont(HWND header) {
    return reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0));
}

// Captions in the header's font over the faces: black, or the ink of the item's
// state in high contrast. A header without a font of its own keeps the surface's
// default one. Returns what to select back.
HGDIOBJ PrepareText(HDC surface, HFONT font, COLORREF colour) {
    SetBkMode(surface, TRANSPARENT);
    SetTextColor(surface, colour);
    return font ? SelectObject(surface, font) : nullptr;
}

COLORREF CaptionColour(int32_t state, bool contrast) {
    return contrast ? ButtonColours(state).ink : RGB(0, 0, 0);
}

// The header keeps its font: no surface may still hold it once the call is over.
void RestoreFont(HDC surface, HGDIOBJ previous) {
    if (previous) SelectObject(surface, previous);
}

void DrawFace(HDC target, int32_t x, int32_t width, int32_t height, int32_t state, bool contrast) {
    if (contrast) {
        // Filled in the state's colours, with the sheet's separator (right column)
        // and bottom line in ink, so neighbouring items stay apart.
        if (width <= 0 || height <= 0) return;
        const ContrastColours colours = ButtonColours(state);
        FillRectColor(target, x, 0, width, height, colours.back);
        FillRectColor(target, x + width - 1, 0, 1, height, colours.ink);
        FillRectColor(target, x, height - 1, width, 1, colours.ink);
        return;
    }
    const SpriteRect& face = FaceFor(state);
    DrawNineSlice(target, x, 0, width, height, HeaderSheet(), face.x, face.y, face.width,
                  face.height, kHeaderFaceMargin, kHeaderFaceMargin, kHeaderFaceMargin,
                  kHeaderFaceMargin);
}

}  // namespace

int32_t PaintHeaderItem(HWND window, HDC dc, int32_t index, int32_t state) {
    if (index < 0) return 0;
    const int32_t height = GetWindowBounds(window).height;
    const RECT rc = ItemRect(window, index);
    const int32_t width = rc.right - rc.left;

    MemSurface item(width, height);
    if (!item) return 0;
    HDC s = item.dc();
    const bool contrast = ContrastMode();
    const HGDIOBJ previousFont = PrepareText(s, HeaderFont(window), CaptionColour(state, contrast));
    DrawFace(s, 0, width, height, state, contrast);
    const std::string text = ItemText(window, index);
    if (!text.empty()) DrawTextInRect(s, text, 0, 0, width, height, kSkinTextFlags);
    RestoreFont(s, previousFont);

    HDC target = dc ? dc : GetWindowDC(window);
    if (!target) return 0;
    BitBlt(target, rc.left, 0, width, rc.bottom - rc.top, s, 0, 0, SRCCOPY);
    if (!dc) ReleaseDC(window, target);
    return 0;
}

LRESULT OnPaintHeader(WNDPROC, HWND window, UINT, WPARAM, LPARAM) {
    const WindowBounds bounds = GetWindowBounds(window);
    const int32_t width = bounds.width, height = bounds.height;
    MemSurface image(width, height);
    HDC s = image.dc();
    if (image) {
        const bool contrast = ContrastMode();
        if (contrast)
            FillRectColor(s, 0, 0, width, height, GetSysColor(COLOR_BTNFACE));
        else
            StretchCopy(s, 0, 0, width, height, HeaderSheet(), kHeaderBackground.x,
                        kHeaderBackground.y, kHeaderBackground.width, kHeaderBackground.height);
        const auto count = static_cast<int32_t>(SendMessageW(window, HDM_GETITEMCOUNT, 0, 0));
        if (count > 0) {
            const int32_t held = GetSkinProp(window, kPropHdIndex);
            const int32_t hot = GetSkinProp(window, kPropHmIndex);
            const HFONT font = HeaderFont(window);
            for (int32_t i = 0; i < count; ++i) {
                const RECT rc = ItemRect(window, i);
                const std::string text = ItemText(window, i);
                const int32_t state = i == held  ? kStatePressed
                                      : i == hot ? kStateHover
                                                 : kStateNormal;
                DrawFace(s, rc.left, rc.right - rc.left, height, state, contrast);
                if (!text.empty()) {
                    const HGDIOBJ previousFont =
                        PrepareText(s, font, CaptionColour(state, contrast));
                    DrawTextInRect(s, text, rc.left, 0, rc.right - rc.left, rc.bottom,
                                   kSkinTextFlags);
                    RestoreFont(s, previousFont);
                }
            }
        }
    }
    // Painting validates the header even when the image could not be made, or
    // WM_PAINT would come back at once, for ever.
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (dc && image) BitBlt(dc, 0, 0, width, height, s, 0, 0, SRCCOPY);
    EndPaint(window, &paint);
    return 0;
}

}  // namespace mSkinner
