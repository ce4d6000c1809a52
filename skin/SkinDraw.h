#pragma once
// The drawing tools every skin painter is built from: offscreen surfaces, the
// nine-slice scaler, keyed (colour-key transparent) copies, fill, frame, focus and
// text helpers, and readers of a window's rectangle, borders, class and caption.
// None of them reports errors: a surface that cannot be made is null, and drawing
// from or into a null surface does nothing, so a control keeps the look its own
// procedure gave it.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "skin/SkinColors.h"
#include "skin/SkinMetrics.h"

namespace mSkinner {

// ---- offscreen surfaces

// A memory context holding a width x height bitmap in the display's format (its
// initial pixels are undefined), or null when the display context, the memory
// context or the bitmap cannot be made. The caller owns it.
HDC CreateMemSurface(int32_t width, int32_t height);

// Releases a surface and the bitmap selected into it at that moment; GDI itself
// would keep the bitmap alive after DeleteDC. A null surface is ignored.
void ReleaseMemSurface(HDC surface);

// A surface that lives for one scope, for painters that draw into a temporary
// image and copy it out before they return.
class MemSurface {
public:
    MemSurface(int32_t width, int32_t height) : dc_(CreateMemSurface(width, height)) {}
    ~MemSurface() { ReleaseMemSurface(dc_); }
    MemSurface(const MemSurface&) = delete;
    MemSurface& operator=(const MemSurface&) = delete;

    HDC dc() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// ---- copies

// Every scaled copy of the skin: the source region stretched over the target
// rectangle as StretchBlt does in its default stretch mode (BLACKONWHITE). An
// enlarged pixel is repeated; where a region is reduced, the colour values of the
// source pixels that fall together are combined by bitwise AND, which the painters
// rely on. Wine's StretchBlt drops the extra pixels instead, so reductions are
// done here, one axis at a time, the same way on every system. Empty or negative
// sizes draw nothing and return 0; otherwise the result of the last copy.
int32_t StretchCopy(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
                    int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight);

// Scales the source region (srcX, srcY, srcWidth, srcHeight) onto the target
// rectangle (x, y, width, height) keeping the margins left, top, right, bottom at
// their pixel size: corners are copied, edges stretched one way, the centre both
// ways. All margins 0 stretch the whole region. Scaling is StretchCopy's: an
// enlarged pixel is repeated, pixels that fall together in a reduction are
// combined by AND. With a key, the scaled pixels of
// exactly the key colour leave the target as it was. Returns 0 and draws nothing
// when a size is 0; otherwise the result of the final copy (non-zero when it
// worked), or 1 for a keyed copy. Pieces that come out empty or negative, on a
// target smaller than its margins, are left out.
int32_t DrawNineSlice(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
                      int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t left,
                      int32_t top, int32_t right, int32_t bottom,
                      std::optional<COLORREF> key = std::nullopt);

// Copies a width x height region unscaled, except the source pixels whose colour
// equals key exactly (24 bits); there the target keeps its pixel. The key goes
// through OleTranslateColor first, so a system colour (high bit set, e.g.
// 0x80000000 | COLOR_WINDOW) keys out that colour. palette serves the translation
// and the intermediate surfaces; without one a halftone palette is used, which
// matters only on palette displays.
void BlitKeyed(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
               int32_t srcX, int32_t srcY, COLORREF key, HPALETTE palette = nullptr);

// ---- fill, frame, focus, text

// Fills (x, y)-(x + w, y + h), right and bottom exclusive. Returns FillRect's result.
int32_t FillRectColor(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour);

// The one-pixel outermost ring of that rectangle. Returns FrameRect's result.
int32_t FrameRectColor(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour);

// The system's dotted focus rectangle, drawn by inverting: a second call removes it.
int32_t DrawFocusBox(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h);

// Every caption the skin draws: centred both ways on one line, ellipsis at the end
// when it does not fit. Without DT_NOPREFIX, "&x" underlines x and "&&" draws one
// ampersand.
constexpr UINT kSkinTextFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// Draws the whole text (ANSI, as GetWindowCaption reads it) into the rectangle with
// the context's current font, text colour and background mode. Returns DrawTextA's
// result (the text height, 0 on failure).
int32_t DrawTextInRect(HDC dc, const std::string& text, int32_t x, int32_t y, int32_t w, int32_t h,
                       UINT flags);

// ---- windows

// A window's outer rectangle in screen coordinates. Painters draw on the whole-window
// context, whose (0, 0) is the outer top-left corner, so width and height are their
// W and H.
struct WindowBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width = 0;
    int32_t height = 0;
};
WindowBounds GetWindowBounds(HWND window);

// Widths of the left and top non-client borders (see BorderMetricsFromSizes): the
// vertical scroll bar's width comes off the horizontal difference when the window
// has WS_VSCROLL, the horizontal bar's height off the vertical one when it has
// WS_HSCROLL.
BorderMetrics GetBorderMetrics(HWND window);

// A system metric (SM_CXVSCROLL, SM_CXMENUCHECK, ...) at the DPI the window is
// drawn at: on a monitor of another scale than the system's, the system sizes the
// window's scroll bars, drop-down button and check boxes for that monitor, and the
// skin's faces must land where those parts are.
int32_t WindowMetric(HWND window, int index);

// The class name as GetClassNameA gives it, case unchanged, read into a buffer of
// 255 characters (NUL included); empty when it cannot be read.
std::string GetWindowClassName(HWND window);

// The window's text in the ANSI code page, read at its current length.
std::string GetWindowCaption(HWND window);

}  // namespace mSkinner
