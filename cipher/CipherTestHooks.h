#pragma once
// What tests and benchmarks may set inside the engines, kept out of
// cRijndael.h and Format2.h so that their readers see only what the program
// calls. The program never calls these. Each holds for the whole process and
// every instance: set it only while no operation runs, and put it back after.

#include <cstdint>
#include <functional>

#include "cipher/cRijndael.h"

namespace cipher_test_hooks {

// Limits every cRijndael to paths up to widest (Table: tables only), for tests
// and benchmarks that compare the paths. Vaes lifts the limit again, the
// environment's (ZELVORA_AES) included.
void SetWidestPath(cRijndael::AesPath widest);

// Called after each chunk's progress has been told, with the number of chunks
// done, on the working thread, so that a test can look at a run while it is
// under way. It may block to hold the run there. Null: nothing is called.
using ChunkHook = std::function<void(uint64_t chunksDone)>;
// By cRijndael's file operations (the .dvp format).
void SetRijndaelChunkHook(ChunkHook hook);
// By format2::Engine's.
void SetFormat2ChunkHook(ChunkHook hook);

}  // namespace cipher_test_hooks
