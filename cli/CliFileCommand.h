#pragma once
// encrypt-file and decrypt-file: a file, or standard input and output, through
// either format's file operations, with the exit code decided from their outcome.

#include "cli/CliMain.h"
#include "cli/CliOptions.h"

class CliKey;

// Encryption writes o.format; decryption reads the format from IN's first
// bytes, and makes the key of that format only then.
int FileCommand(const CliOptions& o, CliKey& key, CliContext& context);
