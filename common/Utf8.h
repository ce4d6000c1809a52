#pragma once
// UTF-8, the text of Linux terminals, pipes and key files, to and from the
// UTF-16 the engine's text conversion starts from. Strict: text that is not
// well-formed UTF-8 is refused rather than guessed at, since a key guessed
// wrongly would encrypt under a key nobody can type again.

#include <optional>
#include <string>

std::optional<std::u16string> Utf8ToText(const std::string& bytes);
// The same reading into text, which it replaces keeping its room, so that a
// text read piece by piece is not allocated anew for each piece; false (text
// then unspecified) when bytes are not UTF-8.
bool Utf8ToText(const std::string& bytes, std::u16string& text);
// The same reading for text that must be shown whatever it holds (the engine's
// messages name files, and a Linux file name need not be UTF-8): each byte that
// does not start a well-formed character becomes U+FFFD.
std::u16string Utf8ToTextReplacing(const std::string& bytes);
std::string TextToUtf8(const std::u16string& text);
// TextToUtf8(text) added to the end of bytes.
void AppendUtf8(const std::u16string& text, std::string& bytes);
