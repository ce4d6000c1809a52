#pragma once
// What the interaction handlers reach outside themselves: the painters they call,
// the leave request and the question whether the cursor is over a window. The
// handlers go through this table, so a test can put recorders in its place and
// see which painter ran, in which state and in what order, without depending on
// where a real cursor happens to be. The program never changes the table.

#include <windows.h>

#include <cstdint>

namespace mSkinner {

struct InputSeams {
    int32_t (*paintButton)(HWND window, HDC dc);
    void (*renderButtonImages)(HWND window);
    int32_t (*paintCheckBox)(HWND window, int32_t state, bool force);
    int32_t (*paintOptionButton)(HWND window, int32_t state, bool force);
    void (*paintComboButton)(HWND window, HDC dc, int32_t& state, bool force);
    int32_t (*paintHeaderItem)(HWND window, HDC dc, int32_t index, int32_t state);
    void (*trackMouseLeave)(HWND window);
    bool (*cursorOverWindow)(HWND window);
};

// The engine's own functions.
InputSeams DefaultInputSeams();

// The table the handlers use; starts as DefaultInputSeams().
InputSeams& CurrentInputSeams();

// Whether the window under the cursor at this moment is this very window (a child
// of it, or its parent, does not count).
bool CursorOverWindow(HWND window);

// One leave request for the window, through user32's TrackMouseEvent or through
// comctl32's _TrackMouseEvent. TrackMouseLeave chooses by HasUserTrackMouseEvent().
// Returns the call's result.
BOOL RequestMouseLeave(HWND window, bool throughUser32);

}  // namespace mSkinner
