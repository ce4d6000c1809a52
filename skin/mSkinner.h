#pragma once
// The skin engine's entry point. The main window hands itself over once, at load;
// from there the engine is meant to reach every descendant and every dialog the
// program opens.

#include <windows.h>

#include <cstdint>

namespace mSkinner {

// Not drawing anything yet: the windows keep the standard look. Returns 0.
int32_t SkinWindow(HWND hWnd);

}  // namespace mSkinner
