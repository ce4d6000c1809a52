#pragma once
// The skin engine. The main window hands itself over once, at load; from there the
// engine reaches every descendant, attaches the message boxes, dialogs and drop-down
// lists the program opens as they appear, and lets each window go when it is
// destroyed. A skinned window runs the engine's procedure in front of its own and
// keeps all its skin state in window properties (skin/SkinProps.h). The engine's
// inside is skin/SkinInternal.h.

#include <windows.h>

#include <cstdint>

namespace mSkinner {

// First use builds the sprite sheets and looks up TrackMouseEvent; then the window
// is attached: 1 when it was; 0 for a null window, one skinned already or one of
// another process.
int32_t SkinWindow(HWND window);

// Whether a message says that the system's colours or its high-contrast setting
// changed: WM_SYSCOLORCHANGE, or WM_SETTINGCHANGE for SPI_SETHIGHCONTRAST. The
// system sends both to top-level windows only. When it does, the kept answer
// to "is high contrast on?" is forgotten here, so every window that looks at
// such a message has the painters ask the system afresh.
bool NoteSystemColourChange(UINT message, WPARAM wParam);

// Draws a top-level window and everything in it anew in the colours now in
// force: the push buttons' state images are rendered again, and the window with
// all its children, frames included, is invalidated. A skinned top-level window
// does this by itself when such a message reaches it; a window that is not
// skinned but holds skinned controls (a progress window) calls it.
void RepaintInSystemColours(HWND window);

}  // namespace mSkinner
