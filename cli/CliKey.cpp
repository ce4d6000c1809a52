#include "cli/CliKey.h"
#include "cli/CliTexts.h"

#include "cli/CliCommon.h"
#include "cli/CliOutput.h"
#include "cli/LossRefusal.h"
#include "cli/Terminal.h"
#include "common/AnsiText.h"
#include "common/FileError.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The longest first line a key file may have: far above any key (only its first
// 32 bytes count), and a bound on what an endless pipe can make us hold.
constexpr size_t kKeyLineLimit = 4096;

std::string CodeUnitName(char16_t unit) {
    char name[8];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(unit));
    return name;
}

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
    while (line.size() <= kKeyLineLimit) {
        const size_t got = file.Read(unit, step);
        if (got == 0) break;
        // Half a UTF-16 character: dropping it would make the key a shorter
        // one than the file holds, and nothing would say so.
        if (got < step)
            throw CliFailure{CliExit::kRefused,
                             "the key file " + shownName +
                                 " is UTF-16 (its byte-order mark says so), but has an odd "
                                 "byte at the end of its first line: a UTF-16 character is two "
                                 "bytes"};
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

// UTF-16 code units as text, refusing a surrogate without its partner: it is no
// character, so no key anyone can type, and read as U+FFFD (or '?' by the code
// page) it would be a key other than the file's.
std::u16string Utf16Text(const std::string& bytes, bool littleEndian) {
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<uint8_t>(bytes[i]);
        const auto b = static_cast<uint8_t>(bytes[i + 1]);
        text.push_back(littleEndian ? static_cast<char16_t>(a | b << 8)
                                    : static_cast<char16_t>(a << 8 | b));
    }
    size_t character = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        ++character;
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (high || low)
            throw CliFailure{CliExit::kRefused,
                             "the key file's first line (UTF-16) holds an unpaired surrogate " +
                                 CodeUnitName(unit) + " at character " + std::to_string(character) +
                                 ": half of a character, which no one can type as a key"};
    }
    return text;
}

// A key file's first line as text: UTF-8 (a byte-order mark allowed), or UTF-16
// with its byte-order mark.
std::optional<std::u16string> KeyLineText(std::string line) {
    const bool littleEndian = line.starts_with("\xFF\xFE");
    if (littleEndian || line.starts_with("\xFE\xFF")) {
        std::u16string text = Utf16Text(line.substr(2), littleEndian);
        if (!text.empty() && text.back() == u'\r') text.pop_back();
        return text;
    }
    if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Utf8ToText(line);
}

// A key asked for on the terminal, or why there is none.
std::u16string TypedKeyText(const TypedKey& typed) {
    switch (typed.outcome) {
    case TypedKey::Outcome::Typed:
        if (typed.text.empty()) throw CliFailure{CliExit::kRefused, "the key is empty"};
        return typed.text;
    case TypedKey::Outcome::NoTerminal:
        throw CliFailure{CliExit::kUsage,
                         "no key: give --key-file PATH, or run on a terminal to be asked"};
    case TypedKey::Outcome::Ended:
        throw CliFailure{CliExit::kRefused,
                         "no key: the input ended before a key was typed; nothing was done"};
    case TypedKey::Outcome::NotText:
        throw CliFailure{CliExit::kRefused,
                         "the key typed is not " + typed.characterSet +
                             " text, which the terminal's locale (LANG) says it sends: is the "
                             "terminal set to another character set?"};
    case TypedKey::Outcome::Stopped:
        throw CliFailure{CliExit::kStoppedBase + (typed.signal != 0 ? typed.signal : SIGINT),
                         "stopped at the key prompt: nothing was done"};
    }
    throw CliFailure{CliExit::kFailed, "the key prompt gave no answer"};
}

// The process's standard input, by identity; unknown when it was closed or
// cannot be looked at.
FileIdentity StandardInputIdentity(const CliContext& context) {
    if (context.stdinClosed) return {};
    try {
        return InputFile(kStandardStream, "standard input").Identity();
    } catch (const FileError&) {
        return {};
    }
}

// The data's stream as the key file: a line read from it for the key is
// either eaten from the data (a pipe) or read again as part of it (a file).
// Either way the key is not the one the person meant. Asked before the key
// file is opened, so that nothing of the stream is taken.
void RefuseKeyFileThatIsTheData(const CliOptions& o, const CliContext& context,
                                const FileIdentity& keyFile) {
    const bool dataOnStandardInput = !o.FileCommand() || o.files[0] == "-";
    if (dataOnStandardInput && keyFile.IsSameFileAs(StandardInputIdentity(context)))
        throw CliFailure{CliExit::kRefused,
                         "the key file " + *o.keyFile +
                             " is standard input, which carries the data: its first line would "
                             "be taken from the data; give the key in a file of its own"};
    if (!dataOnStandardInput && keyFile.IsSameFileAs(IdentityOfName(PathFromArgument(o.files[0]))))
        throw CliFailure{CliExit::kRefused,
                         "the key file " + *o.keyFile + " is IN itself (" + o.files[0] +
                             "): its first line would be taken from the data; give the key in a "
                             "file of its own"};
}

// --hex-key's digits, as a person pastes them: one leading 0x, and spaces,
// ':' or '-' between bytes. Exactly key-bits/4 of them or nothing: the
// program's hex mode takes any other count as text without a word, and reads
// the 0 of 0x as a digit, shifting every byte by half.
std::u16string HexKeyDigits(const std::u16string& keyText, int32_t keyBits) {
    const auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t'; };
    const auto isSeparator = [&](char16_t c) { return isSpace(c) || c == u':' || c == u'-'; };
    const auto isDigit = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    size_t at = 0;
    while (at < keyText.size() && isSpace(keyText[at])) ++at;
    const bool prefixed = keyText.size() >= at + 2 && keyText[at] == u'0' &&
                          (keyText[at + 1] == u'x' || keyText[at + 1] == u'X');
    if (prefixed) at += 2;

    std::u16string digits;
    for (size_t i = at; i < keyText.size(); ++i) {
        const char16_t c = keyText[i];
        if (isDigit(c)) {
            digits.push_back(c);
            continue;
        }
        const std::string where = " at character " + std::to_string(i + 1);
        if (!isSeparator(c))
            throw CliFailure{CliExit::kRefused,
                             "--hex-key: the key has '" + TextToUtf8(std::u16string(1, c)) + "'" +
                                 where +
                                 ", which is no hexadecimal digit (taken are 0-9, a-f and A-F, "
                                 "one leading 0x, and spaces, ':' or '-' between bytes); a key "
                                 "that is text is given without --hex-key"};
        if (digits.size() % 2 != 0)
            throw CliFailure{CliExit::kRefused, "--hex-key: the separator" + where +
                                                    " stands inside a byte, after an odd number "
                                                    "of digits"};
    }
    const size_t needed = static_cast<size_t>(keyBits) / 4;
    if (digits.size() != needed)
        throw CliFailure{
            CliExit::kRefused,
            "--hex-key at " + std::to_string(keyBits) + " bits takes " + std::to_string(needed) +
                " hexadecimal digits (" + std::to_string(needed / 2) + " bytes), and the key has " +
                std::to_string(digits.size()) + (prefixed ? " after its leading 0x" : "")};
    return digits;
}

// 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th, 21st.
std::string Ordinal(size_t n) {
    const size_t tens = n % 100, ones = n % 10;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        if (ones == 1) suffix = "st";
        if (ones == 2) suffix = "nd";
        if (ones == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

// Said each time a key is longer than the key size: the engine takes its first
// key-bits/8 bytes, so two long keys that begin alike open each other's files.
// The window asks about this; a script has nobody to ask, so it is told.
std::optional<std::string> LongKeyNote(const std::u16string& keyText, int32_t keyBits) {
    const size_t limit = static_cast<size_t>(keyBits) / 8;
    const size_t total = TextToAnsi(keyText).size();
    if (total <= limit) return std::nullopt;
    // Where the cut falls, in characters as the person sees them: each code
    // point's bytes are its own (AnsiText.h).
    size_t bytes = 0, whole = 0;
    bool split = false;
    for (size_t i = 0; i < keyText.size();) {
        const bool pair = keyText[i] >= 0xD800 && keyText[i] <= 0xDBFF && i + 1 < keyText.size() &&
                          keyText[i + 1] >= 0xDC00 && keyText[i + 1] <= 0xDFFF;
        const size_t units = pair ? 2 : 1;
        const size_t size = TextToAnsi(keyText.substr(i, units)).size();
        if (bytes + size > limit) {
            split = bytes < limit;
            break;
        }
        bytes += size;
        ++whole;
        i += units;
    }
    std::string counted =
        "its first " + std::to_string(whole) + (whole == 1 ? " character" : " characters");
    if (split) counted += " and the first byte of the " + Ordinal(whole + 1);
    return "the key is " + std::to_string(total) + " bytes in " + CodePageName(AnsiCodePage()) +
           ", and at " + std::to_string(keyBits) + " bits only the first " + std::to_string(limit) +
           " count (" + counted + "): keys that differ only after them are the same key";
}

}  // namespace

std::u16string KeyText(const CliOptions& o, CliContext& context, FileIdentity& keyFile) {
    if (!o.keyFile) return TypedKeyText(context.askKey ? context.askKey() : TypedKey{});

    // A terminal named as the key file is the user typing: asked without echo.
    if (NameIsTerminal(PathFromArgument(*o.keyFile))) {
        const TypedKey typed = AskKeyOnTerminal("Key: ", context.stopOnSignal);
        if (typed.outcome == TypedKey::Outcome::NoTerminal)
            throw CliFailure{CliExit::kUsage, "no key: the terminal " + *o.keyFile +
                                                  " is not this program's own, to be asked on"};
        return TypedKeyText(typed);
    }

    RefuseKeyFileThatIsTheData(o, context, IdentityOfName(PathFromArgument(*o.keyFile)));

    // Through the file layer, so a failure has its reason, and a pipe
    // (--key-file <(...)) works while /dev/zero and the like are refused.
    std::string line;
    try {
        InputFile file(PathFromArgument(*o.keyFile));
        keyFile = file.Identity();
        line = FirstLine(file, *o.keyFile);
    } catch (const FileError& e) {
        throw CliFailure{CliExit::kFileFailure, "cannot read the key file " + *o.keyFile + ": " +
                                                    FileProblemWords(e.Problem(), e.System())};
    }
    const auto text = KeyLineText(std::move(line));
    if (!text) throw CliFailure{CliExit::kRefused, "the key file's first line is not UTF-8 text"};
    if (text->empty()) throw CliFailure{CliExit::kRefused, "the key file's first line is empty"};
    // Nobody can type these into the key box: a file of raw bytes (or UTF-16
    // without its byte-order mark) would be a key the program never opens.
    const auto control =
        std::find_if(text->begin(), text->end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (control != text->end()) {
        throw CliFailure{CliExit::kRefused,
                         "the key file's first line holds the control character " +
                             CodeUnitName(*control) + " at character " +
                             std::to_string(control - text->begin() + 1) +
                             ": a key is text as it is typed (UTF-16 needs its byte-order mark)"};
    }
    return *text;
}

std::vector<uint8_t> KeyBytes(const CliOptions& o, CliContext& context, FileIdentity& keyFile) {
    return KeyBytesOfText(o, context, KeyText(o, context, keyFile));
}

std::vector<uint8_t> KeyBytesOfText(const CliOptions& o, CliContext& context,
                                    const std::u16string& keyText) {
    // The digits alone are what the window's hex mode turns into exactly these
    // bytes: a file made here opens there with the digits typed.
    if (o.hexKey) return KeyBytesFromText(HexKeyDigits(keyText, o.keyBits), true, o.keyBits);
    RefuseLoss(keyText, LossyInput::Key, o);
    if (const auto note = LongKeyNote(keyText, o.keyBits)) SayNote(context.err, *note);
    return KeyBytesFromText(keyText, false, o.keyBits);
}

CliKey::CliKey(const CliOptions& o, CliContext& context)
    : options_(o), context_(context), text_(KeyText(o, context, file_)), utf8_(TextToUtf8(text_)) {}

cRijndael& CliKey::Format1() {
    if (!format1_) {
        const std::vector<uint8_t> bytes = KeyBytesOfText(options_, context_, text_);
        format1_.emplace().SetCipherKey(bytes, options_.keyBits);
    }
    return *format1_;
}

const format2::SealingKey& CliKey::Format2Sealing() {
    if (!sealing_) sealing_ = format2::PrepareSealingKey(utf8_, Format2WrittenParams());
    return *sealing_;
}

format2::Params Format2WrittenParams() {
    constexpr char kVariable[] = "ZELVORA_TEST_FORMAT2_PARAMS";
    const char* value = std::getenv(kVariable);
    if (!value) return format2::kWrittenParams;
    const std::string text = value;
    uint32_t fields[4];
    size_t at = 0;
    for (size_t i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? text.find(',', at) : text.size();
        const std::string field = end == std::string::npos ? "" : text.substr(at, end - at);
        const bool digits =
            !field.empty() && field.size() <= 9 &&
            std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits)
            throw CliFailure{CliExit::kUsage, std::string(kVariable) + " is '" + text +
                                                  "', not C,m,t,p (four numbers): a test setting "
                                                  "that does not parse is not ignored"};
        fields[i] = static_cast<uint32_t>(std::stoul(field));
        at = end + 1;
    }
    return format2::Params{fields[0], fields[1], fields[2], fields[3]};
}
