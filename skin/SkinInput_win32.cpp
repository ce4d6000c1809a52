// Interaction states: hover, press, focus and the push button's fades.
// Not drawn yet: every handler passes the message on unchanged.

#include "skin/SkinHandlers.h"

namespace mSkinner {

LRESULT OnSetFocus(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnKillFocus(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnEnable(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnWindowPosChanging(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnKeyDown(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnKeyUp(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnTimer(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnMouseMove(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnLButtonDown(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnLButtonUp(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnLButtonDblClk(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}
LRESULT OnMouseLeave(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}

void TrackMouseLeave(HWND) {}

BOOL CALLBACK RefreshToggleCallback(HWND, LPARAM) { return TRUE; }

}  // namespace mSkinner
