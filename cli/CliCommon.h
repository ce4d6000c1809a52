#pragma once
// What the commands of zelvora-cli share: how a command gives up, and how the
// engine's own messages and the code page's losses reach the user.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "cipher/Format2.h"
#include "cipher/cRijndael.h"
#include "cli/CliOptions.h"
#include "cli/LossRefusal.h"

// A command that cannot go on: the exit code and what standard error says.
struct CliFailure {
    int code;
    std::string message;
};

// The engine's own messages, word for word as the program shows them; the
// program's "\r\n" line breaks become this terminal's. before runs first (it
// ends a progress line, so the message starts a line of its own).
void TellEngineMessages(cRijndael& cipher, std::ostream& err,
                        const std::function<void()>& before = nullptr);

// Unless --lossy: a key or text that the code page would change is refused (CliFailure).
void RefuseLoss(const std::u16string& input, LossyInput what, const CliOptions& o);

// Where a format 2 decryption's result was going, for what its refusal says
// became of it.
enum class Format2Destination {
    File,            // OUT: nothing written, an existing OUT left as it was
    StandardOutput,  // the chunks before a failing one may have gone out
    Text,            // decrypt-text, which holds the text until it is whole
};

// How a format 2 decryption that did not end Written is told, and its exit
// code: a wrong key (certain), damage at a chunk or in the length, a header
// that is damaged or from a newer program. name names the input as the user
// gave it; size is its length where known (a cut or lengthened file is told by
// it); bytesOut what had gone to standard output.
CliFailure Format2Refusal(cRijndael::FileOutcome outcome, const format2::Damage& damage,
                          const std::string& name, std::optional<uint64_t> size,
                          Format2Destination destination, uint64_t bytesOut = 0);
