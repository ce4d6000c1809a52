#pragma once
// The engine's inside, for its own files and its tests; the program calls only
// what skin/mSkinner.h declares. A window is classified once, when it is
// attached; its kind is kept with its other skin properties (SkinProps.h) and
// picks its row in one table of handlers, which SkinWndProc routes every message
// through.

#include <windows.h>

#include <cstdint>
#include <span>

#include "skin/SkinKind.h"
#include "skin/mSkinner.h"

namespace mSkinner {

// ---- attach and detach (SkinAttach_win32.cpp)

// Subclasses one window (a Form: its descendants first), stores its kind and
// gives it the properties of that kind. 1 when attached; 0 for a null or already
// skinned window, or one of another process.
int32_t AttachSkin(HWND window);

// Undoes AttachSkin (a Form: its descendants first). 1 when detached; 0 for a null
// or unskinned window. Detaching the last skinned window releases the sprites.
int32_t DetachSkin(HWND window);

// Enumeration callbacks over a form's descendants; both always continue.
BOOL CALLBACK AttachChildCallback(HWND window, LPARAM extra);
BOOL CALLBACK DetachChildCallback(HWND window, LPARAM extra);

// A form's own share of attach and detach: its descendants.
void AttachDescendants(HWND window);
void DetachDescendants(HWND window);

// The kind of the window's class; a name that cannot be read is Other. Asked at
// attach, and of a window not yet skinned; a skinned window's kind is WindowKind.
SkinKind ClassifyWindow(HWND window);

// Whether the named library exports the named function. A library that is not yet
// loaded is loaded for the question and released again.
bool ExportExists(const char* functionName, const char* libraryName);

// Module state, read by tests and by the leave tracking.
int32_t SkinnedWindowCount();
bool SkinInitialised();
bool HasUserTrackMouseEvent();

// ---- handlers

// Every handler takes the window's previous procedure and the message, forwards
// the message to that procedure (once, unless its painting replaces the window's
// own) and returns the result for the window procedure.
using SkinHandler = LRESULT (*)(WNDPROC previous, HWND window, UINT message, WPARAM wParam,
                                LPARAM lParam);

// The window's own procedure gets the message unchanged. The wide entry keeps
// Unicode windows (the file dialogs' fields among them) free of an ANSI round trip.
inline LRESULT Forward(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

// What the skin does about a message, apart from forwarding it.
using SkinReaction = void (*)(HWND window, WPARAM wParam, LPARAM lParam);

// Most of the skin reacts after the window's own procedure has seen the message,
// so that it draws over whatever the control drew for it and sees everything the
// control changed meanwhile. The result is the window's own.
template <SkinReaction react>
LRESULT After(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = Forward(previous, window, message, wParam, lParam);
    react(window, wParam, lParam);
    return result;
}

// The skin reacts first, then the window's own procedure sees the message.
template <SkinReaction react>
LRESULT Before(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    react(window, wParam, lParam);
    return Forward(previous, window, message, wParam, lParam);
}

// ---- the table of handlers per kind (SkinDispatch_win32.cpp)

// A property a kind carries while skinned, with the value attach gives it.
struct StartValue {
    const char* name;
    int32_t value;
};

// Everything the skin does with a window of one kind. Attach runs `attach`, then
// gives the plain properties their first values; detach runs `detach`, then takes
// exactly those properties away, so the two cannot drift apart. Each message the
// skin takes has one handler per kind; a null one passes the message to the
// window's own procedure unchanged.
struct KindHandlers {
    void (*attach)(HWND window) = nullptr;
    void (*detach)(HWND window) = nullptr;
    std::span<const StartValue> plainState{};

    SkinHandler size = nullptr;
    SkinHandler setFocus = nullptr;
    SkinHandler killFocus = nullptr;
    SkinHandler enable = nullptr;
    SkinHandler paint = nullptr;
    SkinHandler windowPosChanging = nullptr;
    SkinHandler ncPaint = nullptr;
    SkinHandler keyDown = nullptr;
    SkinHandler keyUp = nullptr;
    SkinHandler timer = nullptr;
    SkinHandler getDlgCode = nullptr;
    SkinHandler setStyle = nullptr;
    SkinHandler setText = nullptr;
    SkinHandler setFont = nullptr;
    SkinHandler mouseMove = nullptr;
    SkinHandler lButtonDown = nullptr;
    SkinHandler lButtonUp = nullptr;
    SkinHandler lButtonDblClk = nullptr;
    SkinHandler mouseLeave = nullptr;
};

const KindHandlers& HandlersOf(SkinKind kind);

// The procedure installed on every skinned window. The messages that bring other
// windows in or let this one go are the same for every kind; every other message
// goes to the handler of the window's kind.
LRESULT CALLBACK SkinWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- the push button's fade timer (SkinInput_win32.cpp)

// The opacity (ALPHALEVEL) at which a push button's state image is shown whole.
constexpr int32_t kFullOpacity = 255;

// One timer per button, ticks arriving as WM_TIMER.
constexpr UINT_PTR kFadeTimerId = 1;
constexpr UINT kFadeTimerPeriodMs = 15;

// Start does nothing (0) while one runs; Stop does nothing (0) when none runs.
int32_t StartFadeTimer(HWND window);
int32_t StopFadeTimer(HWND window);

}  // namespace mSkinner
