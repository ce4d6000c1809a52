#pragma once
// What the window says about a file it could not read or write, in its own
// Chinese: the file layer only says what happened (common/FileError.h). The
// single-file messages, the batch's closing list and the look before a
// question all take their words from here.

#include <string>

#include "common/FileError.h"

// Why, as the part after "原因：" (no full stop at the end).
std::u16string FileProblemText(FileProblem problem, const SystemError& system);

// The whole message: what could not be done, to which file, and why.
std::u16string FileFailureText(const FileError& error);

// Refusing to decrypt a file onto itself, naming it.
std::u16string SelfDecryptText(const std::u16string& path);
