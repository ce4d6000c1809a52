#pragma once
// encrypt-text and decrypt-text: standard input to standard output, in the
// window's hexadecimal form. The text goes through a chunk at a time, so that
// memory stays at a few chunks whatever its size; the output is byte for byte
// what the window's whole-text conversion gives.

#include <cstddef>

#include "cli/CliMain.h"
#include "cli/CliOptions.h"

class cRijndael;

// How much of standard input is read at a time: large enough that the
// conversions' own cost per call vanishes, small enough to stay in the caches.
inline constexpr size_t kTextChunkBytes = 256 * 1024;

// chunkBytes is there for the tests, which make it small to cut the input
// at every kind of place.
int TextCommand(const CliOptions& o, cRijndael& cipher, CliContext& context,
                size_t chunkBytes = kTextChunkBytes);
