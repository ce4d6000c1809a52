#pragma once
// The engine's handlers and painters, as SkinWndProc reaches them. Every handler
// takes the window's previous procedure and the message, forwards the message to
// that procedure (once, unless its painting replaces the window's own) and returns
// the result for the window procedure.

#include <windows.h>

#include <cstdint>

#include "skin/mSkinner.h"

namespace mSkinner {

using SkinHandler = LRESULT (*)(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                                LPARAM lParam);

// The window's own procedure gets the message unchanged. The wide entry keeps
// Unicode windows (the file dialogs' fields among them) free of an ANSI round trip.
inline LRESULT Forward(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

// ---- dispatch (SkinDispatch_win32.cpp)

// Attaches the other window of an activation when it is owned by this one or is a
// form, then forwards.
LRESULT OnActivate(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- interaction states and fades (SkinInput_win32.cpp)

LRESULT OnSetFocus(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKillFocus(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnEnable(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnWindowPosChanging(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam);
LRESULT OnKeyDown(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyUp(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnTimer(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnMouseMove(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnLButtonDown(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnLButtonUp(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnLButtonDblClk(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnMouseLeave(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Asks for one WM_MOUSELEAVE when the cursor leaves the window, through user32's
// TrackMouseEvent when it exists, else comctl32's _TrackMouseEvent.
void TrackMouseLeave(HWND window);

// Run over the descendants of a released window's parent: every skinned check box
// and option button is repainted normal, forced. Always continues.
BOOL CALLBACK RefreshToggleCallback(HWND window, LPARAM extra);

// ---- push buttons (SkinButton_win32.cpp)

// Draws the four state images (face, caption, focus rectangle while focused) anew.
void RenderButtonImages(HWND window);

// Blends image OLDSTATE over the window at opacity ALPHALEVEL, on dc, or on the
// whole-window context when dc is null. A disabled window shows image 3; a
// check-box-style "button" is not drawn. Always 0.
int32_t PaintButton(HWND window, HDC dc);

// WM_PAINT of a push button: the current image, whole, in place of the window's
// own drawing (check-box-style "button" windows keep theirs).
LRESULT OnPaintPushButton(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                          LPARAM lParam);

// WM_SIZE of every skinned window; push buttons get images and a region of the new size.
LRESULT OnSize(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_GETDLGCODE of a skinned push button: what the button answered before it
// became owner-drawn (a default or non-default push button), so that the dialog
// navigation still moves the default to it and Enter clicks it.
LRESULT OnGetDlgCode(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// BM_SETSTYLE of a skinned push button: the dialog navigation moving the
// default between push buttons. The change is kept in OLDSTYLE (detach gives it
// back) and the button stays owner-drawn.
LRESULT OnSetStyle(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The push button's rounded clip: (0, 0)-(width + 1, height + 1), 3 x 3 corners.
void SetButtonRegion(HWND window, int32_t width, int32_t height);

// ---- check boxes, option buttons, combo boxes, drive lists (SkinToggles_win32.cpp)

// Each draws nothing when asked for the state it drew last and not forced.
int32_t PaintCheckBox(HWND window, int32_t state, bool force);
int32_t PaintOptionButton(HWND window, int32_t state, bool force);
// state becomes 2 while the list is dropped down, in the caller's variable too.
void PaintComboButton(HWND window, HDC dc, int32_t& state, bool force);

// WM_PAINT of the four kinds above.
LRESULT OnPaintToggle(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- headers (SkinHeader_win32.cpp)

// One item in a state (1 hot, 2 pressed, any other normal); index < 0 draws
// nothing. dc null means the whole-window context. Always 0.
int32_t PaintHeaderItem(HWND window, HDC dc, int32_t index, int32_t state);

// WM_PAINT of a header: the whole header by the skin. Always 0.
LRESULT OnPaintHeader(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- paint dispatch, frames, progress bars (SkinFrames_win32.cpp)

LRESULT OnPaint(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnNcPaint(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Frame colour of a window: the border colour, paler when disabled.
COLORREF FrameColour(HWND window);

}  // namespace mSkinner
