// Writes down what the program's own Windows conversion (common/AnsiText_win32.cpp,
// the very TextToAnsi and AnsiToText that Zelvora.exe uses) does with every
// input that can tell code pages apart, so that the build for other systems can
// carry the same conversion as a table. Run under Wine with LANG=zh_CN.UTF-8, as
// tools/make-code-page-data.sh does; the output is read by
// tools/make-code-page-data.py, which writes common/CodePage936Data.cpp.
//
//   dump-code-page.exe OUT.txt
//
// One line per input, all numbers in hexadecimal:
//   acp 936            the ANSI code page the dump was made under
//   wine 8.0           the Wine version, when it is Wine
//   U 00A5 A3 A4       a UTF-16 code unit on its own, and its bytes
//   S FF F8F5          a single byte on its own, and its code units
//   P 8140 4E02        two bytes, any first with any second, and their code units
// Every first byte is tried, not only the lead bytes 81..FE, so that the generator
// finds the lead bytes in the dump instead of assuming them.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/AnsiText.h"

namespace {

void WriteUnits(FILE* out, const std::u16string& text) {
    for (char16_t unit : text) std::fprintf(out, " %04X", static_cast<unsigned>(unit));
    std::fputc('\n', out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dump-code-page OUT.txt\n");
        return 2;
    }
    // A dump made under another code page would quietly give the other systems
    // another conversion.
    const UINT acp = GetACP();
    if (acp != 936) {
        std::fprintf(
            stderr, "dump-code-page: the ANSI code page is %u, not 936 (LANG=zh_CN.UTF-8?)\n", acp);
        return 1;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "dump-code-page: cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(out, "acp %u\n", acp);
    using VersionCall = const char* (*)();
    const FARPROC wineVersion = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version");
    if (wineVersion)
        std::fprintf(out, "wine %s\n",
                     reinterpret_cast<VersionCall>(reinterpret_cast<void*>(wineVersion))());

    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        std::fprintf(out, "U %04X", unit);
        for (uint8_t byte : TextToAnsi(std::u16string(1, static_cast<char16_t>(unit))))
            std::fprintf(out, " %02X", byte);
        std::fputc('\n', out);
    }
    for (uint32_t byte = 0; byte <= 0xFF; ++byte) {
        std::fprintf(out, "S %02X", byte);
        WriteUnits(out, AnsiToText({static_cast<uint8_t>(byte)}));
    }
    for (uint32_t first = 0; first <= 0xFF; ++first) {
        for (uint32_t second = 0; second <= 0xFF; ++second) {
            std::fprintf(out, "P %02X%02X", first, second);
            WriteUnits(out,
                       AnsiToText({static_cast<uint8_t>(first), static_cast<uint8_t>(second)}));
        }
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "dump-code-page: cannot finish %s\n", argv[1]);
        return 1;
    }
    return 0;
}
