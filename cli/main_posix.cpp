// zelvora-cli's entry point on Linux and other POSIX systems.

#include "cli/CliMain.h"
#include "cli/Terminal.h"
#include "common/FileIo.h"

#include <iostream>

int main(int argc, char** argv) {
    // First of all, before anything opens a file into a closed slot.
    const ClosedStandardStreams closed = ReserveClosedStandardStreams();
    UseBinaryStandardStreams();
    // Ctrl+C, a closed terminal or kill leave no temporary file behind, and a
    // file-size limit is a clear failure rather than a silent end.
    InstallFileSignalHandling();
    std::vector<std::string> args(argv + 1, argv + argc);
    CliContext context{
        std::cin,           std::cout, std::cerr, [] { return AskKeyOnTerminal("Key: "); },
        StderrIsTerminal(), true,      closed.in, closed.out};
    const int code = RunZelvoraCli(args, context);
    std::cout.flush();
    return code;
}
