#include "common/AnsiText.h"
// placeholder, to be written
std::vector<uint8_t> TextToAnsi(const std::u16string&) { return {}; }
std::u16string AnsiToText(const std::vector<uint8_t>&) { return {}; }
