#include "skin/SkinDraw.h"

#include <olectl.h>

#include <vector>

#include "common/ScreenDpi_win32.h"

namespace mSkinner {

HDC CreateMemSurface(int32_t width, int32_t height) {
    // The display context only lends its pixel format: a bitmap compatible with a
    // memory context would be monochrome.
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return nullptr;
    HDC surface = CreateCompatibleDC(display);
    if (surface) {
        HBITMAP bitmap = CreateCompatibleBitmap(display, width, height);
        if (bitmap) {
            SelectObject(surface, bitmap);  // the placeholder it replaces is a stock object
        } else {
            DeleteDC(surface);
            surface = nullptr;
        }
    }
    DeleteDC(display);
    return surface;
}

void ReleaseMemSurface(HDC surface) {
    if (!surface) return;
    HGDIOBJ bitmap = GetCurrentObject(surface, OBJ_BITMAP);
    DeleteDC(surface);  // first, so that the bitmap is no longer selected anywhere
    DeleteObject(bitmap);
}

namespace {

// Source pixel i of n lands on target pixel i * m / n of m (m < n): each target
// pixel gathers one or more neighbours, in order.
int32_t Landing(int32_t i, int32_t n, int32_t m) {
    return static_cast<int32_t>(static_cast<int64_t>(i) * m / n);
}

// Into `out` (width x srcHeight): the source region's columns, those that land
// together ANDed into one.
void AndColumns(HDC out, int32_t width, HDC source, int32_t srcX, int32_t srcY, int32_t srcWidth,
                int32_t srcHeight) {
    PatBlt(out, 0, 0, width, srcHeight, WHITENESS);  // all bits set: where AND starts from
    for (int32_t i = 0; i < srcWidth; ++i)
        BitBlt(out, Landing(i, srcWidth, width), 0, 1, srcHeight, source, srcX + i, srcY, SRCAND);
}

// Into `out` (width x height): the rows of the width x srcHeight source, likewise.
void AndRows(HDC out, int32_t height, HDC source, int32_t width, int32_t srcHeight) {
    PatBlt(out, 0, 0, width, height, WHITENESS);
    for (int32_t j = 0; j < srcHeight; ++j)
        BitBlt(out, 0, Landing(j, srcHeight, height), width, 1, source, 0, j, SRCAND);
}

void CopyPiece(HDC to, int32_t x, int32_t y, int32_t w, int32_t h, HDC from, int32_t sx,
               int32_t sy) {
    if (w <= 0 || h <= 0) return;
    BitBlt(to, x, y, w, h, from, sx, sy, SRCCOPY);
}

}  // namespace

int32_t StretchCopy(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
                    int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return 0;
    if (width >= srcWidth && height >= srcHeight)
        return StretchBlt(target, x, y, width, height, source, srcX, srcY, srcWidth, srcHeight,
                          SRCCOPY);

    // Columns first, into a surface as high as the source; then rows.
    MemSurface columns(width, srcHeight);
    if (width < srcWidth)
        AndColumns(columns.dc(), width, source, srcX, srcY, srcWidth, srcHeight);
    else
        StretchBlt(columns.dc(), 0, 0, width, srcHeight, source, srcX, srcY, srcWidth, srcHeight,
                   SRCCOPY);
    if (height >= srcHeight)
        return StretchBlt(target, x, y, width, height, columns.dc(), 0, 0, width, srcHeight,
                          SRCCOPY);
    MemSurface rows(width, height);
    AndRows(rows.dc(), height, columns.dc(), width, srcHeight);
    return BitBlt(target, x, y, width, height, rows.dc(), 0, 0, SRCCOPY);
}

int32_t DrawNineSlice(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
                      int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t left,
                      int32_t top, int32_t right, int32_t bottom, std::optional<COLORREF> key) {
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return 0;
    const int32_t W = width, H = height, sw = srcWidth, sh = srcHeight;
    const int32_t L = left, T = top, R = right, B = bottom;

    MemSurface piece(W, H);
    HDC s = piece.dc();
    if (L == 0 && T == 0 && R == 0 && B == 0) {
        StretchCopy(s, 0, 0, W, H, source, srcX, srcY, sw, sh);
    } else {
        // Corners, only where both of their margins are positive.
        if (L > 0 && T > 0) CopyPiece(s, 0, 0, L, T, source, srcX, srcY);
        if (R > 0 && T > 0) CopyPiece(s, W - R, 0, R, T, source, srcX + sw - R, srcY);
        if (L > 0 && B > 0) CopyPiece(s, 0, H - B, L, B, source, srcX, srcY + sh - B);
        if (R > 0 && B > 0) CopyPiece(s, W - R, H - B, R, B, source, srcX + sw - R, srcY + sh - B);
        // Edges, stretched along their length only.
        if (L > 0) StretchCopy(s, 0, T, L, H - T - B, source, srcX, srcY + T, L, sh - T - B);
        if (R > 0)
            StretchCopy(s, W - R, T, R, H - T - B, source, srcX + sw - R, srcY + T, R, sh - T - B);
        if (T > 0) StretchCopy(s, L, 0, W - L - R, T, source, srcX + L, srcY, sw - L - R, T);
        if (B > 0)
            StretchCopy(s, L, H - B, W - L - R, B, source, srcX + L, srcY + sh - B, sw - L - R, B);
        // The centre, both ways.
        StretchCopy(s, L, T, W - L - R, H - T - B, source, srcX + L, srcY + T, sw - L - R,
                    sh - T - B);
    }

    if (!key) return BitBlt(target, x, y, W, H, s, 0, 0, SRCCOPY);
    BlitKeyed(target, x, y, W, H, s, 0, 0, *key);
    return 1;
}

void BlitKeyed(HDC target, int32_t x, int32_t y, int32_t width, int32_t height, HDC source,
               int32_t srcX, int32_t srcY, COLORREF key, HPALETTE palette) {
    if (width <= 0 || height <= 0) return;
    const int32_t w = width, h = height;

    HPALETTE ownPalette = palette ? nullptr : CreateHalftonePalette(target);
    HPALETTE pal = palette ? palette : ownPalette;
    COLORREF rgb = 0;
    if (OleTranslateColor(key, pal, &rgb) != S_OK) rgb = key;
    rgb &= 0x00FFFFFF;

    {
        // A: what the target shows now; B: the source region.
        MemSurface background(w, h), sprite(w, h);
        HDC a = background.dc(), b = sprite.dc();
        if (pal) {
            SelectPalette(a, pal, FALSE);
            RealizePalette(a);
            SelectPalette(b, pal, FALSE);
            RealizePalette(b);
        }
        BitBlt(a, 0, 0, w, h, target, x, y, SRCCOPY);
        BitBlt(b, 0, 0, w, h, source, srcX, srcY, SRCCOPY);

        // M: 1 where B has the key colour. Colour-to-monochrome copies turn the
        // source's background colour into 1 and every other colour into 0.
        HDC m = CreateCompatibleDC(target);
        HBITMAP maskBitmap = CreateBitmap(w, h, 1, 1, nullptr);
        HGDIOBJ maskPlaceholder = m && maskBitmap ? SelectObject(m, maskBitmap) : nullptr;
        SetBkColor(b, rgb);
        BitBlt(m, 0, 0, w, h, b, 0, 0, SRCCOPY);

        // Monochrome-to-colour copies turn 0 into the text colour and 1 into the
        // background colour of the destination: black and white here.
        SetTextColor(b, RGB(0, 0, 0));
        SetBkColor(b, RGB(255, 255, 255));
        BitBlt(b, 0, 0, w, h, m, 0, 0, 0x220326);  // B AND NOT M: key pixels black
        SetTextColor(a, RGB(0, 0, 0));
        SetBkColor(a, RGB(255, 255, 255));
        BitBlt(a, 0, 0, w, h, m, 0, 0, SRCAND);    // A AND M: only the key pixels' background
        BitBlt(a, 0, 0, w, h, b, 0, 0, SRCPAINT);  // A OR B
        BitBlt(target, x, y, w, h, a, 0, 0, SRCCOPY);

        if (maskPlaceholder) SelectObject(m, maskPlaceholder);
        if (maskBitmap) DeleteObject(maskBitmap);
        if (m) DeleteDC(m);
    }  // the surfaces go before the palette selected into them
    if (ownPalette) DeleteObject(ownPalette);
}

int32_t FillRectColor(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour) {
    const RECT rc{x, y, x + w, y + h};
    HBRUSH brush = CreateSolidBrush(colour);
    const int32_t result = FillRect(dc, &rc, brush);
    DeleteObject(brush);
    return result;
}

int32_t FrameRectColor(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour) {
    const RECT rc{x, y, x + w, y + h};
    HBRUSH brush = CreateSolidBrush(colour);
    const int32_t result = FrameRect(dc, &rc, brush);
    DeleteObject(brush);
    return result;
}

int32_t DrawFocusBox(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h) {
    const RECT rc{x, y, x + w, y + h};
    return DrawFocusRect(dc, &rc);
}

int32_t DrawTextInRect(HDC dc, const std::string& text, int32_t x, int32_t y, int32_t w, int32_t h,
                       UINT flags) {
    RECT rc{x, y, x + w, y + h};
    return DrawTextA(dc, text.c_str(), -1, &rc, flags);
}

WindowBounds GetWindowBounds(HWND window) {
    RECT rc{};
    GetWindowRect(window, &rc);
    return {rc.left, rc.top, rc.right, rc.bottom, rc.right - rc.left, rc.bottom - rc.top};
}

BorderMetrics GetBorderMetrics(HWND window) {
    const WindowBounds outer = GetWindowBounds(window);
    RECT client{};
    GetClientRect(window, &client);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const int32_t vScroll = (style & WS_VSCROLL) ? WindowMetric(window, SM_CXVSCROLL) : 0;
    const int32_t hScroll = (style & WS_HSCROLL) ? WindowMetric(window, SM_CYHSCROLL) : 0;
    return BorderMetricsFromSizes(outer.width, outer.height, client.right - client.left,
                                  client.bottom - client.top, vScroll, hScroll);
}

int32_t WindowMetric(HWND window, int index) {
    return SystemMetricForDpi(index, WindowDpi(window));
}

std::string GetWindowClassName(HWND window) {
    char buffer[255] = {};
    if (GetClassNameA(window, buffer, sizeof buffer) <= 0) return {};
    return std::string(buffer);  // up to the first NUL
}

std::string GetWindowCaption(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(window, buffer.data(), length + 1);
    return std::string(buffer.data(), static_cast<size_t>(got > 0 ? got : 0));
}

}  // namespace mSkinner
