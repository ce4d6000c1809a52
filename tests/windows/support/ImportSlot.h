#pragma once
// The import-table slots of this test program. The program's own code, linked
// into the test, reaches every system call through one of them, so a test can
// put a function of its own in the place of a system call (to count calls, to
// play the system's answer, to refuse as another Windows would) and put the
// real one back afterwards. The system's DLLs calling each other are not
// affected.

#include <windows.h>

#include <cstring>

namespace import_slot {

// The slot through which this executable calls function from dll (any DLL when
// dll is null), or null when it does not import it by name.
inline void** Find(const char* dll, const char* function) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (dll && _stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
        // Without the name table the slots hold only addresses: nothing to match.
        if (entry->OriginalFirstThunk == 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// Writes value into the slot (import tables are read-only once loaded) and
// gives back what it held.
inline void* Swap(void** slot, void* value) {
    DWORD old = 0;
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &old);
    void* previous = *slot;
    *slot = value;
    VirtualProtect(slot, sizeof(void*), old, &old);
    return previous;
}

}  // namespace import_slot
