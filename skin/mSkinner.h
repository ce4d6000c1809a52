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

}  // namespace mSkinner
