// zelvora-cli's command line is whatever a script or a person types. Bytes
// split at each NUL are its arguments: the parser must take any of them, and
// a command line it calls sound must be one the commands can run as it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CliOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }

    CliOptions o;
    const auto problem = ParseCliOptions(args, o);
    if (problem) {
        if (problem->empty()) std::abort();
        return 0;
    }
    if (o.keyBits != 128 && o.keyBits != 192 && o.keyBits != 256) std::abort();
    if (o.format != 1 && o.format != 2) std::abort();
    if (o.keyFile && o.keyFile->empty()) std::abort();
    if (o.help || o.version) return 0;

    const bool text = o.command == "encrypt-text" || o.command == "decrypt-text";
    if (o.FileCommand() ? o.files.size() != 2
        : text          ? !o.files.empty()
        : o.command == "info"
            ? o.files.size() != 1 || o.keyFile || o.hexKey || o.lossy || o.force || o.formatGiven
            : true)
        std::abort();
    if (o.force && o.command != "decrypt-file") std::abort();
    if (o.format == 2 && (o.hexKey || o.lossy || o.force || o.keyBitsGiven)) std::abort();
    return 0;
}
