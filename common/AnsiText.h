#pragma once
// Text becomes bytes, and bytes text, through the system's ANSI code page only here.
// Keys and data must convert identically everywhere, or ciphertext made on one side
// would not open on the other: on Windows this is CP_ACP (936, GBK, on the systems
// Zelvora is made for); elsewhere it is CP936 through iconv.
//
// Characters the code page cannot hold become its default character ('?'), as the
// Windows conversion does; no input makes these functions fail.

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> TextToAnsi(const std::u16string& text);
std::u16string AnsiToText(const std::vector<uint8_t>& bytes);
