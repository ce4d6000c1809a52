#pragma once
// Holds the engine's file work after chosen chunks (through its test hook) until
// the test lets it go on: the window, the progress window and whatever else the
// test looks at are then in a known state, with no timing guessed.

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "cipher/CipherTestHooks.h"
#include "cipher/cRijndael.h"

namespace zelvora_test {

// The engine reads and writes a file in chunks of this size.
constexpr size_t kChunk = 4'000'000;
// Four chunks: three full ones and five bytes.
constexpr size_t kBigSize = 3 * kChunk + 5;

class ChunkHold {
public:
    // How long either side waits for the other before the test goes on regardless.
    static constexpr DWORD kWaitMs = 10000;

    explicit ChunkHold(std::set<uint64_t> at) : at_(std::move(at)) {
        for (auto& e : held_) e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        for (auto& e : release_) e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        cipher_test_hooks::SetRijndaelChunkHook([this](uint64_t chunks) {
            if (!at_.count(chunks) || chunks >= held_.size()) return;
            SetEvent(held_[chunks]);
            WaitForSingleObject(release_[chunks], kWaitMs);
        });
    }
    ~ChunkHold() {
        for (HANDLE e : release_) SetEvent(e);
        cipher_test_hooks::SetRijndaelChunkHook(nullptr);
        for (HANDLE e : held_) CloseHandle(e);
        for (HANDLE e : release_) CloseHandle(e);
    }
    ChunkHold(const ChunkHold&) = delete;
    ChunkHold& operator=(const ChunkHold&) = delete;

    bool WaitHeld(uint64_t chunk) {
        return WaitForSingleObject(held_[chunk], kWaitMs) == WAIT_OBJECT_0;
    }
    void Release(uint64_t chunk) { SetEvent(release_[chunk]); }

private:
    std::set<uint64_t> at_;
    std::array<HANDLE, 8> held_{};
    std::array<HANDLE, 8> release_{};
};

}  // namespace zelvora_test
