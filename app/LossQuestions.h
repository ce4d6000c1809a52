#pragma once
// The window asks before a command goes on with a key or a data text that the
// ANSI code page cannot hold whole: the characters would become '?' or a
// look-alike, a data text could not be had back, and a key would be another,
// weaker key. 否 is the default; with it the command ends having changed nothing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/MainWindowPort.h"

// True when the key text comes through whole or the user agreed to go on.
bool ConfirmKeyText(MainWindowPort& window, const std::u16string& keyText);
// True when the data text comes through whole or the user agreed to go on.
bool ConfirmDataText(MainWindowPort& window, const std::u16string& dataText);
// True when the key text's bytes all count for a key of keyBits, or the user
// agreed that those beyond keyBits / 8 bytes play no part.
bool ConfirmKeyLength(MainWindowPort& window, const std::u16string& keyText, int32_t keyBits);
