#pragma once
// The DPI the program's windows are drawn at. The manifest makes the program
// aware of each monitor's DPI (per-monitor v2, Windows 10 1703 on; of the system
// DPI before that): a window is laid out at its own DPI, and again at the new one
// when it moves to a monitor of another scale (WM_DPICHANGED). The calls that
// tell a window's DPI and give metrics for a DPI came with Windows 10, and the
// program still runs on Windows 7 and 8: they are looked up at run time, and
// without them every window is at the system DPI, where the old calls answer.

#include <windows.h>

#include <cstdint>

// The system's DPI: the one windows are made at before they know a monitor. It
// is fixed for the life of the process (a new one takes a new sign-in), and the
// skin asks for it in its painters, so it is read once.
inline int32_t ScreenDpi() {
    static const int32_t dpi = [] {
        int32_t read = 96;
        if (HDC screen = GetDC(nullptr)) {
            // Windows reports the same value across and down.
            read = GetDeviceCaps(screen, LOGPIXELSY);
            ReleaseDC(nullptr, screen);
        }
        return read;
    }();
    return dpi;
}

namespace screen_dpi_detail {

// user32's export `name`, or null on a system that lacks it.
template <typename Function>
Function User32Call(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
               : nullptr;
}

}  // namespace screen_dpi_detail

// The DPI `window` is drawn at (GetDpiForWindow), or the system's.
inline int32_t WindowDpi(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        screen_dpi_detail::User32Call<GetDpiForWindowCall>("GetDpiForWindow");
    if (getDpiForWindow && window)
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int32_t>(dpi);
    return ScreenDpi();
}

// A system metric (SM_CXVSCROLL, ...) as it is at `dpi`. At the system DPI it is
// the system's own answer, exactly as GetSystemMetrics gives it.
inline int32_t SystemMetricForDpi(int index, int32_t dpi) {
    using GetSystemMetricsForDpiCall = int(WINAPI*)(int, UINT);
    static const auto forDpi =
        screen_dpi_detail::User32Call<GetSystemMetricsForDpiCall>("GetSystemMetricsForDpi");
    const int32_t system = ScreenDpi();
    if (dpi == system) return GetSystemMetrics(index);
    if (forDpi) return forDpi(index, static_cast<UINT>(dpi));
    return MulDiv(GetSystemMetrics(index), dpi, system);
}

// The outer rectangle of a window whose client area is width x height at `dpi`:
// its frame and caption are the system's and grow with the DPI too.
inline RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, int32_t dpi) {
    using AdjustForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi =
        screen_dpi_detail::User32Call<AdjustForDpiCall>("AdjustWindowRectExForDpi");
    RECT rc = {0, 0, width, height};
    if (dpi != ScreenDpi() && adjustForDpi)
        adjustForDpi(&rc, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else
        AdjustWindowRectEx(&rc, style, FALSE, exStyle);
    return rc;
}

// The system's message font as it is at `dpi`: the font every control of the
// program keeps, in its size for that DPI.
inline LOGFONTW MessageFontForDpi(int32_t dpi) {
    using ParametersForDpiCall = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    static const auto parametersForDpi =
        screen_dpi_detail::User32Call<ParametersForDpiCall>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    const int32_t system = ScreenDpi();
    if (dpi != system && parametersForDpi &&
        parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                         static_cast<UINT>(dpi)))
        return metrics.lfMessageFont;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    if (dpi != system)
        metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, system);
    return metrics.lfMessageFont;
}
