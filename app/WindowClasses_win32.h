#pragma once
// Every window class the program registers, and their names. The skin engine
// decides how to draw a window by its class name, so these are the names the
// forms runtime gave its windows; a superclass keeps the standard control's
// behaviour under such a name.

#include <windows.h>

// The main window.
inline constexpr wchar_t kFormClass[] = L"ThunderRT6FormDC";
inline constexpr wchar_t kCommandButtonClass[] = L"ThunderRT6CommandButton";
inline constexpr wchar_t kCheckBoxClass[] = L"ThunderRT6CheckBox";
inline constexpr wchar_t kComboBoxClass[] = L"ThunderRT6ComboBox";
inline constexpr wchar_t kTextBoxClass[] = L"ThunderRT6TextBox";
// A class of its own, never "button", so that the skin does not take it for a
// push button (ZelvoraControls_win32.h).
inline constexpr wchar_t kFrameClass[] = L"ThunderRT6Frame";
// The window that shows a long file's progress.
inline constexpr wchar_t kProgressWindowClass[] = L"ZelvoraProgress";
// The class name under which the skin knows a progress bar: a superclass of the
// system's msctls_progress32, as the forms runtime's progress bar was.
inline constexpr wchar_t kProgressBarClass[] = L"ProgressBar20WndClass";

struct WindowProcedures {
    WNDPROC form;
    WNDPROC progressWindow;
};

// Registers them all, the first time only; the form's icon comes from the
// program's resources.
void RegisterWindowClasses(HINSTANCE instance, const WindowProcedures& procedures);
