#pragma once
// The two controls of the main window that are more than a standard control:
// the frame, a captioned etched box that only groups controls visually, and the
// data box, a multi-line edit that lets Tab leave it.

#include <windows.h>

// The frame keeps its font in its window's extra bytes.
inline constexpr int kFrameExtraBytes = sizeof(LONG_PTR);
LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Subclasses the data box (the window's multi-line text box).
void SubclassDataBox(HWND dataBox);
