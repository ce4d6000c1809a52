#pragma once
// The data of code page 936 as Windows converts it, generated into
// CodePage936Data.cpp by tools/make-code-page-data.py; CodePage936.cpp holds the
// rules that turn it into a conversion.

#include <cstdint>
#include <span>
#include <string_view>

namespace CodePage936 {

extern const uint8_t kDefaultByte;   // written for a code unit the code page lacks
extern const char16_t kDefaultUnit;  // read for an invalid pair or a lone lead byte
extern const uint8_t kFirstLead;     // the lead bytes, which take the next byte with
extern const uint8_t kLastLead;      // them (unless it is a zero byte)
extern const uint8_t kFirstSecond;   // the second bytes that can make a character;
extern const uint8_t kLastSecond;    // any other gives kDefaultUnit

// Each byte read on its own.
extern const char16_t kSingleByte[256];
// One row for each lead byte, kFirstLead first; in each, the characters of the
// second bytes kFirstSecond..kLastSecond.
extern const std::span<const std::u16string_view> kLeadRows;

// Characters that no byte sequence gives, and the bytes Windows writes for them
// instead of the default byte: one byte when code < 0x100, else high byte first.
struct BestFit {
    char16_t unit;
    uint16_t code;
};
extern const std::span<const BestFit> kBestFit;

}  // namespace CodePage936
