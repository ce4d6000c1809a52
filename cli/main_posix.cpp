// zelvora-cli's entry point on Linux and other POSIX systems.

#include "cli/CliMain.h"
#include "cli/Terminal.h"
#include "common/FileIo.h"

#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    // What the parent gave us, before the closed slots are filled (the listing
    // closes its own descriptor again): OUT may not replace a file behind them.
    std::vector<OpenStream> inherited = InheritedStreams();
    // First of all, before anything opens a file into a closed slot.
    const ClosedStandardStreams closed = ReserveClosedStandardStreams();
    UseBinaryStandardStreams();
    // Ctrl+C, a closed terminal or kill leave no temporary file behind, and a
    // file-size limit is a clear failure rather than a silent end.
    InstallFileSignalHandling();
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunZelvoraCliOnStandardStreams(args, std::move(inherited), closed);
}
