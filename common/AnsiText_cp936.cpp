#include "common/AnsiText.h"

// Off Windows there is no ANSI code page to ask for, so the conversion is pinned to
// code page 936 (GBK), the code page of the systems Zelvora is made for, and done
// with our own table of what Windows does there: a key typed here must give the
// same bytes as the same key typed there, down to the best-fit characters and the
// reading of bytes that are no valid GBK.

#include "common/CodePage936.h"

std::vector<uint8_t> TextToAnsi(const std::u16string& text) {
    return CodePage936::TextToBytes(text);
}

std::u16string AnsiToText(const std::vector<uint8_t>& bytes) {
    return CodePage936::BytesToText(bytes);
}

uint32_t AnsiCodePage() { return 936; }
