#pragma once
// Where zelvora-cli's key comes from: the first line of a key file, or typed on
// the terminal without echo; never the command line, where other users see it.

#include <string>

#include "cli/CliMain.h"
#include "cli/CliOptions.h"
#include "common/FileIo.h"

// The key text. keyFile gets the key file's identity, for telling it apart from
// OUT. Throws CliFailure when no key can be had or the line is no key.
std::u16string KeyText(const CliOptions& o, CliContext& context, FileIdentity& keyFile);
