#pragma once
// The skin engine. The main window hands itself over once, at load; from there the
// engine reaches every descendant, attaches the message boxes, dialogs and drop-down
// lists the program opens as they appear, and lets each window go when it is
// destroyed. A skinned window runs SkinWndProc in front of its own procedure and
// keeps all its skin state in window properties (skin/SkinProps.h).

#include <windows.h>

#include <cstdint>

#include "skin/SkinKind.h"

namespace mSkinner {

// First use builds the sprite sheets and looks up TrackMouseEvent; then the window
// is attached. Returns AttachSkin's result.
int32_t SkinWindow(HWND window);

// Subclasses one window (a Form: its descendants first) and gives it the
// properties of its kind. 1 when attached; 0 for a null or already skinned window.
int32_t AttachSkin(HWND window);

// Undoes AttachSkin (a Form: its descendants first). 1 when detached; 0 for a null
// or unskinned window. Detaching the last skinned window releases the sprites.
int32_t DetachSkin(HWND window);

// Enumeration callbacks over a form's descendants; both always continue.
BOOL CALLBACK AttachChildCallback(HWND window, LPARAM extra);
BOOL CALLBACK DetachChildCallback(HWND window, LPARAM extra);

// The kind of the window's class; a name that cannot be read is Other.
SkinKind ClassifyWindow(HWND window);

// Whether the named library exports the named function. A library that is not yet
// loaded is loaded for the question and released again.
bool ExportExists(const char* functionName, const char* libraryName);

// The procedure installed on every skinned window.
LRESULT CALLBACK SkinWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The push button's fade timer: id 1, every 15 ms, ticks arriving as WM_TIMER.
// Start does nothing (0) while one runs; Stop does nothing (0) when none runs.
int32_t StartFadeTimer(HWND window);
int32_t StopFadeTimer(HWND window);

// Module state, read by tests and by the leave tracking.
int32_t SkinnedWindowCount();
bool SkinInitialised();
bool HasUserTrackMouseEvent();

}  // namespace mSkinner
