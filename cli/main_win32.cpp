// zelvora-cli's entry point on Windows: the command line is taken wide and
// handed on as UTF-8, so any file name the system holds can be given.

#include "cli/CliMain.h"
#include "cli/Terminal.h"
#include "common/FileIo.h"
#include "common/Utf8.h"
#include "common/WideText_win32.h"

#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    UseBinaryStandardStreams();
    // Nothing to install on Windows (the system deletes the temporary file of a
    // process that dies, and there is no SIGXFSZ); called as on POSIX, so that
    // both mains set up the same things.
    InstallFileSignalHandling();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(TextToUtf8(FromWide(argv[i])));
    }
    // Standard output's and error's files: OUT may not replace a file behind
    // them. A Windows process has no closed standard numbers to keep taken.
    return RunZelvoraCliOnStandardStreams(args, InheritedStreams(), ClosedStandardStreams{});
}
