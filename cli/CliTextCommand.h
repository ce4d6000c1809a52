#pragma once
// encrypt-text and decrypt-text: standard input to standard output, in the
// window's hexadecimal form. The text goes through a chunk at a time, so that
// memory stays at a few chunks whatever its size; the output is byte for byte
// what the window's whole-text conversion gives.

#include <cstddef>
#include <string>

#include "cli/CliMain.h"
#include "cli/CliOptions.h"

class cRijndael;
class CliKey;

// How much of standard input is read at a time: large enough that the
// conversions' own cost per call vanishes, small enough to stay in the caches.
inline constexpr size_t kTextChunkBytes = 256 * 1024;

// Format 1. chunkBytes is there for the tests, which make it small to cut the
// input at every kind of place. alreadyRead: the first bytes of standard input,
// read to tell the format, which come before the rest.
int TextCommand(const CliOptions& o, cRijndael& cipher, CliContext& context,
                size_t chunkBytes = kTextChunkBytes, std::string alreadyRead = {});

// Either format: encryption writes o.format; decryption reads format 2 when the
// bytes of the text's first digits are its mark, and format 1 otherwise. A
// format 2 text is held whole in memory (as bytes; its digits are read a chunk
// at a time): nothing goes out before every chunk has passed its check.
int TextCommand(const CliOptions& o, CliKey& key, CliContext& context);
