#pragma once
// What a window does again when it comes to a monitor of another scale: its
// controls placed from their twips, and its fonts made anew in their sizes there.
// The main window, the link panel and the progress window all do it this way.

#include <windows.h>

#include <cstdint>
#include <utility>

#include "common/Twips.h"

// A control's rectangle in pixels at `dpi`, within its container.
inline RECT PixelRect(const TwipsBox& box, int32_t dpi) {
    const PixelBox pixels = TwipsToPixels(box, dpi);
    return {pixels.left, pixels.top, pixels.right, pixels.bottom};
}

// A font the window made and owns, deleted when it is replaced or the owner goes.
// A control given a font by WM_SETFONT keeps the handle, not a copy, and draws
// with it until it is given another: so the old font is deleted only once every
// control that showed it has been handed the new one.
class DpiFont {
public:
    DpiFont() = default;
    ~DpiFont() {
        if (font_) DeleteObject(font_);
    }
    DpiFont(const DpiFont&) = delete;
    DpiFont& operator=(const DpiFont&) = delete;

    HFONT Get() const { return font_; }

    // Makes the font `look` describes, calls handOver(newFont) to give it to
    // whatever shows this one, and then deletes the one held before. When the
    // system makes no such font, the old one stays, handOver is not called, and
    // the answer is false.
    template <typename HandOver>
    bool Remake(const LOGFONTW& look, HandOver&& handOver) {
        HFONT made = CreateFontIndirectW(&look);
        if (!made) return false;
        HFONT old = std::exchange(font_, made);
        handOver(made);
        if (old) DeleteObject(old);
        return true;
    }

    // Holds no font of its own any more: handOver() gives what showed it another
    // one (a stock font, which nobody deletes) before it is deleted.
    template <typename HandOver>
    void Release(HandOver&& handOver) {
        HFONT old = std::exchange(font_, nullptr);
        handOver();
        if (old) DeleteObject(old);
    }

private:
    HFONT font_ = nullptr;
};
