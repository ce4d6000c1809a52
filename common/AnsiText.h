#pragma once
// Text becomes bytes, and bytes text, through the system's ANSI code page only here.
// Keys and data must convert identically everywhere, or ciphertext made on one side
// would not open on the other: on Windows this is CP_ACP (936, GBK, on the systems
// Zelvora is made for); elsewhere it is code page 936 from our own table of what
// Windows does (CodePage936.h).
//
// Characters the code page cannot hold become a best-fit look-alike or the default
// character ('?'), as the Windows conversion does; no input makes these functions
// fail. Each UTF-16 code unit becomes bytes of its own, and those bytes read back
// as exactly one unit, so a text and its round trip line up unit for unit.

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> TextToAnsi(const std::u16string& text);
std::u16string AnsiToText(const std::vector<uint8_t>& bytes);

// The code page those two convert with: the system's (GetACP) on Windows, which
// need not be 936 there, and 936 elsewhere. Messages about characters the code
// page cannot hold name this one, the one that really lost them.
uint32_t AnsiCodePage();
