#pragma once
// UTF-8, the text of Linux terminals, pipes and key files, to and from the
// UTF-16 the engine's text conversion starts from. Strict: text that is not
// well-formed UTF-8 is refused rather than guessed at, since a key guessed
// wrongly would encrypt under a key nobody can type again.

#include <optional>
#include <string>

std::optional<std::u16string> Utf8ToText(const std::string& bytes);
std::string TextToUtf8(const std::u16string& text);
