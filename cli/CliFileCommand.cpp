#include "cli/CliFileCommand.h"
#include "cli/CliTexts.h"

#include "cipher/Format2.h"
#include "cipher/cRijndael.h"
#include "cli/CliCommon.h"
#include "cli/CliKey.h"
#include "cli/CliOutput.h"
#include "cli/ProgressLine.h"
#include "cli/Terminal.h"
#include "common/FileError.h"
#include "common/Utf8.h"

#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>

namespace {

// Arms the stop on a signal for the time of one file operation, giving the
// flag to whichever format's engine does the work.
class StopGuard {
public:
    using SetStopFlag = std::function<void(const std::atomic<bool>*)>;
    StopGuard(bool armed, SetStopFlag setStopFlag)
        : armed_(armed), setStopFlag_(std::move(setStopFlag)) {
        if (!armed_) return;
        ArmStopOnSignal(true);
        setStopFlag_(&SignalStopFlag());
    }
    ~StopGuard() {
        if (!armed_) return;
        setStopFlag_(nullptr);
        ArmStopOnSignal(false);
    }
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;

private:
    bool armed_;
    SetStopFlag setStopFlag_;
};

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

// Spellings of standard output and input that name no file of their own: while
// the stream is open its identity finds them too, but a closed one has only
// its name left to be told by.
bool SpellsStandardStream(const std::string& name, int number) {
    const std::string normal = std::filesystem::path(name).lexically_normal().string();
    const std::string fd = std::to_string(number);
    return normal == (number == 0 ? "/dev/stdin" : "/dev/stdout") || normal == "/dev/fd/" + fd ||
           normal == "/proc/self/fd/" + fd || normal == "/proc/thread-self/fd/" + fd;
}

// The inherited descriptor that a name leads to, with its links followed;
// preferred first, since a terminal is open on 0, 1 and 2 alike.
const OpenStream* InheritedStreamOf(const std::filesystem::path& name, const CliContext& context,
                                    bool writable, int preferred) {
    const OpenStream* found = nullptr;
    for (const OpenStream& stream : context.inherited) {
        if ((writable && !stream.writable) || !NameLeadsTo(name, stream)) continue;
        if (stream.number == preferred) return &stream;
        if (!found) found = &stream;
    }
    return found;
}

// How a refusal names one of the program's own descriptors.
std::string OwnStreamName(int number) {
    if (number == 0) return "this program's standard input";
    if (number == 2) return "this program's standard error";
    return "descriptor " + std::to_string(number) + " of this program";
}

// Whether OUT is standard output, under any of its names: "-", a spelling of
// it, or any name of what it holds (">> log" and OUT "log" too). A file put in
// its place would take the place of a file the shell opened for us, and with
// ">>" lose everything it held; written as a stream it is appended to where it
// was opened so. A name of another inherited descriptor open for writing is
// refused rather than written into: standard error carries our own messages,
// which would land inside the result, and any other descriptor is the parent's
// to use; "-" with the shell's 1>&N sends the result there just as well.
// Descriptors open only for reading are left out: they go on reading the old
// file after a replacement, and nothing is lost (encrypting onto itself the
// file on standard input is allowed as it is by name).
bool OutIsStandardOutput(const std::string& out, const CliContext& context) {
    // Closed, it holds the null device, which other streams may hold too.
    if (out == "-" || (context.stdoutClosed && SpellsStandardStream(out, 1))) return true;
    const std::filesystem::path path = PathFromArgument(out);
    // Standard output before the others, so that "/dev/stderr" on the same
    // terminal or log as standard output is written there.
    if (const OpenStream* stream = InheritedStreamOf(path, context, true, 1)) {
        if (stream->number == 1) return true;
        throw CliFailure{CliExit::kRefused,
                         out + " is open as " + OwnStreamName(stream->number) +
                             ": it is neither replaced nor written into (give - as OUT and send "
                             "standard output there instead, as with 1>&" +
                             std::to_string(stream->number) + " or >> FILE)"};
    }
    return SpellsStandardStream(out, 1);
}

// Whether IN is to be read as standard input: "-", or a name of standard
// input that is a pipe, socket, terminal or device (opened anew by name, a
// socket could not be read at all, and the rest would be a second reader of the
// same stream). An ordinary file on standard input is opened by its name: the
// same bytes from its start, with its size known and its name in messages.
bool InIsStandardInput(const std::string& in, const CliContext& context) {
    if (in == "-" || (context.stdinClosed && SpellsStandardStream(in, 0))) return true;
    const OpenStream* stream = InheritedStreamOf(PathFromArgument(in), context, false, 0);
    return stream && stream->number == 0 && stream->stream;
}

// What the result could not carry over from the OUT it replaced, told as notes.
void TellRemarks(const ReplaceRemarks& remarks, const std::string& out, std::ostream& err) {
    if (remarks.ownerNotKept)
        SayNote(err, out + " belonged to another user or group; the new file is yours");
    if (remarks.extrasNotKept)
        SayNote(err, "the access list or extended attributes of " + out +
                         " could not all be given to the new file");
    if (remarks.modeNotKept)
        SayNote(err, out + " could not be given its permissions; it is readable by you alone");
    if (remarks.otherNames > 0)
        SayNote(err, out + " had " + std::to_string(remarks.otherNames) +
                         (remarks.otherNames == 1 ? " other name" : " other names") +
                         " (hard links), which still show the old content");
}

// What a stop says became of the result.
std::string StoppedText(const CliOptions& o, bool toStdout) {
    return "stopped: " + (toStdout ? std::string("the output to standard output is incomplete")
                                   : o.files[1] + " was not written");
}

int StoppedExitCode() {
    // The engine's own stop flag without a signal is taken for Ctrl+C.
    return CliExit::kStoppedBase + (StopSignal() != 0 ? StopSignal() : SIGINT);
}

// IN as messages name it.
std::string InputName(const CliOptions& o, bool fromStdin) {
    return fromStdin ? "standard input" : o.files[0];
}

// The first bytes of a decryption's input, which tell its format.
std::vector<uint8_t> FirstBytes(InputFile& input) {
    std::vector<uint8_t> first(format2::kMagicSize);
    first.resize(input.Read(first.data(), first.size()));
    return first;
}

}  // namespace

int FileCommand(const CliOptions& o, CliKey& key, CliContext& context) {
    using Outcome = cRijndael::FileOutcome;
    const bool encrypt = o.command == "encrypt-file";
    const bool fromStdin = InIsStandardInput(o.files[0], context);
    const bool toStdout = OutIsStandardOutput(o.files[1], context);
    const std::filesystem::path in = PathFromArgument(o.files[0]);
    const std::filesystem::path out = PathFromArgument(o.files[1]);
    if (fromStdin && context.stdinClosed)
        throw CliFailure{CliExit::kFileFailure, "cannot read standard input: it is closed"};
    if (toStdout && context.stdoutClosed)
        throw CliFailure{CliExit::kFileFailure,
                         std::string(kCannotWriteStandardOutput) + ": it is closed"};
    // The key file in place of OUT would take the key with it, and with the key
    // every file encrypted under it.
    if (!toStdout && IdentityOfName(out).IsSameFileAs(key.File()))
        throw CliFailure{CliExit::kRefused, o.files[1] +
                                                " is the key file: writing it would lose the key, "
                                                "and every file encrypted under it"};

    // Said by the stop itself when the work cannot stop within its two seconds
    // (a write or flush held up by a slow disk): the process then ends before
    // the lines below could say it.
    if (context.stopOnSignal) {
        std::string overdue = context.progress ? "\n" : "";
        overdue.append(kCliName).append(StoppedText(o, toStdout)).append("\n");
        SetOverdueStopMessage(overdue);
    }

    // A decryption reads IN's first bytes to tell the format. A stream keeps
    // them to hand back to the engine; an ordinary file by name is opened again
    // by the engine's own call, which looks at it whole before any output exists.
    std::optional<InputFile> input;
    std::vector<uint8_t> first;
    std::optional<uint64_t> inputSize;
    int format = o.format;
    try {
        if (!encrypt) {
            // A pipe may keep us waiting here as later: a signal stops the wait alike.
            StopGuard waiting(context.stopOnSignal, [](const std::atomic<bool>*) {});
            if (fromStdin)
                input.emplace(kStandardStream, "standard input");
            else
                input.emplace(in);
            first = FirstBytes(*input);
            format = format2::StartsWithMagic(first) ? 2 : 1;
            inputSize = input->Size();
            if (!fromStdin && inputSize) {
                input.reset();
                first.clear();
            }
        }
    } catch (const FileError& e) {
        if (context.stopOnSignal && SignalStopFlag()) {
            Say(context.err, StoppedText(o, toStdout));
            return StoppedExitCode();
        }
        Say(context.err, FileFailureWords(e));
        return CliExit::kFileFailure;
    }
    // Refused before the key is derived or anything is made.
    if (format == 2 && !encrypt)
        if (const auto refusal = Format1OnlyOptionRefusal(o))
            throw CliFailure{CliExit::kUsage,
                             InputName(o, fromStdin) + " is format 2. " + *refusal};

    // Format 1's key is made (and its refusals and notes said) only for
    // format 1; format 2's encryption key is derived once, before the work.
    cRijndael* cipher = format == 1 ? &key.Format1() : nullptr;
    const format2::SealingKey* sealing = format == 2 && encrypt ? &key.Format2Sealing() : nullptr;
    format2::Engine engine;

    // Without --force a suspect result is written nowhere; with it, never over
    // a file that exists: a wrong key must not cost the user a file.
    const auto suspect =
        o.force ? cRijndael::SuspectResult::WriteUnlessReplacing : cRijndael::SuspectResult::Drop;

    ProgressLine progress(context.err, encrypt ? "encrypting " : "decrypting ", o.files[0]);
    const auto showProgress = [&progress](uint64_t done, uint64_t total) {
        progress.Show(done, total);
    };
    if (cipher) {
        TellEngineMessages(*cipher, context.err, [&progress] { progress.End(); });
        if (context.progress) cipher->SetProgressObserver(showProgress);
    } else if (context.progress) {
        engine.SetProgressObserver(showProgress);
    }
    // Ctrl+C, SIGTERM and SIGHUP stop the work at its next chunk; the temporary
    // file goes, and an existing OUT stays as it was.
    const std::string stoppedText = StoppedText(o, toStdout);
    StopGuard stopGuard(context.stopOnSignal, [&](const std::atomic<bool>* flag) {
        if (cipher)
            cipher->SetStopFlag(flag);
        else
            engine.SetStopFlag(flag);
    });
    const auto stopped = [&] {
        progress.End();
        Say(context.err, stoppedText);
        return StoppedExitCode();
    };

    Outcome outcome = Outcome::Written;
    uint64_t streamed = 0;
    try {
        if (!fromStdin && !toStdout && !input) {
            // The very calls the program's window makes.
            if (cipher)
                outcome = encrypt ? cipher->FileEncryptOutcome(in, out)
                                  : cipher->FileDecryptOutcome(out, in, suspect);
            else
                outcome = encrypt ? engine.EncryptOutcome(*sealing, in, out)
                                  : engine.DecryptOutcome(key.Format2Text(), out, in);
        } else {
            if (!input) {
                if (fromStdin)
                    input.emplace(kStandardStream, "standard input");
                else
                    input.emplace(in);
            }
            inputSize = input->Size();
            std::optional<ReplacingFile> file;
            std::optional<StandardOutput> stream;
            std::optional<CountedOutput> counted;
            OutputFile* output = nullptr;
            if (toStdout)
                output = &counted.emplace(stream.emplace("standard output"));
            else
                output = &file.emplace(out);
            if (cipher)
                outcome = encrypt ? cipher->FileEncryptOutcome(*input, *output)
                                  : cipher->FileDecryptOutcome(*output, *input, suspect, first);
            else
                outcome = encrypt
                              ? engine.EncryptOutcome(*sealing, *input, *output)
                              : engine.DecryptOutcome(key.Format2Text(), *output, *input, first);
            if (counted) streamed = counted->Written();
        }
    } catch (const FileError& e) {
        // A wait on a pipe given up on the user's request is the stop, not a failure.
        if (context.stopOnSignal && SignalStopFlag()) return stopped();
        progress.End();
        Say(context.err, FileFailureWords(e));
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
    if (done && !toStdout)
        TellRemarks(cipher ? cipher->LastReplaceRemarks() : engine.LastReplaceRemarks(), o.files[1],
                    context.err);

    switch (outcome) {
    case Outcome::Written:
        return CliExit::kOk;
    case Outcome::OutputIsInput:
        // Neither engine words this itself.
        Say(context.err, "decrypting a file onto itself is refused: " + o.files[1] + " and " +
                             InputName(o, fromStdin) + " are the same file; give another OUT");
        return CliExit::kRefused;
    case Outcome::SizeError:
        return CliExit::kRefused;  // the engine has said why
    case Outcome::WrongKeyCertain:
    case Outcome::Damaged:
    case Outcome::HeaderRefused: {
        const CliFailure failure = Format2Refusal(
            outcome, engine.LastDamage(), InputName(o, fromStdin), inputSize,
            toStdout ? Format2Destination::StandardOutput : Format2Destination::File, streamed);
        Say(context.err, failure.message);
        return failure.code;
    }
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
