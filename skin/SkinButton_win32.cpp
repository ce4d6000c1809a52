// Skinned push buttons: four images rendered ahead of time (normal, hover,
// pressed, disabled), each with face, caption and, while focused, the focus
// rectangle. Showing a state is one constant-alpha blend of a ready image over
// what the button shows, so a fade is a series of cheap blends.

#include <algorithm>

#include "common/DottedBox_win32.h"
#include "skin/SkinContrast.h"
#include "skin/SkinDraw.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"
#include "skin/SkinSprites.h"

namespace mSkinner {

namespace {

// One image per state code: normal, hover, pressed, disabled.
constexpr int32_t kImageCount = kStateDisabled + 1;
constexpr int32_t kCaptionInset = 2;
constexpr int32_t kRegionCorner = 3;

// Only a push button the skin made owner-drawn is drawn by it and speaks for its
// old self; a check box, radio button or group box of the "button" class keeps
// its own drawing.
bool DrawnAsPushButton(HWND window) {
    return IsPushButtonStyle(GetSkinProp(window, kPropOldStyle));
}

}  // namespace

void AttachPushButton(HWND window) {
    HDC windowDc = GetWindowDC(window);
    const WindowBounds bounds = GetWindowBounds(window);
    for (int32_t i = 0; i < kImageCount; ++i) {
        HDC surface = CreateCompatibleDC(windowDc);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDc, bounds.width, bounds.height);
        // The placeholder a new memory context holds is a stock bitmap: nothing to free.
        if (surface && bitmap) SelectObject(surface, bitmap);
        SetSkinHandle(window, ImageSurfaceProp(i).c_str(), surface);
        SetSkinHandle(window, ImageBitmapProp(i).c_str(), bitmap);
    }
    RenderButtonImages(window);
    ReleaseDC(window, windowDc);

    const LONG style = GetWindowLongA(window, GWL_STYLE);
    // Owner-drawn, the button's own procedure paints no face under ours.
    if (IsPushButtonStyle(style)) SendMessageW(window, BM_SETSTYLE, BS_OWNERDRAW, TRUE);
    SetSkinProp(window, kPropOldStyle, style);
    SetSkinProp(window, kPropMouseFlag, 0);
    SetSkinProp(window, kPropTimerId, 0);
    SetSkinProp(window, kPropOldState, IsWindowEnabled(window) ? kStateNormal : kStateDisabled);
    SetSkinProp(window, kPropAlphaLevel, 0);
    SetButtonRegion(window, bounds.width, bounds.height);
}

void DetachPushButton(HWND window) {
    for (int32_t i = 0; i < kImageCount; ++i) {
        const std::string surfaceName = ImageSurfaceProp(i);
        const std::string bitmapName = ImageBitmapProp(i);
        HDC surface = GetSkinHandle<HDC>(window, surfaceName.c_str());
        HBITMAP bitmap = GetSkinHandle<HBITMAP>(window, bitmapName.c_str());
        // The context first: a bitmap still selected into one cannot be deleted.
        if (surface) DeleteDC(surface);
        if (bitmap) DeleteObject(bitmap);
        RemoveSkinProp(window, surfaceName.c_str());
        RemoveSkinProp(window, bitmapName.c_str());
    }
    StopFadeTimer(window);
    // The whole word: undoes the owner-draw switch and anything else changed since.
    SetWindowLongA(window, GWL_STYLE, GetSkinProp(window, kPropOldStyle));
    for (const char* name :
         {kPropOldStyle, kPropMouseFlag, kPropTimerId, kPropOldState, kPropAlphaLevel})
        RemoveSkinProp(window, name);
    SetWindowRgn(window, nullptr, TRUE);
}

void SetButtonRegion(HWND window, int32_t width, int32_t height) {
    HRGN region = CreateRoundRectRgn(0, 0, width + 1, height + 1, kRegionCorner, kRegionCorner);
    // The window owns a region it accepted; one it refused is still ours.
    if (region && !SetWindowRgn(window, region, TRUE)) DeleteObject(region);
}

void RenderButtonImages(HWND window) {
    const WindowBounds bounds = GetWindowBounds(window);
    const std::string caption = GetWindowCaption(window);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    const bool focused = GetFocus() == window;
    const int32_t textW = bounds.width - 2 * kCaptionInset;
    const int32_t textH = bounds.height - 2 * kCaptionInset;
    const bool contrast = ContrastMode();

    for (int32_t i = 0; i < kImageCount; ++i) {
        HDC image = GetSkinHandle<HDC>(window, ImageSurfaceProp(i).c_str());
        if (!image) continue;
        // Without a font of its own the button's caption uses the surface's default.
        HGDIOBJ previousFont = font ? SelectObject(image, font) : nullptr;
        SetBkMode(image, TRANSPARENT);
        if (contrast) {
            // The same face, caption and focus in the user's colours: a filled face
            // with a one-pixel outline, the outline and everything on the face ink.
            const ContrastColours colours = ButtonColours(i);
            FillRectColor(image, 0, 0, bounds.width, bounds.height, colours.back);
            FrameRectColor(image, 0, 0, bounds.width, bounds.height, colours.ink);
            SetTextColor(image, colours.ink);
            DrawTextInRect(image, caption, kCaptionInset, kCaptionInset, textW, textH,
                           kSkinTextFlags);
            if (focused)
                DrawDottedBox(image, kCaptionInset, kCaptionInset, textW, textH, colours.ink);
        } else {
            const SpriteRect face = ButtonFace(i);
            DrawNineSlice(image, 0, 0, bounds.width, bounds.height, ButtonSheet(), face.x, face.y,
                          face.width, face.height, kButtonFaceMargin, kButtonFaceMargin,
                          kButtonFaceMargin, kButtonFaceMargin);
            SetTextColor(image, i == kStateDisabled ? DisabledCaptionColor : RGB(0, 0, 0));
            DrawTextInRect(image, caption, kCaptionInset, kCaptionInset, textW, textH,
                           kSkinTextFlags);
            if (focused) DrawFocusBox(image, kCaptionInset, kCaptionInset, textW, textH);
        }
        // The font stays the button's: the surface must not hold it after the button
        // lets it go.
        if (previousFont) SelectObject(image, previousFont);
    }
}

int32_t PaintButton(HWND window, HDC dc) {
    if (!IsWindowEnabled(window)) SetSkinProp(window, kPropOldState, kStateDisabled);
    if (!DrawnAsPushButton(window)) return 0;

    const WindowBounds bounds = GetWindowBounds(window);
    const int32_t state = GetSkinProp(window, kPropOldState);
    // In high contrast a state is shown at once: a blend of two of the user's
    // colours is neither of them, and the fade's steps become whole copies.
    const int32_t alpha = ContrastMode()
                              ? kFullOpacity
                              : std::clamp(GetSkinProp(window, kPropAlphaLevel), 0, kFullOpacity);
    HDC image = GetSkinHandle<HDC>(window, ImageSurfaceProp(state).c_str());

    HDC target = dc ? dc : GetWindowDC(window);
    if (target && image) {
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
        AlphaBlend(target, 0, 0, bounds.width, bounds.height, image, 0, 0, bounds.width,
                   bounds.height, blend);
    }
    if (!dc && target) ReleaseDC(window, target);
    return 0;
}

LRESULT OnPaintPushButton(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                          LPARAM lParam) {
    if (!DrawnAsPushButton(window)) return Forward(previous, window, message, wParam, lParam);

    // A repaint shows the current image whole and ends any fade.
    StopFadeTimer(window);
    SetSkinProp(window, kPropAlphaLevel, kFullOpacity);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    PaintButton(window, dc);
    EndPaint(window, &paint);
    return 0;
}

LRESULT OnGetDlgCode(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT code = Forward(previous, window, message, wParam, lParam);
    if (!DrawnAsPushButton(window)) return code;
    // Owner-drawn, the button's own procedure answers as a plain button: the
    // dialog navigation would then neither make it the default when it takes the
    // focus nor click it on Enter, and Enter would press whichever button was
    // the default before (the 否 of a question, with the focus on 是).
    code &= ~static_cast<LRESULT>(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    const bool isDefault = (GetSkinProp(window, kPropOldStyle) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    return code | DLGC_BUTTON | (isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT OnSetStyle(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto type = static_cast<int32_t>(wParam & BS_TYPEMASK);
    if (!DrawnAsPushButton(window) || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON))
        return Forward(previous, window, message, wParam, lParam);
    const int32_t old = GetSkinProp(window, kPropOldStyle);
    SetSkinProp(window, kPropOldStyle, (old & ~BS_TYPEMASK) | type);
    return Forward(previous, window, message,
                   (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW, lParam);
}

// A dialog renames its buttons after making them: the save dialog's OK button is
// made as 打开(&O) and becomes 保存(&S). Owner-drawn, the button's own procedure
// answers WM_SETTEXT by clearing where its label was and leaving the face to its
// parent, without a WM_PAINT; the new images are put over that at once.
void ButtonTextChanged(HWND window, WPARAM, LPARAM) {
    RenderButtonImages(window);
    if (DrawnAsPushButton(window))
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// With no redraw asked for (a form setting the fonts of controls not yet shown),
// the new images wait for the next paint.
void ButtonFontChanged(HWND window, WPARAM, LPARAM lParam) {
    RenderButtonImages(window);
    if (LOWORD(lParam) != 0 && DrawnAsPushButton(window)) InvalidateRect(window, nullptr, FALSE);
}

void ResizeButtonImages(HWND window, WPARAM, LPARAM) {
    HDC windowDc = GetWindowDC(window);
    const WindowBounds bounds = GetWindowBounds(window);
    for (int32_t i = 0; i < kImageCount; ++i) {
        HDC image = GetSkinHandle<HDC>(window, ImageSurfaceProp(i).c_str());
        HBITMAP bitmap = CreateCompatibleBitmap(windowDc, bounds.width, bounds.height);
        if (!bitmap) continue;  // the old image stays, and stays owned
        if (image) {
            HGDIOBJ replaced = SelectObject(image, bitmap);
            if (replaced) DeleteObject(replaced);
        } else {
            // No surface to hold it: kept under BMPi all the same, so detach frees it,
            // and the bitmap it replaces there is freed now.
            if (auto old = GetSkinHandle<HBITMAP>(window, ImageBitmapProp(i).c_str()))
                DeleteObject(old);
        }
        SetSkinHandle(window, ImageBitmapProp(i).c_str(), bitmap);
    }
    RenderButtonImages(window);
    if (windowDc) ReleaseDC(window, windowDc);
    SetButtonRegion(window, bounds.width, bounds.height);
}

}  // namespace mSkinner
