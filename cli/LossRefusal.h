#pragma once
// zelvora-cli will not quietly encrypt under a key, or encrypt a text, that code
// page 936 cannot hold whole: the characters it lacks would become '?' or a
// look-alike, making the key another, weaker key and the text impossible to get
// back. It refuses instead, naming the first such character, unless --lossy.

#include <optional>
#include <string>

#include "common/LostCharacters.h"

enum class LossyInput { Key, Text };

// The refusal for input, or nothing when every character comes through whole.
std::optional<std::string> LossRefusal(const std::u16string& input, LossyInput what);
// The refusal for characters already found (a text read in chunks adds up its own).
std::string LossRefusal(const LostCharacters& lost, LossyInput what);
