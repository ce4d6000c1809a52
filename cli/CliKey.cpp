#include "cli/CliKey.h"

#include "cli/CliCommon.h"
#include "cli/Terminal.h"
#include "common/FileError.h"
#include "common/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// The longest first line a key file may have: far above any key (only its first
// 32 bytes count), and a bound on what an endless pipe can make us hold.
constexpr size_t kKeyLineLimit = 4096;

// The first line of a key file, read a byte (or, in UTF-16, a character) at a
// time, so that a pipe that stays open after its line is not waited on.
std::string FirstLine(InputFile& file, const std::string& shownName) {
    uint8_t unit[2];
    // The first two bytes tell UTF-16 (its byte-order mark) from the rest.
    std::string line(reinterpret_cast<char*>(unit), file.Read(unit, 2));
    const bool littleEndian = line == "\xFF\xFE";
    const bool wide = littleEndian || line == "\xFE\xFF";
    if (!wide && line.find('\n') != std::string::npos) return line.substr(0, line.find('\n'));
    if (line.size() < 2) return line;
    const size_t step = wide ? 2 : 1;
    while (line.size() <= kKeyLineLimit && file.Read(unit, step) == step) {
        const char16_t c = !wide          ? unit[0]
                           : littleEndian ? static_cast<char16_t>(unit[0] | unit[1] << 8)
                                          : static_cast<char16_t>(unit[0] << 8 | unit[1]);
        if (c == u'\n') return line;
        line.append(reinterpret_cast<char*>(unit), step);
    }
    if (line.size() > kKeyLineLimit)
        throw CliFailure{CliExit::kRefused,
                         "the key file's first line is longer than 4,096 bytes: " + shownName +
                             " is not a key file"};
    return line;
}

// A key file's first line as text: UTF-8 (a byte-order mark allowed), or UTF-16
// with its byte-order mark.
std::optional<std::u16string> KeyLineText(std::string line) {
    const bool littleEndian = line.rfind("\xFF\xFE", 0) == 0;
    if (littleEndian || line.rfind("\xFE\xFF", 0) == 0) {
        std::u16string text;
        for (size_t i = 2; i + 1 < line.size(); i += 2) {
            const auto a = static_cast<uint8_t>(line[i]);
            const auto b = static_cast<uint8_t>(line[i + 1]);
            text.push_back(littleEndian ? static_cast<char16_t>(a | b << 8)
                                        : static_cast<char16_t>(a << 8 | b));
        }
        if (!text.empty() && text.back() == u'\r') text.pop_back();
        // Through UTF-8 and back, so that a broken surrogate pair is refused
        // like any other text that is not text.
        return Utf8ToText(TextToUtf8(text));
    }
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Utf8ToText(line);
}

}  // namespace

std::u16string KeyText(const CliOptions& o, CliContext& context, FileIdentity& keyFile) {
    if (!o.keyFile) {
        const auto typed = context.askKey ? context.askKey() : std::nullopt;
        if (!typed)
            throw CliFailure{CliExit::kUsage,
                             "no key: give --key-file PATH, or run on a terminal to be asked"};
        if (typed->empty()) throw CliFailure{CliExit::kRefused, "the key is empty"};
        return *typed;
    }

    // A terminal named as the key file is the user typing: asked without echo.
    if (NameIsTerminal(PathFromArgument(*o.keyFile))) {
        const auto typed = AskKeyOnTerminal("Key: ");
        if (!typed || typed->empty()) throw CliFailure{CliExit::kRefused, "the key is empty"};
        return *typed;
    }

    // Through the file layer, so a failure has its reason, and a pipe
    // (--key-file <(...)) works while /dev/zero and the like are refused.
    std::string line;
    try {
        InputFile file(PathFromArgument(*o.keyFile));
        keyFile = file.Identity();
        line = FirstLine(file, *o.keyFile);
    } catch (const FileError& e) {
        throw CliFailure{CliExit::kFileFailure,
                         "cannot read the key file " + *o.keyFile + ": " + TextToUtf8(e.Reason())};
    }
    const auto text = KeyLineText(std::move(line));
    if (!text) throw CliFailure{CliExit::kRefused, "the key file's first line is not UTF-8 text"};
    if (text->empty()) throw CliFailure{CliExit::kRefused, "the key file's first line is empty"};
    // Nobody can type these into the key box: a file of raw bytes (or UTF-16
    // without its byte-order mark) would be a key the program never opens.
    const auto control =
        std::find_if(text->begin(), text->end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (control != text->end()) {
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*control));
        throw CliFailure{CliExit::kRefused,
                         "the key file's first line holds the control character " +
                             std::string(code) + " at character " +
                             std::to_string(control - text->begin() + 1) +
                             ": a key is text as it is typed (UTF-16 needs its byte-order mark)"};
    }
    return *text;
}
