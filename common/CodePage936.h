#pragma once
// Code page 936 (GBK) converted exactly as Windows converts it with CP_ACP and no
// flags, from a table made from the Windows conversion itself
// (CodePage936Data.cpp). The builds for other systems use it as their AnsiText,
// so that a key typed anywhere gives the same bytes; the Windows tests hold it
// against the system's own calls.
//
// What Windows does, and so what this does:
// - Text to bytes, one UTF-16 code unit at a time: its one or two bytes, the
//   best-fit bytes of a similar character ("¥" gives those of "￥"), or '?'. A
//   surrogate pair is two units the code page lacks: "??".
// - Bytes to text: a lead byte 81..FE takes the next byte with it and gives one
//   character, '?' when the pair means nothing; a lead byte at the end, or before
//   a zero byte, gives '?' on its own. Other bytes give one character each.

#include <cstdint>
#include <string>
#include <vector>

namespace CodePage936 {

std::vector<uint8_t> TextToBytes(const std::u16string& text);
std::u16string BytesToText(const std::vector<uint8_t>& bytes);

}  // namespace CodePage936
