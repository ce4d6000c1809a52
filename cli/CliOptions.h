#pragma once
// zelvora-cli's command line: one table of options, which both the parser and
// the options part of --help read, so an option cannot be taken without being
// told or told without being taken.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/AnsiText.h"

struct CliOptions {
    std::string command;
    std::vector<std::string> files;
    int32_t keyBits = 128;
    bool keyBitsGiven = false;
    // What encryption writes: 1 (.dvp) unless --format 2. Decryption tells
    // the format by the input's first bytes and takes no --format.
    int format = 1;
    bool formatGiven = false;
    bool hexKey = false;
    bool lossy = false;
    bool force = false;
    std::optional<std::string> keyFile;
    bool help = false;
    bool version = false;

    bool FileCommand() const { return command == "encrypt-file" || command == "decrypt-file"; }
};

// Why the first option given that only shapes format 1's key or result
// (--key-bits, --hex-key, --lossy, --force) is refused where format 2 is
// written or read; nothing when none was given.
std::optional<std::string> Format1OnlyOptionRefusal(const CliOptions& options);

// Fills options from args (without the program's own name). Returns what is
// wrong with the command line, for the usage exit, or nothing when it is sound.
std::optional<std::string> ParseCliOptions(const std::vector<std::string>& args,
                                           CliOptions& options);

// The whole --help text, naming the code page keys and text are converted with.
std::string CliHelp(uint32_t codePage = AnsiCodePage());
