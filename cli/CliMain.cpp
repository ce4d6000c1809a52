// zelvora-cli: the program's formats from a terminal or a script. Files go
// through the very FileEncrypt/FileDecrypt the program uses, and text through
// ArrayEncrypt/ArrayDecrypt and the grouped hexadecimal form of the data box,
// with the key bytes made by the program's own rule: what one side makes, the
// other opens.

#include "cli/CliMain.h"

#include "cipher/cRijndael.h"
#include "cli/LossRefusal.h"
#include "cli/Terminal.h"
#include "common/AnsiText.h"
#include "common/FileError.h"
#include "common/FileIo.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

#include "ZelvoraVersion.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

constexpr const char* Usage =
    "usage: zelvora-cli COMMAND [OPTIONS] [IN OUT]\n"
    "\n"
    "commands:\n"
    "  encrypt-file IN OUT   encrypt file IN into OUT (the .dvp format)\n"
    "  decrypt-file IN OUT   decrypt the .dvp file IN into OUT\n"
    "                        IN may be - for standard input, OUT - for standard output\n"
    "  encrypt-text          standard input to grouped hexadecimal on standard output\n"
    "  decrypt-text          grouped hexadecimal on standard input to text on standard output\n"
    "\n"
    "options (before or after the file names):\n"
    "  --key-bits 128|192|256  key size (default 128)\n"
    "  --hex-key               the key text is hexadecimal digits; used as bytes when they\n"
    "                          give exactly key-bits/8 bytes, otherwise as text (as the\n"
    "                          program's hex mode does)\n"
    "  --key-file PATH         the key is the first line of PATH (UTF-8, or UTF-16\n"
    "                          with its byte-order mark; the line ending and a\n"
    "                          leading byte-order mark not counted). Reading stops\n"
    "                          at the first line end; a line over 4,096 bytes, or\n"
    "                          one with control characters (a file of raw bytes),\n"
    "                          is refused. A terminal as PATH is asked without echo.\n"
    "                          OUT may not be the key file.\n"
    "  --force                 decrypt-file: write the decrypted bytes even when the key\n"
    "                          looks wrong (exit 5 all the same), but only to a name\n"
    "                          where no file exists yet\n"
    "  --lossy                 go on with a key or text that code page 936 cannot\n"
    "                          hold whole (its missing characters become '?' or\n"
    "                          look-alikes)\n"
    "  --help                  this text\n"
    "  --version               the program's version\n"
    "\n"
    "Without --key-file the key is asked for on the terminal, without echo. The key\n"
    "is never taken from the command line, where other users and the shell history\n"
    "would see it. Key text becomes code page 936 (GBK) bytes exactly as in the\n"
    "program, so files and text made by either open in the other.\n"
    "\n"
    "A key, or a text to encrypt, with characters that code page 936 cannot hold is\n"
    "refused (exit 3) with the first of them and its position, since they would\n"
    "become '?' or a look-alike: the key would be a different, weaker key and the\n"
    "text would not come back. --lossy uses them as they come out all the same.\n"
    "\n"
    "Text is UTF-8, taken and given byte for byte: nothing is added or removed at the\n"
    "end (echo adds a line break; printf '%s' does not). Decrypted text ends before\n"
    "its first NUL, as in the program's data box: the zero padding goes, and so does\n"
    "whatever followed a NUL inside the text.\n"
    "\n"
    "Files: IN is read to its end, so a pipe gives all its bytes; a file that another\n"
    "program writes into while it is read is refused (its size or times moved), as\n"
    "the result would mix old and new bytes. Files of /proc and /sys are read as\n"
    "streams. A named pipe nobody writes into is given up after 5 seconds, and a\n"
    "device other than a terminal is refused. OUT is written to a temporary file\n"
    "beside it that nobody else can read, which replaces OUT only once complete\n"
    "and on the disk; on POSIX systems it then takes on the old OUT's mode, owner,\n"
    "group, access list and extended attributes, and a note says what could not be\n"
    "kept (another user's file becomes yours; other hard links of the old OUT keep\n"
    "the old content). A stop that comes once OUT has begun to take its place waits\n"
    "until it is in place, and is then told as written. /dev/stdout as OUT is -.\n"
    "On any failure, on Ctrl+C, or when the process is killed, an existing OUT\n"
    "is left as it was. A symbolic link as OUT is written through: the file it leads to is\n"
    "replaced; not a link another user made in a shared sticky folder such as /tmp.\n"
    "OUT that is a folder, device, pipe or socket is refused. Decrypting\n"
    "a file onto itself (under any name or link) is refused: with a wrong key the\n"
    "only copy would be lost. Standard output (-) gets the bytes as they are made,\n"
    "with no temporary file: after a failure part of the output may already be\n"
    "out. A file named - is given as ./-.\n"
    "\n"
    "A wrong key: the last block of a .dvp file holds the number of bytes in it\n"
    "and zeros before that number. When it decrypts to anything else, the key (or\n"
    "key size) is wrong, and nothing is written (exit 5); about one wrong key in\n"
    "255 slips through. An ordinary file's last block is tested before anything\n"
    "else, so this costs nothing however large the file. Standard input is tested\n"
    "when it ends: to a file, nothing is written; to standard output (-) the last\n"
    "chunk (up to 4,000,000 bytes) is held back, but every byte before it has\n"
    "already gone out, and the message says how many. Decrypted text (decrypt-text)\n"
    "has no such block, and a wrong key there cannot be told.\n"
    "\n"
    "exit codes:\n"
    "  0  done\n"
    "  1  unforeseen failure\n"
    "  2  wrong command line, or no key (no --key-file and no terminal)\n"
    "  3  refused: empty key, key file not UTF-8 text, key or text that code page\n"
    "     936 cannot hold (without --lossy), no data, text not hexadecimal,\n"
    "     ciphertext length not a multiple of 16, decrypting a file onto itself,\n"
    "     OUT that is the key file; nothing written\n"
    "  4  a file or standard output could not be read or written (the message\n"
    "     names it and why)\n"
    "  5  wrong key or key size: the last block is not what the right key gives.\n"
    "     Nothing is written; with --force the decrypted bytes are written to an\n"
    "     OUT that did not exist (an existing OUT is kept, and the message says so)\n"
    "  128+N  stopped by signal N: 130 for Ctrl+C (also Ctrl+Break on Windows),\n"
    "     143 for SIGTERM, 129 for SIGHUP; the temporary file is removed and an\n"
    "     existing OUT is left as it was. A stop that came too late to keep OUT\n"
    "     from being written is said so, with the exit code of the work done\n"
    "\n"
    "On a terminal, the file commands show on standard error how far they are,\n"
    "how fast and how long is left; nothing when standard error is not a terminal.\n";

constexpr const char* Me = "zelvora-cli: ";

// One line on the terminal, written over after every chunk: how far, how fast,
// how long still. At most ten times a second, so a fast disk does not spend its
// time on the terminal; the last state always shows.
class ProgressLine {
public:
    ProgressLine(CliContext& context, const char* what, const std::string& name)
        : context_(context), what_(what), name_(name) {}

    void Show(uint64_t done, uint64_t total) {
        const auto now = std::chrono::steady_clock::now();
        const bool last = total != 0 && done >= total;
        if (shown_ && !last && now - lastShown_ < std::chrono::milliseconds(100)) return;
        lastShown_ = now;
        shown_ = true;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0 ? done / 1e6 / seconds : 0;
        std::ostringstream line;
        line << '\r' << Me << what_ << name_ << "  ";
        if (total != 0) {
            line << std::min<uint64_t>(100, done * 100 / total) << "%  ";
        } else {
            line << done / 1'000'000 << " MB  ";
        }
        line.setf(std::ios::fixed);
        line.precision(1);
        line << rate << " MB/s";
        if (total != 0 && rate > 0) {
            const auto left =
                static_cast<uint64_t>((total - std::min(done, total)) / 1e6 / rate + 0.5);
            line << "  " << left / 60 << ':' << (left % 60 < 10 ? "0" : "") << left % 60 << " left";
        }
        // Clears what a longer line before left behind.
        line << "   ";
        context_.err << line.str() << std::flush;
    }

    // The line is finished: what follows starts on a line of its own.
    void End() {
        if (shown_) context_.err << '\n' << std::flush;
        shown_ = false;
    }

private:
    CliContext& context_;
    const char* what_;
    std::string name_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown_;
    bool shown_ = false;
};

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

struct Options {
    std::string command;
    std::vector<std::string> files;
    int32_t keyBits = 128;
    bool hexKey = false;
    bool lossy = false;
    bool force = false;
    std::optional<std::string> keyFile;
    bool help = false;
    bool version = false;
};

// An error for the usage exit, or nothing when the command line is sound.
std::optional<std::string> Parse(const std::vector<std::string>& args, Options& o) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            if (a == "--") {
                optionsEnded = true;
                continue;
            }
            std::optional<std::string> value;
            const auto eq = a.find('=');
            if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
                value = a.substr(eq + 1);
                a = a.substr(0, eq);
            }
            auto takeValue = [&]() -> std::optional<std::string> {
                if (value) return value;
                if (i + 1 < args.size()) return args[++i];
                return std::nullopt;
            };
            if (a == "--help" || a == "-h") {
                o.help = true;
            } else if (a == "--version" && !value) {
                o.version = true;
            } else if (a == "--hex-key" && !value) {
                o.hexKey = true;
            } else if (a == "--lossy" && !value) {
                o.lossy = true;
            } else if (a == "--force" && !value) {
                o.force = true;
            } else if (a == "--key-bits") {
                const auto v = takeValue();
                if (!v) return "--key-bits needs a value: 128, 192 or 256";
                if (*v == "128" || *v == "192" || *v == "256")
                    o.keyBits = std::stoi(*v);
                else
                    return "--key-bits must be 128, 192 or 256, not '" + *v + "'";
            } else if (a == "--key-file") {
                const auto v = takeValue();
                if (!v || v->empty()) return "--key-file needs a file name";
                o.keyFile = *v;
            } else {
                return "unknown option '" + args[i] + "'";
            }
            continue;
        }
        if (o.command.empty())
            o.command = a;
        else
            o.files.push_back(a);
    }
    if (o.help || o.version) return std::nullopt;
    if (o.command.empty()) return "no command given";
    const bool fileCommand = o.command == "encrypt-file" || o.command == "decrypt-file";
    const bool textCommand = o.command == "encrypt-text" || o.command == "decrypt-text";
    if (!fileCommand && !textCommand) return "unknown command '" + o.command + "'";
    if (fileCommand && o.files.size() != 2) return o.command + " needs two file names, IN and OUT";
    if (textCommand && !o.files.empty())
        return o.command + " reads standard input and takes no file names";
    if (o.force && o.command != "decrypt-file") return "--force is for decrypt-file only";
    return std::nullopt;
}

struct Failure {
    int code;
    std::string message;
};

std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The longest first line a key file may have: far above any key (only its first
// 32 bytes count), and a bound on what an endless pipe can make us hold.
constexpr size_t KeyLineLimit = 4096;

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
    while (line.size() <= KeyLineLimit && file.Read(unit, step) == step) {
        const char16_t c = !wide          ? unit[0]
                           : littleEndian ? static_cast<char16_t>(unit[0] | unit[1] << 8)
                                          : static_cast<char16_t>(unit[0] << 8 | unit[1]);
        if (c == u'\n') return line;
        line.append(reinterpret_cast<char*>(unit), step);
    }
    if (line.size() > KeyLineLimit)
        throw Failure{CliExit::Refused, "the key file's first line is longer than 4,096 bytes: " +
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
std::u16string KeyText(const Options& o, CliContext& context, FileIdentity& keyFile) {
    if (!o.keyFile) {
        const auto typed = context.askKey ? context.askKey() : std::nullopt;
        if (!typed)
            throw Failure{CliExit::Usage,
                          "no key: give --key-file PATH, or run on a terminal to be asked"};
        if (typed->empty()) throw Failure{CliExit::Refused, "the key is empty"};
        return *typed;
    }

    // A terminal named as the key file is the user typing: asked without echo.
    if (NameIsTerminal(PathFromArgument(*o.keyFile))) {
        const auto typed = AskKeyOnTerminal("Key: ");
        if (!typed || typed->empty()) throw Failure{CliExit::Refused, "the key is empty"};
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
        throw Failure{CliExit::FileFailure,
                      "cannot read the key file " + *o.keyFile + ": " + TextToUtf8(e.Reason())};
    }
    const auto text = KeyLineText(std::move(line));
    if (!text) throw Failure{CliExit::Refused, "the key file's first line is not UTF-8 text"};
    if (text->empty()) throw Failure{CliExit::Refused, "the key file's first line is empty"};
    // Nobody can type these into the key box: a file of raw bytes (or UTF-16
    // without its byte-order mark) would be a key the program never opens.
    const auto control =
        std::find_if(text->begin(), text->end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (control != text->end()) {
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*control));
        throw Failure{CliExit::Refused,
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
        err << Me << text << '\n';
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
        err << Me << "note: " << out
            << " belonged to another user or group; the new file is yours\n";
    if (remarks.extrasNotKept)
        err << Me << "note: the access list or extended attributes of " << out
            << " could not all be given to the new file\n";
    if (remarks.otherNames > 0)
        err << Me << "note: " << out << " had " << remarks.otherNames
            << (remarks.otherNames == 1 ? " other name" : " other names")
            << " (hard links), which still show the old content\n";
}

int FileCommand(const Options& o, cRijndael& cipher, CliContext& context,
                const FileIdentity& keyFile) {
    using Outcome = cRijndael::FileOutcome;
    const bool encrypt = o.command == "encrypt-file";
    const bool fromStdin = o.files[0] == "-";
    const bool toStdout = NamesStandardOutput(o.files[1]);
    const std::filesystem::path in = PathFromArgument(o.files[0]);
    const std::filesystem::path out = PathFromArgument(o.files[1]);
    if (fromStdin && context.stdinClosed)
        throw Failure{CliExit::FileFailure, "cannot read standard input: it is closed"};
    if (toStdout && context.stdoutClosed)
        throw Failure{CliExit::FileFailure, "cannot write to standard output: it is closed"};
    // The key file in place of OUT would take the key with it, and with the key
    // every file encrypted under it.
    if (!toStdout && IdentityOfName(out).IsSameFileAs(keyFile))
        throw Failure{CliExit::Refused, o.files[1] +
                                            " is the key file: writing it would lose the key, "
                                            "and every file encrypted under it"};
    // Without --force a suspect result is written nowhere; with it, never over
    // a file that exists: a wrong key must not cost the user a file.
    const auto suspect =
        o.force ? cRijndael::SuspectResult::WriteUnlessReplacing : cRijndael::SuspectResult::Drop;

    ProgressLine progress(context, encrypt ? "encrypting " : "decrypting ", o.files[0]);
    TellEngineMessages(cipher, context.err, [&progress] { progress.End(); });
    if (context.progress)
        cipher.SetProgressObserver(
            [&progress](uint64_t done, uint64_t total) { progress.Show(done, total); });
    // Ctrl+C, SIGTERM and SIGHUP stop the work at its next chunk; the temporary
    // file goes, and an existing OUT stays as it was.
    StopGuard stopGuard(context.stopOnSignal, cipher);
    const auto stopped = [&] {
        progress.End();
        context.err << Me << "stopped: "
                    << (toStdout ? "the output to standard output is incomplete"
                                 : o.files[1] + " was not written")
                    << '\n';
        return CliExit::StoppedBase + (StopSignal() != 0 ? StopSignal() : 2);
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
                input.emplace(StandardStream, "standard input");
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
        context.err << Me << e.what() << '\n';
        return CliExit::FileFailure;
    }
    const bool done = outcome == Outcome::Written || outcome == Outcome::WrongKeyWritten;
    if (outcome == Outcome::Cancelled || (context.stopOnSignal && SignalStopFlag() && !done))
        return stopped();
    progress.End();
    if (context.stopOnSignal && SignalStopFlag()) {
        // The stop came once the result had begun to take its place, and waited.
        context.err << Me << "the stop came too late: "
                    << (toStdout ? "every byte had already gone to standard output"
                                 : o.files[1] + " was already being put in place, and is written")
                    << '\n';
    }
    if (done && !toStdout) TellRemarks(cipher.LastReplaceRemarks(), o.files[1], context.err);

    switch (outcome) {
    case Outcome::Written:
        return CliExit::Ok;
    case Outcome::SizeError:
    case Outcome::OutputIsInput:
        return CliExit::Refused;  // the engine has said why
    case Outcome::WrongKeyWritten:
        // The warning is out; say what became of the bytes.
        context.err << Me << "written all the same (--force), padding block included: "
                    << (toStdout ? "standard output" : o.files[1]) << '\n';
        return CliExit::WrongKey;
    case Outcome::WrongKeyNotWritten:
    case Outcome::Cancelled:
        break;
    }
    if (toStdout && streamed > 0) {
        context.err << Me << "the last chunk was held back, but the " << streamed
                    << " bytes before it had already gone to standard output\n";
    } else if (toStdout) {
        context.err << Me << "nothing was written to standard output\n";
    } else if (o.force) {
        context.err << Me << o.files[1]
                    << " exists and was kept: a result under a suspect key never replaces a "
                       "file\n";
    } else {
        context.err << Me
                    << "nothing was written (--force writes the decrypted bytes all the "
                       "same, to a name where no file exists yet)\n";
    }
    return CliExit::WrongKey;
}

// Unless --lossy: a key or text that the code page would change is refused.
void RefuseLoss(const std::u16string& input, LossyInput what, const Options& o) {
    if (o.lossy) return;
    if (const auto refusal = LossRefusal(input, what)) throw Failure{CliExit::Refused, *refusal};
}

// Everything said on standard output has to arrive: a full disk or a closed pipe
// is a failure, not a silent success.
int Delivered(CliContext& context) {
    errno = 0;
    context.out.flush();
    if (context.out) return CliExit::Ok;
    const int error = errno;
    throw Failure{CliExit::FileFailure,
                  "cannot write to standard output" +
                      (error != 0 ? ": " + std::string(std::strerror(error)) : std::string())};
}

int TextCommand(const Options& o, cRijndael& cipher, CliContext& context) {
    TellEngineMessages(cipher, context.err);
    if (context.stdoutClosed)
        throw Failure{CliExit::FileFailure, "cannot write to standard output: it is closed"};
    constexpr int32_t GroupBytes = 16;

    const std::string input = ReadAll(context.in);
    const auto text = Utf8ToText(input);
    if (!text) throw Failure{CliExit::Refused, "standard input is not UTF-8 text"};

    if (o.command == "encrypt-text") {
        if (text->empty()) throw Failure{CliExit::Refused, "no data to encrypt on standard input"};
        RefuseLoss(*text, LossyInput::Text, o);
        std::vector<uint8_t> ciphertext;
        cipher.ArrayEncrypt(TextToAnsi(*text), ciphertext, 0);
        context.out << TextToUtf8(BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()),
                                             GroupBytes))
                    << '\n';
        return Delivered(context);
    }

    if (text->empty()) throw Failure{CliExit::Refused, "no data to decrypt on standard input"};
    // Ciphertext is read as the data box reads it: digit pairs, anything else skipped.
    std::vector<uint8_t> ciphertext;
    if (HexToBytes(*text, ciphertext) == 0) throw Failure{CliExit::Refused, "Text not Hex data"};
    std::vector<uint8_t> plaintext;
    if (cipher.ArrayDecrypt(plaintext, ciphertext, 0) != 0)
        return CliExit::Refused;  // the engine has said why
    // Where the text ends is the data box's rule, so that a stored text reads the
    // same here as in the program.
    context.out << TextToUtf8(TextBeforeFirstNul(AnsiToText(plaintext)));
    return Delivered(context);
}

}  // namespace

int RunZelvoraCli(const std::vector<std::string>& args, CliContext& context) {
    Options o;
    if (const auto error = Parse(args, o)) {
        context.err << Me << *error << "\n(zelvora-cli --help tells more)\n";
        return CliExit::Usage;
    }
    if (o.help) {
        context.out << Usage;
        return CliExit::Ok;
    }
    if (o.version) {
        context.out << "zelvora-cli " ZELVORA_VERSION "\n";
        return CliExit::Ok;
    }

    try {
        FileIdentity keyFile;
        const std::u16string keyText = KeyText(o, context, keyFile);
        if (!KeyIsHexDigits(keyText, o.hexKey, o.keyBits)) RefuseLoss(keyText, LossyInput::Key, o);
        const std::vector<uint8_t> key = KeyBytesFromText(keyText, o.hexKey, o.keyBits);
        cRijndael cipher;
        cipher.SetCipherKey(key, o.keyBits);
        if (o.command == "encrypt-file" || o.command == "decrypt-file")
            return FileCommand(o, cipher, context, keyFile);
        return TextCommand(o, cipher, context);
    } catch (const Failure& f) {
        context.err << Me << f.message << '\n';
        return f.code;
    } catch (const std::exception& e) {
        context.err << Me << e.what() << '\n';
        return CliExit::Failed;
    }
}
