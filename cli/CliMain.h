#pragma once
// zelvora-cli's whole behaviour, apart from main: the streams and the terminal
// come in from outside, so the tests run exactly this with strings for streams.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/OpenStreams.h"
#include "cli/Terminal.h"

// Exit codes; --help lists them for scripts.
namespace CliExit {
constexpr int kOk = 0;
constexpr int kFailed = 1;         // something unforeseen; the message says what
constexpr int kUsage = 2;          // the command line is wrong, or no key can be had
constexpr int kRefused = 3;        // the input or key cannot be used; nothing written
constexpr int kFileFailure = 4;    // a file could not be read or written
constexpr int kWrongKey = 5;       // the key (or key size) looks wrong; written only on --force
constexpr int kDamaged = 6;        // a format 2 input changed, cut or damaged; nothing written
constexpr int kStoppedBase = 128;  // plus the signal that stopped a file command
}  // namespace CliExit

struct CliContext {
    CliContext(std::istream& input, std::ostream& output, std::ostream& errors,
               std::function<TypedKey()> keyAsker = {}, bool showProgress = false,
               bool stopsOnSignal = false)
        : in(input),
          out(output),
          err(errors),
          askKey(std::move(keyAsker)),
          progress(showProgress),
          stopOnSignal(stopsOnSignal) {}

    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // Asks for the key on the terminal (AskKeyOnTerminal).
    std::function<TypedKey()> askKey;
    // Whether to show the progress line (stderr is a terminal).
    bool progress = false;
    // Whether a signal stops a file command cleanly (ArmStopOnSignal) rather
    // than ending the process: main sets it, in-process tests do not.
    bool stopOnSignal = false;
    // Standard input or output was closed when the program started (<&-, >&-);
    // the POSIX main keeps their numbers taken, so that no file opened later
    // lands on them. (A Windows process has no such numbers: both stay false.)
    bool stdinClosed = false;
    bool stdoutClosed = false;
    // What the process was started with (InheritedStreams, before the closed
    // ones were taken by the null device): OUT and IN are looked up among them by identity, so
    // that no spelling of a stream's name gets its file replaced under it.
    // In-process tests leave it empty.
    std::vector<OpenStream> inherited = {};
};

// How a failure of standard output starts; the reason follows after ": ".
inline constexpr char kCannotWriteStandardOutput[] = "cannot write to standard output";

// Flushes standard output and tells whether everything written there arrived;
// a full disk or a closed pipe throws CliFailure (kFileFailure) with the reason.
int StandardOutputDelivered(CliContext& context);

// args without the program's own name.
int RunZelvoraCli(const std::vector<std::string>& args, CliContext& context);

// What both mains end with once their system is set up: RunZelvoraCli on the
// process's own standard streams (through the file layer, as the file
// commands' "-"), the key asked on the terminal, a signal a clean stop.
int RunZelvoraCliOnStandardStreams(const std::vector<std::string>& args,
                                   std::vector<OpenStream> inherited,
                                   const ClosedStandardStreams& closed);
