// The block of names a second start hands the running window comes from
// another process: any length, any units, with or without NULs where ours puts
// them. Reading it must stay inside it, and what ours sends must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/HandedFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the units received, in memory of their own, so that a read past
    // them is the sanitizer's to see; the odd last byte is no unit.
    std::vector<char16_t> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::vector<std::u16string> names = SplitHandedFiles(units.data(), units.size());
    size_t total = 0;
    for (const std::u16string& name : names) {
        if (name.empty() || name.find(u'\0') != std::u16string::npos) std::abort();
        total += name.size() + 1;
    }
    if (total > units.size() + 1) std::abort();

    const std::u16string again = JoinHandedFiles(names);
    if (SplitHandedFiles(again.data(), again.size()) != names) std::abort();
    return 0;
}
