// zelvora-cli: the program's formats from a terminal or a script. Files go
// through the very FileEncryptOutcome/FileDecryptOutcome the program uses, and
// text through ArrayEncrypt/ArrayDecrypt and the grouped hexadecimal form of the
// data box, with the key bytes made by the program's own rule: what one side
// makes, the other opens.

#include "cli/CliMain.h"

#include "cipher/cRijndael.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/LossRefusal.h"
#include "cli/ProgressLine.h"
#include "cli/Terminal.h"
#include "common/AnsiText.h"
#include "common/FileError.h"
#include "common/FileIo.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

#include "ZelvoraVersion.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>

namespace {

// Arms the stop on a signal for the time of one file operation.
class StopGuard {
public:
    StopGuard(bool armed, cRijndael& cipher) : armed_(armed), cipher_(cipher) {
        if (!armed_) return;
        ArmStopOnSignal(true);
        cipher_.SetStopFlag(&SignalStopFlag());
    }
    ~StopGuard() {
        if (!armed_) return;
        cipher_.SetStopFlag(nullptr);
        ArmStopOnSignal(false);
    }
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

private:
    bool armed_;
    cRijndael& cipher_;
};

struct Failure {
    int code;
    std::string message;
};

std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
        throw Failure{CliExit::kRefused, "the key file's first line is longer than 4,096 bytes: " +
                                             shownName + " is not a key file"};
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

// The key text: the first line of the key file, or typed on the terminal.
// keyFile gets the key file's identity, for telling it apart from OUT.
std::u16string KeyText(const CliOptions& o, CliContext& context, FileIdentity& keyFile) {
    if (!o.keyFile) {
        const auto typed = context.askKey ? context.askKey() : std::nullopt;
        if (!typed)
            throw Failure{CliExit::kUsage,
                          "no key: give --key-file PATH, or run on a terminal to be asked"};
        if (typed->empty()) throw Failure{CliExit::kRefused, "the key is empty"};
        return *typed;
    }

    // A terminal named as the key file is the user typing: asked without echo.
    if (NameIsTerminal(PathFromArgument(*o.keyFile))) {
        const auto typed = AskKeyOnTerminal("Key: ");
        if (!typed || typed->empty()) throw Failure{CliExit::kRefused, "the key is empty"};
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
        throw Failure{CliExit::kFileFailure,
                      "cannot read the key file " + *o.keyFile + ": " + TextToUtf8(e.Reason())};
    }
    const auto text = KeyLineText(std::move(line));
    if (!text) throw Failure{CliExit::kRefused, "the key file's first line is not UTF-8 text"};
    if (text->empty()) throw Failure{CliExit::kRefused, "the key file's first line is empty"};
    // Nobody can type these into the key box: a file of raw bytes (or UTF-16
    // without its byte-order mark) would be a key the program never opens.
    const auto control =
        std::find_if(text->begin(), text->end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (control != text->end()) {
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*control));
        throw Failure{CliExit::kRefused,
                      "the key file's first line holds the control character " + std::string(code) +
                          " at character " + std::to_string(control - text->begin() + 1) +
                          ": a key is text as it is typed (UTF-16 needs its byte-order mark)"};
    }
    return *text;
}

// The engine's own messages, word for word as the program shows them; the
// program's "\r\n" line breaks become this terminal's. before runs first (it
// ends a progress line, so the message starts a line of its own).
void TellEngineMessages(cRijndael& cipher, std::ostream& err,
                        std::function<void()> before = nullptr) {
    cipher.SetNotifier([&err, before](const std::string& message) {
        if (before) before();
        std::string text;
        for (char c : message)
            if (c != '\r') text.push_back(c);
        Say(err, text);
    });
}

// Standard output, counting what has gone out: a suspect result found at the
// end of a stream is held back, and the message says how much went before it.
class CountedOutput final : public OutputFile {
public:
    explicit CountedOutput(OutputFile& inner) : OutputFile(inner.Name()), inner_(inner) {}

    void Write(const uint8_t* data, size_t count) override {
        inner_.Write(data, count);
        written_ += count;
    }
    void Commit() override { inner_.Commit(); }
    void Discard() noexcept override { inner_.Discard(); }
    FileIdentity Identity() const override { return inner_.Identity(); }
    bool ReplacesExistingFile() const override { return inner_.ReplacesExistingFile(); }
    bool WritesAsItGoes() const override { return inner_.WritesAsItGoes(); }

    uint64_t Written() const { return written_; }

private:
    OutputFile& inner_;
    uint64_t written_ = 0;
};

// Names of standard output itself: a file put in their place would replace
// whatever the shell opened (">> log" would lose the log), so they are "-".
bool NamesStandardOutput(const std::string& name) {
    return name == "-" || name == "/dev/stdout" || name == "/dev/fd/1" || name == "/proc/self/fd/1";
}

// What the result could not carry over from the OUT it replaced, told as notes.
void TellRemarks(const ReplaceRemarks& remarks, const std::string& out, std::ostream& err) {
    if (remarks.ownerNotKept)
        SayNote(err, out + " belonged to another user or group; the new file is yours");
    if (remarks.extrasNotKept)
        SayNote(err, "the access list or extended attributes of " + out +
                         " could not all be given to the new file");
    if (remarks.otherNames > 0)
        SayNote(err, out + " had " + std::to_string(remarks.otherNames) +
                         (remarks.otherNames == 1 ? " other name" : " other names") +
                         " (hard links), which still show the old content");
}

int FileCommand(const CliOptions& o, cRijndael& cipher, CliContext& context,
                const FileIdentity& keyFile) {
    using Outcome = cRijndael::FileOutcome;
    const bool encrypt = o.command == "encrypt-file";
    const bool fromStdin = o.files[0] == "-";
    const bool toStdout = NamesStandardOutput(o.files[1]);
    const std::filesystem::path in = PathFromArgument(o.files[0]);
    const std::filesystem::path out = PathFromArgument(o.files[1]);
    if (fromStdin && context.stdinClosed)
        throw Failure{CliExit::kFileFailure, "cannot read standard input: it is closed"};
    if (toStdout && context.stdoutClosed)
        throw Failure{CliExit::kFileFailure, "cannot write to standard output: it is closed"};
    // The key file in place of OUT would take the key with it, and with the key
    // every file encrypted under it.
    if (!toStdout && IdentityOfName(out).IsSameFileAs(keyFile))
        throw Failure{CliExit::kRefused, o.files[1] +
                                             " is the key file: writing it would lose the key, "
                                             "and every file encrypted under it"};
    // Without --force a suspect result is written nowhere; with it, never over
    // a file that exists: a wrong key must not cost the user a file.
    const auto suspect =
        o.force ? cRijndael::SuspectResult::WriteUnlessReplacing : cRijndael::SuspectResult::Drop;

    ProgressLine progress(context.err, encrypt ? "encrypting " : "decrypting ", o.files[0]);
    TellEngineMessages(cipher, context.err, [&progress] { progress.End(); });
    if (context.progress)
        cipher.SetProgressObserver(
            [&progress](uint64_t done, uint64_t total) { progress.Show(done, total); });
    // Ctrl+C, SIGTERM and SIGHUP stop the work at its next chunk; the temporary
    // file goes, and an existing OUT stays as it was.
    StopGuard stopGuard(context.stopOnSignal, cipher);
    const auto stopped = [&] {
        progress.End();
        Say(context.err,
            "stopped: " + (toStdout ? std::string("the output to standard output is incomplete")
                                    : o.files[1] + " was not written"));
        // The engine's own stop flag without a signal is taken for Ctrl+C.
        return CliExit::kStoppedBase + (StopSignal() != 0 ? StopSignal() : SIGINT);
    };

    Outcome outcome = Outcome::Written;
    uint64_t streamed = 0;
    try {
        if (!fromStdin && !toStdout) {
            // The very calls the program's window makes.
            outcome = encrypt ? cipher.FileEncryptOutcome(in, out)
                              : cipher.FileDecryptOutcome(out, in, suspect);
        } else {
            std::optional<InputFile> input;
            if (fromStdin)
                input.emplace(kStandardStream, "standard input");
            else
                input.emplace(in);
            std::optional<ReplacingFile> file;
            std::optional<StandardOutput> stream;
            std::optional<CountedOutput> counted;
            OutputFile* output = nullptr;
            if (toStdout)
                output = &counted.emplace(stream.emplace("standard output"));
            else
                output = &file.emplace(out);
            outcome = encrypt ? cipher.FileEncryptOutcome(*input, *output)
                              : cipher.FileDecryptOutcome(*output, *input, suspect);
            if (counted) streamed = counted->Written();
        }
    } catch (const FileError& e) {
        // A wait on a pipe given up on the user's request is the stop, not a failure.
        if (context.stopOnSignal && SignalStopFlag()) return stopped();
        progress.End();
        Say(context.err, e.what());
        return CliExit::kFileFailure;
    }
    const bool done = outcome == Outcome::Written || outcome == Outcome::WrongKeyWritten;
    if (outcome == Outcome::Cancelled || (context.stopOnSignal && SignalStopFlag() && !done))
        return stopped();
    progress.End();
    if (context.stopOnSignal && SignalStopFlag()) {
        // The stop came once the result had begun to take its place, and waited.
        Say(context.err,
            "the stop came too late: " +
                (toStdout ? std::string("every byte had already gone to standard output")
                          : o.files[1] + " was already being put in place, and is written"));
    }
    if (done && !toStdout) TellRemarks(cipher.LastReplaceRemarks(), o.files[1], context.err);

    switch (outcome) {
    case Outcome::Written:
        return CliExit::kOk;
    case Outcome::SizeError:
    case Outcome::OutputIsInput:
        return CliExit::kRefused;  // the engine has said why
    case Outcome::WrongKeyWritten:
        // The warning is out; say what became of the bytes.
        Say(context.err, "written all the same (--force), padding block included: " +
                             (toStdout ? std::string("standard output") : o.files[1]));
        return CliExit::kWrongKey;
    case Outcome::WrongKeyNotWritten:
    case Outcome::Cancelled:
        break;
    }
    if (toStdout && streamed > 0) {
        Say(context.err, "the last chunk was held back, but the " + std::to_string(streamed) +
                             " bytes before it had already gone to standard output");
    } else if (toStdout) {
        Say(context.err, "nothing was written to standard output");
    } else if (o.force) {
        Say(context.err,
            o.files[1] +
                " exists and was kept: a result under a suspect key never replaces a file");
    } else {
        Say(context.err,
            "nothing was written (--force writes the decrypted bytes all the same, to "
            "a name where no file exists yet)");
    }
    return CliExit::kWrongKey;
}

// Unless --lossy: a key or text that the code page would change is refused.
void RefuseLoss(const std::u16string& input, LossyInput what, const CliOptions& o) {
    if (o.lossy) return;
    if (const auto refusal = LossRefusal(input, what)) throw Failure{CliExit::kRefused, *refusal};
}

// Everything said on standard output has to arrive: a full disk or a closed pipe
// is a failure, not a silent success.
int Delivered(CliContext& context) {
    errno = 0;
    context.out.flush();
    if (context.out) return CliExit::kOk;
    const int error = errno;
    throw Failure{CliExit::kFileFailure,
                  "cannot write to standard output" +
                      (error != 0 ? ": " + std::string(std::strerror(error)) : std::string())};
}

int TextCommand(const CliOptions& o, cRijndael& cipher, CliContext& context) {
    TellEngineMessages(cipher, context.err);
    if (context.stdoutClosed)
        throw Failure{CliExit::kFileFailure, "cannot write to standard output: it is closed"};
    constexpr int32_t kGroupBytes = 16;

    const std::string input = ReadAll(context.in);
    const auto text = Utf8ToText(input);
    if (!text) throw Failure{CliExit::kRefused, "standard input is not UTF-8 text"};

    if (o.command == "encrypt-text") {
        if (text->empty()) throw Failure{CliExit::kRefused, "no data to encrypt on standard input"};
        RefuseLoss(*text, LossyInput::Text, o);
        std::vector<uint8_t> ciphertext;
        cipher.ArrayEncrypt(TextToAnsi(*text), ciphertext, 0);
        context.out << TextToUtf8(BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()),
                                             kGroupBytes))
                    << '\n';
        return Delivered(context);
    }

    if (text->empty()) throw Failure{CliExit::kRefused, "no data to decrypt on standard input"};
    // Ciphertext is read as the data box reads it: digit pairs, anything else skipped.
    std::vector<uint8_t> ciphertext;
    if (HexToBytes(*text, ciphertext) == 0) throw Failure{CliExit::kRefused, "Text not Hex data"};
    std::vector<uint8_t> plaintext;
    if (cipher.ArrayDecrypt(plaintext, ciphertext, 0) != 0)
        return CliExit::kRefused;  // the engine has said why
    // Where the text ends is the data box's rule, so that a stored text reads the
    // same here as in the program.
    context.out << TextToUtf8(TextBeforeFirstNul(AnsiToText(plaintext)));
    return Delivered(context);
}

}  // namespace

int RunZelvoraCli(const std::vector<std::string>& args, CliContext& context) {
    CliOptions o;
    if (const auto error = ParseCliOptions(args, o)) {
        SayUsageError(context.err, *error);
        return CliExit::kUsage;
    }
    if (o.help) {
        context.out << CliHelp();
        return CliExit::kOk;
    }
    if (o.version) {
        context.out << "zelvora-cli " ZELVORA_VERSION "\n";
        return CliExit::kOk;
    }

    try {
        FileIdentity keyFile;
        const std::u16string keyText = KeyText(o, context, keyFile);
        if (!KeyIsHexDigits(keyText, o.hexKey, o.keyBits)) RefuseLoss(keyText, LossyInput::Key, o);
        const std::vector<uint8_t> key = KeyBytesFromText(keyText, o.hexKey, o.keyBits);
        cRijndael cipher;
        cipher.SetCipherKey(key, o.keyBits);
        if (o.FileCommand()) return FileCommand(o, cipher, context, keyFile);
        return TextCommand(o, cipher, context);
    } catch (const Failure& f) {
        Say(context.err, f.message);
        return f.code;
    } catch (const std::exception& e) {
        Say(context.err, e.what());
        return CliExit::kFailed;
    }
}
