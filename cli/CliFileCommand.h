#pragma once
// encrypt-file and decrypt-file: a file, or standard input and output, through
// the engine's file operations, with the exit code decided from their outcome.

#include "cli/CliMain.h"
#include "cli/CliOptions.h"
#include "common/FileIo.h"

class cRijndael;

int FileCommand(const CliOptions& o, cRijndael& cipher, CliContext& context,
                const FileIdentity& keyFile);
