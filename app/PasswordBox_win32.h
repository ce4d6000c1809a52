#pragma once
// The key box as a screen reader and other programs see it. The system's proxy
// for an edit it does not recognise by class (Wine's, for one) names the box by
// its text, which here is the key; and a message sent from elsewhere could read
// the text outright. The box keeps its own behaviour for the program.

#include <windows.h>

// From now on the box answers WM_GETOBJECT for its client area itself, as an
// editable text named `name` that is protected and gives no value, and it answers
// WM_GETTEXT and WM_GETTEXTLENGTH sent from another thread or program with
// nothing. The program's own thread reads the key with the usual messages.
void GuardPasswordBox(HWND box, const wchar_t* name);
