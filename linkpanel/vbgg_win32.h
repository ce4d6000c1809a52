#pragma once
// The link panel "vbgg" as a Win32 child control: a search box, the search label
// "淘宝+更多搜索" and five link labels that open shopping pages through OpenUrl.
//
// The main window creates it hidden and runs the date rule once at start:
//
//     HWND panel = vbgg::Create(mainWindow, x, y, width, height, id);
//     ...
//     vbgg::ApplyDateRule(panel);   // in the load steps, after the skin
//
// The panel carries WS_EX_CONTROLPARENT, so dialog navigation (IsDialogMessage in
// the message loop) tabs into its search box once it is shown; its place in the tab
// order is its place in the parent's z-order. Enter in the search box searches even
// when the loop uses IsDialogMessage: the box asks for that key itself.

#include <windows.h>

#include <cstdint>

namespace vbgg {

inline constexpr wchar_t kClassName[] = L"vbgg";

// Registers the class on first use and creates the panel, hidden, at (x, y) with the
// given size in pixels. Its contents are laid out from their sizes in twips at the
// system DPI.
HWND Create(HWND parent, int x, int y, int width, int height, int id);

// Shows the panel from PanelShowDate on, hides it before. The second form reads
// today's local date; it is meant to run once, at start.
void ApplyDateRule(HWND panel, int32_t todaySerial);
void ApplyDateRule(HWND panel);

// The search box (a one-line EDIT), for the tab order and for tests.
HWND SearchBox(HWND panel);

// The panel draws its search button and links itself, so the dialog navigation
// does not know them. The window's message loop hands every message to this before
// IsDialogMessage: a Tab it takes (true) goes from the search box to the search
// button and on through the five links, and from the last link to the control
// after the panel; Shift+Tab goes back the same way, also into the panel from the
// control after it. The item with the keyboard shows a focus mark; Enter or Space
// opens it as a click does, and the arrows move between the items.
bool RouteTabKey(HWND panel, const MSG& msg);

// The colour of link label `index` (0..4) outside high contrast: RGB(0, 0, 192),
// or RGB(255, 0, 0) once the mouse has moved over it. (In high contrast every
// link is drawn in the system's COLOR_HOTLIGHT.)
COLORREF LinkColor(HWND panel, int index);

// The pointing hand shown over the six labels: 32 x 32 monochrome, hot spot (6, 0).
// Made once and shared; never destroy it.
HCURSOR HandCursor();

// Lays the panel's contents out anew at `dpi`, for a parent that moved to a monitor
// of another scale: the search box, the search label and the links from their
// twips, the labels' fonts and the search box's font in their sizes at that DPI
// (the old ones deleted). Create lays them out at the system DPI. The panel's own
// place and size are its parent's to set.
void SetDpi(HWND panel, int32_t dpi);

}  // namespace vbgg
