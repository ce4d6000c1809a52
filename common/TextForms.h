#pragma once
// The forms in which Zelvora's bytes meet text, for the window and zelvora-cli
// alike: the grouped hexadecimal form of ciphertext, the key rule that turns a
// key text into key bytes, and where a decrypted text ends. Ciphertext made on
// one side must open on the other, so each rule is written once, here.

#include <cstdint>
#include <string>
#include <vector>

// Upper-case digit pairs, two spaces before every group-th byte after the first.
std::u16string BytesToHex(const std::vector<uint8_t>& bytes, int32_t count, int32_t group);
// Reads digit pairs, judging each code unit by its low byte and skipping all else;
// a lone last digit is dropped. Returns the number of bytes put into bytes.
int32_t HexToBytes(const std::u16string& text, std::vector<uint8_t>& bytes);

// The key text's ANSI bytes cut or zero-filled to 32; no hashing. The engine
// takes the first KeyBits/8 of them.
std::vector<uint8_t> AnsiKeyBytes(const std::u16string& keyText);
// The key rule. In hex mode: the key text's digits when they give exactly
// keyBits/8 bytes; otherwise (and always outside hex mode) AnsiKeyBytes.
std::vector<uint8_t> KeyBytesFromText(const std::u16string& keyText, bool hexMode, int32_t keyBits);
// Whether that rule takes the key text's digits as the key bytes, so that the
// text itself is never converted (and loses nothing to the code page).
bool KeyIsHexDigits(const std::u16string& keyText, bool hexMode, int32_t keyBits);

// A decrypted text ends before its first NUL. The zero bytes that fill the last
// block become NULs, and so does a zero byte inside the text; the data box
// keeps text only up to the first of them, and stored texts are read back that
// way.
std::u16string TextBeforeFirstNul(const std::u16string& text);

// A count as the messages show it: plain decimal digits, no grouping.
std::u16string DecimalText(uint64_t value);
