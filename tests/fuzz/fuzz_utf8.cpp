// UTF-8 arrives from key files, pipes and terminals. The strict reading must
// refuse exactly what is not well-formed (what it takes writes back to the same
// bytes), the reading for messages must take everything, and both readings and
// the one that reuses its text must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto text = Utf8ToText(bytes);
    // A text left over from the input before, as a reader piece by piece has.
    static std::u16string reused;
    const bool reusedOk = Utf8ToText(bytes, reused);
    if (reusedOk != text.has_value()) std::abort();

    const std::u16string shown = Utf8ToTextReplacing(bytes);
    if (text) {
        if (reused != *text || shown != *text) std::abort();
        if (TextToUtf8(*text) != bytes) std::abort();
        std::string appended = "x";
        AppendUtf8(*text, appended);
        if (appended != "x" + bytes) std::abort();
    } else if (shown.find(u'\uFFFD') == std::u16string::npos) {
        // Refused bytes show at least one replacement character.
        std::abort();
    }
    if (shown.size() > bytes.size()) std::abort();

    // Any UTF-16, lone surrogates included, becomes UTF-8 the strict reading takes.
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (!Utf8ToText(TextToUtf8(units))) std::abort();
    return 0;
}
