#pragma once
// The window asks before a command goes on with a key or a data text that the
// ANSI code page cannot hold whole: the characters would become '?' or a
// look-alike, a data text could not be had back, and a key would be another,
// weaker key. 否 is the default; with it the command ends having changed nothing.

#include <cstddef>
#include <string>

#include "app/MainWindowPort.h"

// True when the key text comes through whole or the user agreed to go on.
bool ConfirmKeyText(MainWindowPort& window, const std::u16string& keyText);
// True when the data text comes through whole or the user agreed to go on.
bool ConfirmDataText(MainWindowPort& window, const std::u16string& dataText);

// The questions, for the first character that would be lost and their count.
std::u16string KeyLossQuestion(const std::u16string& firstLost);
std::u16string DataLossQuestion(size_t lostCount, const std::u16string& firstLost);
