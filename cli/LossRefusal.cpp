/*
 * Builds the message that refuses a key or text the code page cannot hold. The overload taking the
 * input looks for lost characters and, if there are some, passes them to the other, which makes
 * the sentence from their count, the first of them and its position. One lost character and
 * several are worded differently throughout, and a key ends with another warning than a text.
 */
#include "cli/LossRefusal.h"

#include <cstdio>

#include "common/Utf8.h"
#include "common/LostCharacters.h"

namespace {

// U+1F600 for an emoji, not its two surrogates: what a character table shows.
std::string CodePointName(const std::u16string& character) {
    char32_t c = character[0];
    // Each surrogate carries ten bits: D83D DE00 gives (0x3D << 10) + 0x200 = 0xF600, and adding
    // 0x10000 makes 0x1F600.
    if (character.size() == 2) c = 0x10000 + ((c - 0xD800) << 10) + (character[1] - 0xDC00);
    // The longest name, "U+10FFFF", takes nine bytes with its terminator.
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// The ANSI code pages Windows is set to somewhere, by the names of their scripts.
struct CodePageScript {
    uint32_t codePage;
    const char* script;
};
constexpr CodePageScript kCodePageScripts[] = {
    {874, "Thai"},
    {932, "Japanese, Shift-JIS"},
    {936, "GBK"},
    {949, "Korean"},
    {950, "traditional Chinese, Big5"},
    {1250, "Central European"},
    {1251, "Cyrillic"},
    {1252, "Western European"},
    {1253, "Greek"},
    {1254, "Turkish"},
    {1255, "Hebrew"},
    {1256, "Arabic"},
    {1257, "Baltic"},
    {1258, "Vietnamese"},
    {65001, "UTF-8"},
};

}  // namespace

std::string CodePageName(uint32_t codePage) {
    std::string name = "code page " + std::to_string(codePage);
    for (const CodePageScript& known : kCodePageScripts)
        if (known.codePage == codePage) return name + " (" + known.script + ")";
    // A page outside the table goes by its number alone.
    return name;
}

std::optional<std::string> LossRefusal(const std::u16string& input, LossyInput what) {
    const std::optional<LostCharacters> lost = FindLostCharacters(input);
    if (!lost) return std::nullopt;
    // No page is passed, so the default applies: the one AnsiCodePage returns.
    return LossRefusal(*lost, what);
}

std::string LossRefusal(const LostCharacters& lost, LossyInput what, uint32_t codePage) {
    const bool key = what == LossyInput::Key;
    const bool one = lost.count == 1;
    std::string text = key ? "the key" : "the text";
    text += one ? " has a character" : " has " + std::to_string(lost.count) + " characters";
    text += " that " + CodePageName(codePage);
    // Zelvora is made for 936; another is the system's choice, and worth saying.
    if (codePage != 936) text += ", the code page this Windows is set to,";
    text += " cannot hold, ";
    text += one ? "" : "the first ";
    text += '\'';
    text += TextToUtf8(lost.first);
    text += "' (";
    text += CodePointName(lost.first);
    text += ") at character ";
    text += std::to_string(lost.firstPosition);
    text += ": ";
    text += one ? "it would become '?' or a look-alike" : "they would become '?' or look-alikes";
    if (key)
        text += ", and the key a different, weaker key";
    else
        text += one ? ", and decrypting would not give it back"
                    : ", and decrypting would not give them back";
    text += "; give --lossy to go on all the same";
    return text;
}
