#pragma once
// Inside the link panel: the six things it draws itself and the keyboard reaches
// after the search box, the search button first and then the five links. The
// panel's accessible object (vbgg_access_win32.cpp) sees the panel only through
// these.

#include <windows.h>

#include <oleacc.h>

#include <string>

#include "linkpanel/LinkUrls.h"

namespace vbgg::items {

inline constexpr int kNone = -1;
inline constexpr int kSearchButton = 0;
// Link i is item 1 + i.
inline constexpr int kFirstLink = 1;
inline constexpr int kCount = kFirstLink + kLinkCount;

inline bool IsLink(int item) { return item >= kFirstLink && item < kCount; }

// Their children's numbers in the panel's accessible object, where child 1 is the
// search box.
inline constexpr LONG kSearchBoxChild = 1;
inline LONG ChildId(int item) { return kSearchBoxChild + 1 + item; }
inline int ItemOfChild(LONG child) {
    return child > kSearchBoxChild && child <= ChildId(kCount - 1)
               ? static_cast<int>(child - kSearchBoxChild - 1)
               : kNone;
}

// The caption: the link's text, or the search button's.
const wchar_t* Caption(int item);

// Whether the window is a panel that has not been destroyed.
bool IsPanel(HWND window);

// The panel's search box (a standard EDIT).
HWND SearchBox(HWND panel);

// The item's rectangle in the panel's client coordinates: where a click takes it.
RECT Rect(HWND panel, int item);

// The item under a point of the client area, or kNone.
int At(HWND panel, POINT client);

// The item that shows the focus mark: kNone unless the panel holds the keyboard.
int Focused(HWND panel);

// Gives the keyboard to the item, as Tab does.
void Focus(HWND panel, int item);

// Opens the item as a click does, once the current message has been handled.
void PostOpen(HWND panel, int item);

}  // namespace vbgg::items

namespace vbgg {

// The panel's answer to WM_GETOBJECT for its client area, made once per panel.
// Clients may hold it after the panel has gone; Disconnect makes every call fail
// from then on.
IAccessible* NewPanelAccessible(HWND panel);
void DisconnectPanelAccessible(IAccessible* accessible);

}  // namespace vbgg
