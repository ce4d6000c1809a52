#pragma once
// What every part of the program does to the main window's caption and data box
// in the same way: the commands of both halves and the window itself.

#include <string>

#include "app/MainWindowPort.h"

extern const char16_t kAppTitle[];  // u"Zelvora"

// Caption "Zelvora" for an empty status, else "Zelvora - " + status.
void Status(MainWindowPort& window, const std::u16string& TheStatus);

// Refuses (with the 64k message) a text of 65536 characters or more, NULs counted;
// otherwise the box gets the text up to its first NUL (TextBeforeFirstNul).
void SetTextBoxText(MainWindowPort& window, const std::u16string& text);
