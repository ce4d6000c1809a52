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
// True when the box took it.
bool SetTextBoxText(MainWindowPort& window, const std::u16string& text);

// What a text command's result came from, for what to use when it is too long.
enum class TextResult { Encrypted, Decrypted };

// The status after a result too long for the data box: what takes a text of
// that length (the file command, or zelvora-cli's text command). The limit
// itself is in the message just before; without it the caption fits the
// window's width (about 370 of its 540 pixels at 96 DPI) instead of being cut.
extern const char16_t kEncryptedTooLongStatus[];
extern const char16_t kDecryptedTooLongStatus[];

// Ends a text command: the box gets its result by SetTextBoxText's rule, and
// the status goes; for a result too long for the box, the status instead says
// what to use for it, since the size message itself stays word for word.
void ShowTextResult(MainWindowPort& window, const std::u16string& text, TextResult what);
