// What is painted here rather than by a painter of its own: the flat frames of
// lists and grids, the flat border in place of a sunken client edge, and progress
// bars.

#include <windows.h>

#include <commctrl.h>

#include "common/Rounding.h"
#include "skin/SkinContrast.h"
#include "skin/SkinDraw.h"
#include "skin/SkinHandlers.h"

namespace mSkinner {

namespace {

// Positions are read against a fixed scale, not the control's own range.
constexpr double kProgressScale = 30000.0;

float ProgressFraction(HWND window) {
    const auto position = static_cast<int32_t>(SendMessageW(window, PBM_GETPOS, 0, 0));
    return static_cast<float>(position / kProgressScale);
}

bool IsVertical(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & PBS_VERTICAL) != 0; }

SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// Fills the part of (x, y, w, h) that lies inside `area`. A bar is drawn only
// inside the client area: past 30000 it would otherwise run over the frame, and
// a negative position gives a fill of negative size, which GDI would draw
// mirrored instead of not at all.
void FillInside(HDC dc, const RECT& area, int32_t x, int32_t y, int32_t w, int32_t h,
                COLORREF colour) {
    if (w <= 0 || h <= 0) return;
    const RECT wanted{x, y, x + w, y + h};
    RECT inside{};
    if (!IntersectRect(&inside, &wanted, &area)) return;
    FillRectColor(dc, inside.left, inside.top, inside.right - inside.left,
                  inside.bottom - inside.top, colour);
}

// A progress bar's colours: its border, what is empty and what is done. In high
// contrast the window pair with the highlight for the part done.
struct ProgressColours {
    COLORREF border;
    COLORREF empty;
    COLORREF fill;
};

ProgressColours ProgressColoursNow() {
    if (ContrastMode())
        return {ContrastFrameColour(true), InsideColour(true), GetSysColor(COLOR_HIGHLIGHT)};
    return {SkinBorderColor, kSkinWhite, ProgressFillColor};
}

void PaintProgressClient(HWND window) {
    const ProgressColours colours = ProgressColoursNow();
    const bool vertical = IsVertical(window);
    const SIZE client = ClientSize(window);
    const int32_t cw = client.cx;
    const int32_t ch = client.cy;
    const RECT area{0, 0, cw, ch};
    MemSurface surface(cw, ch);
    FillRectColor(surface.dc(), 0, 0, cw, ch, colours.empty);
    const float f = ProgressFraction(window);
    if (f != 0) {
        if (vertical) {
            // From the top of the bar down to the bottom edge. Rounding the top and
            // the height each on its own leaves the bottom row empty when both
            // halves go down (101 rows at one half: 50 + 50).
            const auto height = static_cast<float>(ch);
            const int32_t y = RoundHalfEven(height - f * height);
            FillInside(surface.dc(), area, 0, y, cw, ch - y, colours.fill);
        } else {
            FillInside(surface.dc(), area, 0, 0, RoundHalfEven(f * static_cast<float>(cw)), ch,
                       colours.fill);
        }
    }
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (dc && surface) BitBlt(dc, 0, 0, cw, ch, surface.dc(), 0, 0, SRCCOPY);
    EndPaint(window, &paint);
}

// The whole window: a one-pixel border, white inside, the bar within the client area.
void PaintProgressWindow(HWND window) {
    const ProgressColours colours = ProgressColoursNow();
    const BorderMetrics border = GetBorderMetrics(window);
    const WindowBounds bounds = GetWindowBounds(window);
    const SIZE client = ClientSize(window);
    const int32_t cw = client.cx;
    const int32_t ch = client.cy;
    const bool vertical = IsVertical(window);
    const float f = ProgressFraction(window);

    MemSurface surface(bounds.width, bounds.height);
    if (!surface) return;
    HDC s = surface.dc();
    // A progress bar is never drawn greyed: the border keeps its colour when disabled.
    FillRectColor(s, 0, 0, bounds.width, bounds.height, colours.border);
    FillRectColor(s, 1, 1, bounds.width - 2, bounds.height - 2, colours.empty);
    const RECT clientArea{border.bx, border.by, border.bx + cw, border.by + ch};
    if (f != 0) {
        if (vertical) {
            FillInside(s, clientArea, border.bx, border.by, cw, ch, colours.fill);
            FillInside(s, clientArea, border.bx, border.by, cw,
                       RoundHalfEven(static_cast<float>(ch) - f * static_cast<float>(ch)),
                       colours.empty);
        } else {
            FillInside(s, clientArea, border.bx, border.by,
                       RoundHalfEven(f * static_cast<float>(cw)), ch, colours.fill);
        }
    }
    HDC windowDc = GetWindowDC(window);
    if (windowDc) {
        BitBlt(windowDc, 0, 0, bounds.width, bounds.height, s, 0, 0, SRCCOPY);
        ReleaseDC(window, windowDc);
    }
}

// The outer ring in the frame colour and, for lists, a white ring inside it (the
// window colour in high contrast).
void FrameWholeWindow(HWND window, bool innerRing) {
    const WindowBounds bounds = GetWindowBounds(window);
    HDC windowDc = GetWindowDC(window);
    if (!windowDc) return;
    const bool contrast = ContrastMode();
    FrameRectColor(windowDc, 0, 0, bounds.width, bounds.height, FrameColour(window, contrast));
    if (innerRing)
        FrameRectColor(windowDc, 1, 1, bounds.width - 2, bounds.height - 2, InsideColour(contrast));
    ReleaseDC(window, windowDc);
}

}  // namespace

COLORREF FrameColour(HWND window, bool contrast) {
    const bool enabled = IsWindowEnabled(window) != FALSE;
    if (contrast) return ContrastFrameColour(enabled);
    return enabled ? SkinBorderColor : SkinBorderDisabledColor;
}

void FrameList(HWND window, WPARAM, LPARAM) { FrameWholeWindow(window, true); }

void FrameGrid(HWND window, WPARAM, LPARAM) {
    if (GetWindowLongA(window, GWL_STYLE) & WS_BORDER) FrameWholeWindow(window, false);
}

// A sunken client edge becomes a one-pixel line in the frame colour with the
// window's background colour inside it.
void PaintFlatBorder(HWND window, WPARAM, LPARAM) {
    if ((GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0) return;
    const int32_t bx = GetBorderMetrics(window).bx;
    const WindowBounds bounds = GetWindowBounds(window);
    HDC windowDc = GetWindowDC(window);
    HDC clientDc = GetDC(window);
    if (windowDc && clientDc) {
        // White, unless the window keeps a private context with another colour;
        // in high contrast the window colour, which the window's own face has too.
        const bool contrast = ContrastMode();
        const COLORREF fill = contrast ? InsideColour(true) : GetBkColor(clientDc);
        FrameRectColor(windowDc, 0, 0, bounds.width, bounds.height, FrameColour(window, contrast));
        for (int32_t i = 1; i <= bx; ++i)
            FrameRectColor(windowDc, i, i, bounds.width - 1 - i, bounds.height - 1 - i, fill);
    }
    if (clientDc) ReleaseDC(window, clientDc);
    if (windowDc) ReleaseDC(window, windowDc);
}

LRESULT OnPaintProgress(WNDPROC, HWND window, UINT, WPARAM, LPARAM) {
    PaintProgressClient(window);
    return 0;
}

LRESULT OnNcPaintProgress(WNDPROC, HWND window, UINT, WPARAM, LPARAM) {
    PaintProgressWindow(window);
    return 0;
}

}  // namespace mSkinner
