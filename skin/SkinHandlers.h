#pragma once
// The engine's handlers, reactions and painters, file by file, as the table of
// handlers per kind (SkinDispatch_win32.cpp) reaches them. A reaction is what the
// skin does about a message besides forwarding it; the table decides whether it
// runs after the window's own procedure (After) or before it (Before). Each one
// is reached only for the kinds whose row names it.

#include <windows.h>

#include <cstdint>

#include "skin/SkinInternal.h"

namespace mSkinner {

// ---- interaction states and fades (SkinInput_win32.cpp)

// Push buttons. Focus, both ways: the images are drawn anew (the focus rectangle
// comes or goes) and the current state's image is faded in.
void ButtonFocus(HWND window, WPARAM wParam, LPARAM lParam);
void ButtonEnable(HWND window, WPARAM wParam, LPARAM lParam);
void ButtonKeyDown(HWND window, WPARAM wParam, LPARAM lParam);
void ButtonKeyUp(HWND window, WPARAM wParam, LPARAM lParam);
// Every tick a push button gets advances its fade, whatever the timer's id; the
// step paints before the tick is passed on.
void ButtonFadeStep(HWND window, WPARAM wParam, LPARAM lParam);
void ButtonMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
// A press, or the second press of a double click.
void ButtonPress(HWND window, WPARAM wParam, LPARAM lParam);
void ButtonRelease(HWND window, WPARAM wParam, LPARAM lParam);
void ButtonLeave(HWND window, WPARAM wParam, LPARAM lParam);

// Check boxes and option buttons, each through its own painter. An option button
// is repainted normal, forced, when its focus comes or goes.
void OptionFocus(HWND window, WPARAM wParam, LPARAM lParam);
void ToggleKeyDown(HWND window, WPARAM wParam, LPARAM lParam);
void ToggleKeyUp(HWND window, WPARAM wParam, LPARAM lParam);
void ToggleMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
void TogglePress(HWND window, WPARAM wParam, LPARAM lParam);
void ToggleRelease(HWND window, WPARAM wParam, LPARAM lParam);
void ToggleLeave(HWND window, WPARAM wParam, LPARAM lParam);

// Combo boxes and drive lists. One that moves or resizes loses whatever hover
// look its button had.
void ComboMoving(HWND window, WPARAM wParam, LPARAM lParam);
void ComboMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
void ComboPress(HWND window, WPARAM wParam, LPARAM lParam);
void ComboRelease(HWND window, WPARAM wParam, LPARAM lParam);
void ComboLeave(HWND window, WPARAM wParam, LPARAM lParam);

// Headers. A press, or the second press of a double click.
void HeaderMouseMove(HWND window, WPARAM wParam, LPARAM lParam);
void HeaderPress(HWND window, WPARAM wParam, LPARAM lParam);
void HeaderRelease(HWND window, WPARAM wParam, LPARAM lParam);
void HeaderLeave(HWND window, WPARAM wParam, LPARAM lParam);

// Asks for one WM_MOUSELEAVE when the cursor leaves the window, through user32's
// TrackMouseEvent when it exists, else comctl32's _TrackMouseEvent.
void TrackMouseLeave(HWND window);

// Run over the descendants of a released window's parent: every skinned check box
// and option button is repainted normal, forced. Always continues.
BOOL CALLBACK RefreshToggleCallback(HWND window, LPARAM extra);

// ---- push buttons (SkinButton_win32.cpp)

// A push button's share of attach: the four image surfaces of its size, drawn;
// owner-draw for a push-button style; its properties with their first values; the
// rounded region. Detach frees the images, stops the fade, gives the style word
// back and takes the properties and the region away.
void AttachPushButton(HWND window);
void DetachPushButton(HWND window);

// Draws the four state images (face, caption, focus rectangle while focused) anew.
void RenderButtonImages(HWND window);

// Blends image OLDSTATE over the window at opacity ALPHALEVEL, on dc, or on the
// whole-window context when dc is null. A disabled window shows image 3; a
// check-box-style "button" is not drawn. Always 0; the input seams' table
// (SkinInputSeams.h) holds it with that type.
int32_t PaintButton(HWND window, HDC dc);

// WM_PAINT of a push button: the current image, whole, in place of the window's
// own drawing (check-box-style "button" windows keep theirs).
LRESULT OnPaintPushButton(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                          LPARAM lParam);

// WM_SETTEXT and WM_SETFONT: the caption lives in the four images, so they are
// drawn again with the text and font the button has now. A new text is shown at
// once, as the button's own procedure would show it; a new font with the next
// paint, at once when the sender asks for a redraw.
void ButtonTextChanged(HWND window, WPARAM wParam, LPARAM lParam);
void ButtonFontChanged(HWND window, WPARAM wParam, LPARAM lParam);

// WM_SIZE: images and a region of the new size.
void ResizeButtonImages(HWND window, WPARAM wParam, LPARAM lParam);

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

// The bits of a combo box's style the skin reads. CBS_SIMPLE's bit is set for the
// two types whose own procedure draws the face, and which act as a button over
// all of it (CBS_SIMPLE, CBS_DROPDOWNLIST); it is clear for the editable
// CBS_DROPDOWN. CBS_DROPDOWN's bit is clear only for CBS_SIMPLE, which has no
// drop-down button.
constexpr LONG kComboOwnFaceBit = CBS_SIMPLE;
constexpr LONG kComboDropButtonBit = CBS_DROPDOWN;

// Each draws nothing when asked for the state it drew last and not forced: 0
// then, else 1.
int32_t PaintCheckBox(HWND window, int32_t state, bool force);
int32_t PaintOptionButton(HWND window, int32_t state, bool force);
// state becomes 2 while the list is dropped down, in the caller's variable too.
void PaintComboButton(HWND window, HDC dc, int32_t& state, bool force);

// After the window's own WM_PAINT: the box or circle normal, forced. Normal even
// under the cursor; the next mouse move brings the hover look back.
void RepaintCheckBox(HWND window, WPARAM wParam, LPARAM lParam);
void RepaintOptionButton(HWND window, WPARAM wParam, LPARAM lParam);

// After the window's own WM_PAINT of a combo that draws its face itself
// (CBS_SIMPLE, CBS_DROPDOWNLIST, drive lists): the flat frame and the button.
void DrawOverOwnCombo(HWND window, WPARAM wParam, LPARAM lParam);

// WM_PAINT of a combo box: over its own face, or, editable, wholly by the skin.
LRESULT OnPaintCombo(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- headers (SkinHeader_win32.cpp)

// One item in a state (1 hot, 2 pressed, any other normal); index < 0 draws
// nothing. dc null means the whole-window context. Always 0; the input seams' table holds
// it with that type, as it holds PaintButton.
int32_t PaintHeaderItem(HWND window, HDC dc, int32_t index, int32_t state);

// WM_PAINT of a header: the whole header by the skin; 0, the message handled.
LRESULT OnPaintHeader(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- frames and progress bars (SkinFrames_win32.cpp)

// After the window's own WM_PAINT: a list's frame with a white ring inside it; a
// grid's frame, when it has a border.
void FrameList(HWND window, WPARAM wParam, LPARAM lParam);
void FrameGrid(HWND window, WPARAM wParam, LPARAM lParam);

// After the window's own WM_NCPAINT: a sunken client edge becomes a flat border.
void PaintFlatBorder(HWND window, WPARAM wParam, LPARAM lParam);

// WM_PAINT and WM_NCPAINT of a progress bar, painted wholly by the skin; 0, the
// message handled.
LRESULT OnPaintProgress(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnNcPaintProgress(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                          LPARAM lParam);

// Frame colour of a window: the border colour, paler when disabled; in high
// contrast window text, grey text when disabled.
COLORREF FrameColour(HWND window, bool contrast);

}  // namespace mSkinner
