// Any text may be pasted into the data box and handed to HexToBytes: it must take
// every code unit without reading out of bounds, and what BytesToHex writes must
// read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/TextForms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));

    std::vector<uint8_t> bytes;
    const int32_t count = HexToBytes(text, bytes);
    if (count < 0 || static_cast<size_t>(count) != bytes.size() || bytes.size() > text.size() / 2)
        std::abort();

    if (count > 0) {
        const int32_t group = 1 + (size % 31);
        std::vector<uint8_t> again;
        if (HexToBytes(BytesToHex(bytes, count, group), again) != count || again != bytes)
            std::abort();
    }
    return 0;
}
