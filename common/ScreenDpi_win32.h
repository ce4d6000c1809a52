#pragma once
// The system's DPI, which the program's manifest asks to be told (it is DPI
// aware for the whole system, not per monitor): every window reads it here and
// scales its layout once, when it is made.

#include <windows.h>

#include <cstdint>

inline int32_t ScreenDpi() {
    int32_t dpi = 96;
    if (HDC screen = GetDC(nullptr)) {
        // Windows reports the same value across and down.
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    return dpi;
}
