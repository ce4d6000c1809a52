#pragma once
// encrypt-text and decrypt-text: standard input to standard output, in the
// window's hexadecimal form.

#include "cli/CliMain.h"
#include "cli/CliOptions.h"

class cRijndael;

int TextCommand(const CliOptions& o, cRijndael& cipher, CliContext& context);
