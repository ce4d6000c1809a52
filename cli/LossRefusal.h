#pragma once
// zelvora-cli will not quietly encrypt under a key, or encrypt a text, that the
// code page (936 everywhere but on a Windows set to another) cannot hold whole:
// the characters it lacks would become '?' or a look-alike, making the key
// another, weaker key and the text impossible to get back. It refuses instead,
// naming the first such character and the code page, unless --lossy.

#include <cstdint>
#include <optional>
#include <string>

#include "common/AnsiText.h"
#include "common/LostCharacters.h"

enum class LossyInput { Key, Text };

// The refusal for input, or nothing when every character comes through whole.
std::optional<std::string> LossRefusal(const std::u16string& input, LossyInput what);
// The refusal for characters already found (a text read in chunks adds up its own).
// codePage is the one that lost them: the conversion's own (AnsiCodePage), or
// another for the tests of how a Windows set to it is told.
std::string LossRefusal(const LostCharacters& lost, LossyInput what,
                        uint32_t codePage = AnsiCodePage());

// "code page 936 (GBK)", "code page 1252 (Western European)": a code page as
// the messages and --help name it.
std::string CodePageName(uint32_t codePage);
