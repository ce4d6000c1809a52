#pragma once
// zelvora-cli info FILE: what a file is, told without its key, as key: value
// lines that a script can pick out: format 1, or format 2 with what its header
// says (and whether it is damaged or from a newer program) and how many chunks
// its size holds.

#include "cli/CliMain.h"
#include "cli/CliOptions.h"

int InfoCommand(const CliOptions& o, CliContext& context);
