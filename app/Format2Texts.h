#pragma once
// What the window says about the second format: the status while the key is
// derived from the password, and why a text or a file was not decrypted. The
// text commands, the file commands and the batch list all say it in these words.

#include <string>

#include "cipher/Format2.h"
#include "cipher/cRijndael.h"

// The caption's status while Argon2 runs (about half a second).
extern const char16_t kDerivingKeyStatus[];  // u"正在由密码生成密钥…"

// Whether outcome is one that only the second format gives: the input was
// refused and nothing was written.
bool IsFormat2Refusal(cRijndael::FileOutcome outcome);

// Why a text (file empty) or the file named was refused: a wrong key (certain),
// a changed or damaged chunk (counted from 1), or a header this program cannot
// read. Each says that nothing was written.
std::u16string Format2RefusalText(cRijndael::FileOutcome outcome, const format2::Damage& damage,
                                  const std::u16string& file);
// The same as one line of the batch's closing list, after the file's name.
std::u16string Format2RefusalLine(cRijndael::FileOutcome outcome, const format2::Damage& damage);
