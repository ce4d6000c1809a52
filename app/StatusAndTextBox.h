#pragma once
// What every part of the program does to the main window's caption and data box
// in the same way: the commands of both halves and the window itself.

#include <string>

#include "app/MainWindowPort.h"

// Caption "Zelvora" for an empty status, else "Zelvora - " + status.
void Status(MainWindowPort& window, const std::u16string& TheStatus);

// Refuses (with the 64k message) a text of 65536 characters or more, NULs counted;
// otherwise the box gets the text up to its first NUL (TextBeforeFirstNul).
// True when the box took it.
bool SetTextBoxText(MainWindowPort& window, const std::u16string& text);

// What a text command's result came from, for what to use when it is too long.
enum class TextResult { Encrypted, Decrypted };

// Ends a text command: the box gets its result by SetTextBoxText's rule, and
// the status goes; for a result too long for the box, the status instead says
// what to use for it (the file command, or zelvora-cli's text command), since
// the size message itself stays word for word. The limit is in that message;
// without it the caption fits the window's width (about 370 of its 540 pixels
// at 96 DPI) instead of being cut.
void ShowTextResult(MainWindowPort& window, const std::u16string& text, TextResult what);
