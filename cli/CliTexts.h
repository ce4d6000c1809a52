#pragma once
// What zelvora-cli says about a file it could not read or write, in its own
// English: the file layer only says what happened (common/FileError.h).

#include <string>

#include "common/FileError.h"

// Why, as the part after "cannot read NAME: ".
std::string FileProblemWords(FileProblem problem, const SystemError& system);

// "cannot read NAME: why" / "cannot write NAME: why".
std::string FileFailureWords(const FileError& error);
