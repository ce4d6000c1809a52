#pragma once
// What the commands of zelvora-cli share: how a command gives up, and how the
// engine's own messages and the code page's losses reach the user.

#include <functional>
#include <iosfwd>
#include <string>

#include "cli/CliOptions.h"
#include "cli/LossRefusal.h"

class cRijndael;

// A command that cannot go on: the exit code and what standard error says.
struct CliFailure {
    int code;
    std::string message;
};

// The engine's own messages, word for word as the program shows them; the
// program's "\r\n" line breaks become this terminal's. before runs first (it
// ends a progress line, so the message starts a line of its own).
void TellEngineMessages(cRijndael& cipher, std::ostream& err,
                        std::function<void()> before = nullptr);

// Unless --lossy: a key or text that the code page would change is refused (CliFailure).
void RefuseLoss(const std::u16string& input, LossyInput what, const CliOptions& o);
