#pragma once
// Where zelvora-cli's key comes from: the first line of a key file, or typed on
// the terminal without echo; never the command line, where other users see it.
// And what the key rule makes of it, said where it is not what the person
// would think: a key longer than the key size, a --hex-key that is not the
// right number of digits.

#include <cstdint>
#include <string>
#include <vector>

#include "cli/CliMain.h"
#include "cli/CliOptions.h"
#include "common/FileIo.h"

// The key text. keyFile gets the key file's identity, for telling it apart from
// OUT. Throws CliFailure when no key can be had or the line is no key.
std::u16string KeyText(const CliOptions& o, CliContext& context, FileIdentity& keyFile);

// The key bytes the engine is given, by the program's key rule, from KeyText.
// Refuses (CliFailure) a key the code page would change (unless --lossy) and a
// --hex-key that is not exactly key-bits/4 digits; notes on context.err a key
// whose bytes go past the key size, since only the first ones count.
std::vector<uint8_t> KeyBytes(const CliOptions& o, CliContext& context, FileIdentity& keyFile);
