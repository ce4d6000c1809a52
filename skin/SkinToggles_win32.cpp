// Check boxes, option buttons, combo boxes and drive lists keep their own
// procedures and most of their own look. The skin draws over three parts only:
// the check box's box, the option button's circle, and the combo's drop-down
// button with the flat frame around it. Each painter remembers the state it drew
// last (OLDSTATE), so the many mouse and key events that repeat a state cost
// nothing; a repaint forces it because the window's own drawing has just covered
// ours.

#include <windows.h>

#include "common/Rounding.h"
#include "skin/SkinContrast.h"
#include "skin/SkinDraw.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"
#include "skin/SkinSprites.h"

namespace mSkinner {

namespace {

int32_t Half(int32_t value) { return RoundHalfEven(value / 2.0); }

// Draws a glyph of the glyph sheet with its key-coloured surroundings left out.
void Glyph(HDC target, int32_t x, int32_t y, const SpriteRect& glyph) {
    BlitKeyed(target, x, y, glyph.width, glyph.height, GlyphSheet(), glyph.x, glyph.y,
              SpriteKeyColor);
}

LRESULT CheckState(HWND window) { return SendMessageW(window, BM_GETCHECK, 0, 0); }

// A check box's box goes to the left edge of the window, at yTop.
void CopyBoxToWindow(HWND window, HDC box, int32_t yTop, int32_t cx, int32_t cy) {
    HDC windowDc = GetWindowDC(window);
    if (!windowDc) return;
    BitBlt(windowDc, 0, yTop, cx, cy, box, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDc);
}

// The option button's circle in the user's colours: outline and dot in ink, the
// corners around the circle left to the control's own background.
void PaintContrastOption(HDC dc, int32_t yTop, int32_t cx, int32_t cy, LRESULT check,
                         const ContrastColours& colours) {
    HPEN pen = CreatePen(PS_SOLID, 1, colours.ink);
    HBRUSH brush = CreateSolidBrush(colours.back);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Ellipse(dc, 0, yTop, cx, yTop + cy);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    if (check == BST_CHECKED)
        DrawGlyphShape(dc, Half(cx - kOptionDot.width),
                       RoundHalfEven(yTop + (cy - kOptionDot.height) / 2.0), SpriteSheetId::Glyph,
                       kOptionDot, colours.ink);
}

// The flat ring the combo kinds get in place of their 3-D edge; what lies inside
// it is white (the window colour in high contrast), so the button stands on the
// same background as the list face.
void FrameCombo(HDC dc, HWND window, const WindowBounds& bounds, bool contrast, bool innerRing) {
    FrameRectColor(dc, 0, 0, bounds.width, bounds.height, FrameColour(window, contrast));
    if (innerRing)
        FrameRectColor(dc, 1, 1, bounds.width - 2, bounds.height - 2, InsideColour(contrast));
}

// CBS_DROPDOWN: the edit field is a child window that paints itself; everything
// around it is the skin's, so the combo's own 3-D face never appears.
LRESULT PaintEditableCombo(HWND window) {
    const WindowBounds bounds = GetWindowBounds(window);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (dc) {
        const bool contrast = ContrastMode();
        FillRectColor(dc, 0, 0, bounds.width, bounds.height, InsideColour(contrast));
        FrameCombo(dc, window, bounds, contrast, false);
        int32_t state = GetSkinProp(window, kPropOldState);
        PaintComboButton(window, dc, state, true);
    }
    EndPaint(window, &paint);
    return 0;
}

}  // namespace

int32_t PaintCheckBox(HWND window, int32_t state, bool force) {
    if (state == GetSkinProp(window, kPropOldState) && !force) return 0;
    SetSkinProp(window, kPropOldState, state);

    const int32_t cx = WindowMetric(window, SM_CXMENUCHECK);
    const int32_t cy = WindowMetric(window, SM_CYMENUCHECK);
    const WindowBounds bounds = GetWindowBounds(window);
    const LRESULT check = CheckState(window);

    MemSurface box(cx, cy);
    if (!box) return 1;
    HDC s = box.dc();
    const int32_t markX = Half(cx - kCheckMark.width), markY = Half(cy - kCheckMark.height);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    if (ContrastMode()) {
        // The box in the user's colours, the glyphs as shapes in its ink.
        const ContrastColours colours = BoxColours(enabled ? state : kStateDisabled);
        FillRectColor(s, 0, 0, cx, cy, colours.back);
        FrameRectColor(s, 0, 0, cx, cy, colours.ink);
        if (check == BST_CHECKED)
            DrawGlyphShape(s, markX, markY, SpriteSheetId::Glyph, kCheckMark, colours.ink);
        if (check == BST_INDETERMINATE)
            DrawGlyphShape(s, Half(cx - kIndeterminateSquare.width),
                           Half(cy - kIndeterminateSquare.height), SpriteSheetId::Glyph,
                           kIndeterminateSquare, colours.ink);
        CopyBoxToWindow(window, s, Half(bounds.height - cy), cx, cy);
        return 1;
    }
    FillRectColor(s, 0, 0, cx, cy, kSkinWhite);
    if (enabled) {
        FrameRectColor(s, 0, 0, cx, cy,
                       state == kStatePressed ? CheckPressedBorderColor : SkinBorderColor);
        // The middle of the hover or pressed option circle, so both toggles light
        // up alike under the mouse.
        if (state == kStateHover || state == kStatePressed) {
            const SpriteRect strip = state == kStateHover ? kCheckHoverStrip : kCheckPressedStrip;
            StretchCopy(s, 1, 1, cx - 2, cy - 2, OptionSheet(), strip.x, strip.y, strip.width,
                        strip.height);
        }
        if (check == BST_CHECKED) Glyph(s, markX, markY, kCheckMark);
    } else {
        // Disabled looks the same in every state: nothing reacts to the mouse.
        FrameRectColor(s, 0, 0, cx, cy, SkinBorderDisabledColor);
        if (check == BST_CHECKED) Glyph(s, markX, markY, kCheckMarkDisabled);
    }
    if (check == BST_INDETERMINATE) {
        const SpriteRect& square = enabled ? kIndeterminateSquare : kIndeterminateSquareDisabled;
        Glyph(s, Half(cx - square.width), Half(cy - square.height), square);
    }

    CopyBoxToWindow(window, s, Half(bounds.height - cy), cx, cy);
    return 1;
}

int32_t PaintOptionButton(HWND window, int32_t state, bool force) {
    if (state == GetSkinProp(window, kPropOldState) && !force) return 0;
    SetSkinProp(window, kPropOldState, state);

    const WindowBounds bounds = GetWindowBounds(window);
    const int32_t cx = WindowMetric(window, SM_CXMENUCHECK);
    const int32_t cy = WindowMetric(window, SM_CYMENUCHECK);
    const int32_t yTop = Half(bounds.height - cy);
    const LRESULT check = CheckState(window);
    const bool enabled = IsWindowEnabled(window) != FALSE;

    HDC windowDc = GetWindowDC(window);
    if (!windowDc) return 1;
    if (ContrastMode()) {
        PaintContrastOption(windowDc, yTop, cx, cy, check,
                            BoxColours(enabled ? state : kStateDisabled));
        ReleaseDC(window, windowDc);
        return 1;
    }
    // Straight onto the window, keyed: the corners around the circle keep the
    // background the control's own procedure painted.
    const SpriteRect circle = OptionCircle(enabled ? state : kStateDisabled);
    DrawNineSlice(windowDc, 0, yTop, cx, cy, OptionSheet(), circle.x, circle.y, circle.width,
                  circle.height, kOptionCircleMargin, kOptionCircleMargin, kOptionCircleMargin,
                  kOptionCircleMargin, SpriteKeyColor);
    if (check == BST_CHECKED) {
        const SpriteRect& dot = enabled ? kOptionDot : kOptionDotDisabled;
        Glyph(windowDc, Half(cx - dot.width), RoundHalfEven(yTop + (cy - dot.height) / 2.0), dot);
    }
    ReleaseDC(window, windowDc);
    return 1;
}

void PaintComboButton(HWND window, HDC dc, int32_t& state, bool force) {
    // An open list holds the button down, whatever the mouse is doing.
    if (SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0)) state = kStatePressed;
    if (state == GetSkinProp(window, kPropOldState) && !force) return;
    if ((GetWindowLongA(window, GWL_STYLE) & kComboDropButtonBit) == 0) return;
    SetSkinProp(window, kPropOldState, state);

    const WindowBounds bounds = GetWindowBounds(window);
    const int32_t v = WindowMetric(window, SM_CXVSCROLL);
    const int32_t w = v + 1, h = bounds.height - 2;
    MemSurface button(w, h);
    if (!button) return;
    HDC s = button.dc();
    const bool enabled = IsWindowEnabled(window) != FALSE;
    // Centred on the (v + 1) x (H - 2) button.
    const int32_t arrowX = Half(w - kComboArrow.width), arrowY = Half(h - kComboArrow.height);

    if (ContrastMode()) {
        // The button in the user's colours by state, its arrow a shape in ink.
        const ContrastColours colours = ButtonColours(state);
        FillRectColor(s, 0, 0, w, h, colours.back);
        const COLORREF ink = enabled ? colours.ink : ButtonColours(kStateDisabled).ink;
        DrawGlyphShape(s, arrowX, arrowY, SpriteSheetId::Combo, kComboArrow, ink);
    } else {
        if (state == kStateHover || state == kStatePressed) {
            const SpriteRect face = state == kStateHover ? kComboHoverFace : kComboPressedFace;
            DrawNineSlice(s, 0, 0, w, h, ComboSheet(), face.x, face.y, face.width, face.height,
                          kComboFaceMargin.left, kComboFaceMargin.top, kComboFaceMargin.right,
                          kComboFaceMargin.bottom);
        } else {
            FillRectColor(s, 0, 0, w, h, kSkinWhite);
        }
        const SpriteRect& arrow = enabled ? kComboArrow : kComboArrowDisabled;
        BlitKeyed(s, arrowX, arrowY, arrow.width, arrow.height, ComboSheet(), arrow.x, arrow.y,
                  SpriteKeyColor);
    }

    HDC target = dc ? dc : GetWindowDC(window);
    if (!target) return;
    BitBlt(target, bounds.width - v - 2, 1, w, h, s, 0, 0, SRCCOPY);
    if (!dc) ReleaseDC(window, target);
}

void RepaintCheckBox(HWND window, WPARAM, LPARAM) { PaintCheckBox(window, kStateNormal, true); }

void RepaintOptionButton(HWND window, WPARAM, LPARAM) {
    PaintOptionButton(window, kStateNormal, true);
}

// The window has drawn its face; the skin frames it and adds the button.
void DrawOverOwnCombo(HWND window, WPARAM, LPARAM) {
    const WindowBounds bounds = GetWindowBounds(window);
    HDC windowDc = GetWindowDC(window);
    if (!windowDc) return;
    FrameCombo(windowDc, window, bounds, ContrastMode(), true);
    int32_t state = GetSkinProp(window, kPropOldState);
    PaintComboButton(window, windowDc, state, true);
    ReleaseDC(window, windowDc);
}

LRESULT OnPaintCombo(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (GetWindowLongA(window, GWL_STYLE) & kComboOwnFaceBit)
        return After<DrawOverOwnCombo>(previous, window, message, wParam, lParam);
    return PaintEditableCombo(window);
}

}  // namespace mSkinner
