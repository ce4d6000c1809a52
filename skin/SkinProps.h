#pragma once
// Every bit of per-window skin state is a named window property, so a control
// carries its own state and the engine keeps no table of windows. The names are
// ANSI and fixed; other tools that inspect the windows rely on them.

#include <windows.h>

#include <cstdint>
#include <string>

#include "skin/SkinKind.h"

namespace mSkinner {

// The previous window procedure; its presence marks a window as skinned.
constexpr char kPropProcAddr[] = "PROCADDR";
// The window's kind, decided once from its class name at attach; every message
// is routed by it. Kept as the kind's number plus one (see WindowKind).
constexpr char kPropKind[] = "SKINKIND";
// Push buttons: the style word from before attach.
constexpr char kPropOldStyle[] = "OLDSTYLE";
// 1 from the move that asked for a leave notification until that notification.
constexpr char kPropMouseFlag[] = "MOUSEFLAG";
// Push buttons: id of the running fade timer, 0 when none runs.
constexpr char kPropTimerId[] = "TIMERID";
// State code last shown (push buttons) or last drawn (check, option, combo kinds).
constexpr char kPropOldState[] = "OLDSTATE";
// Push buttons: opacity 0-255 of the next blend of the state image.
constexpr char kPropAlphaLevel[] = "ALPHALEVEL";
// Headers: the item held down and the hot item, -1 for none.
constexpr char kPropHdIndex[] = "HDINDEX";
constexpr char kPropHmIndex[] = "HMINDEX";

// Push buttons: the state images ("HDC0".."HDC3") and their bitmaps ("BMP0".."BMP3").
inline std::string ImageSurfaceProp(int32_t state) { return "HDC" + std::to_string(state); }
inline std::string ImageBitmapProp(int32_t state) { return "BMP" + std::to_string(state); }

// 32-bit values, stored sign-extended so that -1 reads back as -1. An absent
// property reads 0.
inline int32_t GetSkinProp(HWND window, const char* name) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(GetPropA(window, name)));
}
inline void SetSkinProp(HWND window, const char* name, int32_t value) {
    SetPropA(window, name, reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)));
}

// Procedures, surfaces and bitmaps are pointer-sized on 64-bit Windows and are kept
// whole: the property store holds a handle-sized value.
template <typename T>
T GetSkinHandle(HWND window, const char* name) {
    return reinterpret_cast<T>(GetPropA(window, name));
}
template <typename T>
void SetSkinHandle(HWND window, const char* name, T value) {
    SetPropA(window, name, reinterpret_cast<HANDLE>(value));
}

inline void RemoveSkinProp(HWND window, const char* name) { RemovePropA(window, name); }

// The kind a window was attached as. Stored one above the kind's number, so that
// Form (0) is not mistaken for a missing property: a window that carries none, or
// a value that is no kind, reads Other.
inline void SetWindowKind(HWND window, SkinKind kind) {
    SetSkinProp(window, kPropKind, static_cast<int32_t>(kind) + 1);
}
inline SkinKind WindowKind(HWND window) {
    const int32_t stored = GetSkinProp(window, kPropKind);
    if (stored < 1 || stored > kSkinKindCount) return SkinKind::Other;
    return static_cast<SkinKind>(stored - 1);
}

// Whether a "button"-class style word (OLDSTYLE) is drawn as a skinned push button.
// Check boxes, radio buttons and group boxes of that class keep their own drawing.
// Bits 1 and 2 tell most of them apart, but an auto radio button (9) and the old
// user button (8) have both clear, so the button type itself decides.
inline bool IsPushButtonStyle(int32_t style) {
    const int32_t type = style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

}  // namespace mSkinner
