#include "app/ZelvoraCommands.h"

// The file commands ask for two names, then let the engine work from file to
// file. They never delete the output themselves: the engine writes beside it and
// replaces it only with a complete file, so a refused decryption or a failed
// read or write leaves whatever file the user had under that name.

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/WindowTexts.h"
#include "app/StatusAndTextBox.h"
#include "common/FileError.h"
#include "common/FileIo.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

namespace {

const std::u16string kExtension = u".dvp";

// Decrypting "x.txt.dvp" proposes "x.txt". Only a lower-case ".dvp" that ends
// the name counts; anything else proposes nothing rather than a wrong guess.
std::u16string DecryptedName(const std::u16string& encryptedPath) {
    const size_t at = encryptedPath.rfind(kExtension);
    if (at == std::u16string::npos || at + kExtension.size() != encryptedPath.size()) return {};
    return encryptedPath.substr(0, at);
}

// What a dropped file becomes: decrypted when its name ends in ".dvp" (the
// same test that proposes a name for the decrypted file), encrypted otherwise.
struct FileJob {
    bool decrypt = false;
    std::u16string output;  // the name the save dialog would propose
};

FileJob JobFor(const std::u16string& input) {
    const std::u16string decrypted = DecryptedName(input);
    if (!decrypted.empty()) return {true, decrypted};
    return {false, input + kExtension};
}

// Whether the file begins as the second format does. Looked at on the window's
// thread before any question about the key, since the first format's questions
// do not apply to the second; 16 bytes of an ordinary file. A stream (a named
// pipe) is not read here: what was read could not be given back to the engine.
// A file that cannot be opened goes the first format's way, where the work
// reports why.
bool StartsAsFormat2(const std::u16string& path) {
    try {
        InputFile file{std::filesystem::path(path)};
        if (!file.Size()) return false;
        uint8_t first[format2::kMagicSize];
        return file.Read(first, sizeof first) == sizeof first &&
               format2::StartsWithMagic(first, sizeof first);
    } catch (const FileError&) {
        return false;
    }
}

// Through the file layer, which sees names of any length.
bool IsFolder(const std::u16string& path) { return NameIsFolder(std::filesystem::path(path)); }

// Anything at all under the name (a dangling link too): the user is asked
// before it could be replaced.
bool SomethingAt(const std::u16string& path) {
    return NameHoldsSomething(std::filesystem::path(path), false);
}

// Why a result can never take this name, in the window's words, or nothing
// when it may (no file there, or a file the user may agree to replace). The
// file layer is asked itself, by beginning a result under the name and
// dropping it: it looks with the same calls the work will use, on each system,
// so a device (NUL, /dev/null, a named pipe) is told from a file as the work
// will tell it. Its temporary file goes with it. Any other failure (a missing
// folder, no right to write) is left for the work to report.
std::optional<std::u16string> NeverReplacedText(const std::u16string& path) {
    // A free name is never a folder or a device: no result is begun there
    // before the work itself (whose key may yet prove wrong) begins one.
    if (!SomethingAt(path)) return std::nullopt;
    try {
        ReplacingFile probe{std::filesystem::path(path)};
        probe.Discard();
    } catch (const FileError& error) {
        // What the file layer will never put a file in place of, whatever the
        // user answers: asking "replace it?" about these would promise what
        // the work then refuses.
        switch (error.Problem()) {
        case FileProblem::Folder:
        case FileProblem::SpecialFile:
        case FileProblem::HiddenName:
            return FileProblemText(error.Problem(), error.System());
        default:
            break;
        }
    }
    return std::nullopt;
}

// One file whose chosen name can never be written is told so before any
// question about the key, and nothing is begun.
bool RefusesOutput(MainWindowPort& window, const std::u16string& output) {
    const std::optional<std::u16string> never = NeverReplacedText(output);
    if (!never) return false;
    window.ShowMessage(NeverWrittenText(output, *never), MessageIcon::Exclamation);
    return true;
}

std::u16string FileNameOf(const std::u16string& path) {
    return std::filesystem::path(path).filename().u16string();
}

// One line of the closing list: the engine's messages run on in one line, each
// line break (CR LF, or either alone) a space.
std::u16string OneLine(const std::u16string& text) {
    std::u16string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        line.push_back(text[i] == u'\r' || text[i] == u'\n' ? u' ' : text[i]);
    }
    return line;
}

// The engine's messages of one run, each on a line of its own.
std::u16string Lines(const std::vector<std::u16string>& said) {
    std::u16string text;
    for (const std::u16string& message : said) {
        if (!text.empty()) text += u"\r\n";
        text += message;
    }
    return text;
}

// Outcomes that leave the user without the file they asked for, for a reason
// they are told about. A cancel is their own doing.
bool EndedInFailure(cRijndael::FileOutcome outcome) {
    switch (outcome) {
    case cRijndael::FileOutcome::WrongKeyNotWritten:
    case cRijndael::FileOutcome::SizeError:
    case cRijndael::FileOutcome::OutputIsInput:
    case cRijndael::FileOutcome::WrongKeyCertain:
    case cRijndael::FileOutcome::Damaged:
    case cRijndael::FileOutcome::HeaderRefused:
        return true;
    case cRijndael::FileOutcome::Written:
    case cRijndael::FileOutcome::WrongKeyWritten:
    case cRijndael::FileOutcome::Cancelled:
        break;
    }
    return false;
}

}  // namespace

void ZelvoraCommands::cmdFileEncrypt_Click() {
    // The data box plays no part in a file command.
    if (KeyMissingTold()) return;
    const std::u16string input =
        window_.FileDialog(false, kEncryptInputTitle, kAllFilesFilter, u"");
    if (input.empty()) return;
    EncryptFileFrom(input);
}

void ZelvoraCommands::cmdFileDecrypt_Click() {
    if (KeyMissingTold()) return;
    const std::u16string input =
        window_.FileDialog(false, kDecryptInputTitle, kEncryptedFilesFilter, u"");
    if (input.empty()) return;
    DecryptFileFrom(input);
}

void ZelvoraCommands::EncryptFileFrom(const std::u16string& input) {
    const std::u16string output =
        window_.FileDialog(true, kEncryptOutputTitle, kEncryptedFilesFilter, input + kExtension);
    if (output.empty()) return;
    if (RefusesOutput(window_, output)) return;

    const bool format2 = window_.WritesFormat2();
    FileKeys keys;
    keys.keyBits = window_.KeyBits();
    keys.keyUtf8 = TextToUtf8(window_.KeyText());
    if (!format2) {
        std::optional<std::vector<uint8_t>> key = AgreedKeyBytes();
        if (!key) return;
        keys.key = std::move(*key);
    }

    Status(window_, kEncryptingFileStatus);
    const FileRun run = EncryptOneFile(input, output, format2, keys);
    ShowFileRun(run, input, output);
    Status(window_, u"");
}

ZelvoraCommands::FileRun ZelvoraCommands::EncryptOneFile(const std::u16string& input,
                                                         const std::u16string& output, bool format2,
                                                         FileKeys& keys) {
    if (!format2)
        return RunOnFile(input, keys.key, keys.keyBits, [&](cRijndael& cipher) {
            return cipher.FileEncryptOutcome(std::filesystem::path(input),
                                             std::filesystem::path(output));
        });
    return RunFormat2OnFile(input, nullptr, [&](format2::Engine& engine) {
        // The slow step, on the worker: once for a whole batch.
        if (!keys.sealing) keys.sealing = format2::PrepareSealingKey(keys.keyUtf8, format2Params_);
        return engine.EncryptOutcome(*keys.sealing, std::filesystem::path(input),
                                     std::filesystem::path(output));
    });
}

void ZelvoraCommands::DecryptFileFrom(const std::u16string& input) {
    const std::u16string output =
        window_.FileDialog(true, kDecryptOutputTitle, kAllFilesFilter, DecryptedName(input));
    if (output.empty()) return;
    if (RefusesOutput(window_, output)) return;

    if (StartsAsFormat2(input)) {
        // A wrong key is certain here and found before any output exists:
        // there is nothing to ask, only to say.
        Status(window_, kDecryptingFileStatus);
        const std::string keyUtf8 = TextToUtf8(window_.KeyText());
        const FileRun run = RunFormat2OnFile(input, nullptr, [&](format2::Engine& engine) {
            return engine.DecryptOutcome(keyUtf8, std::filesystem::path(output),
                                         std::filesystem::path(input));
        });
        ShowFileRun(run, input, output);
        Status(window_, u"");
        return;
    }

    const int32_t keyBits = window_.KeyBits();
    const std::optional<std::vector<uint8_t>> key = AgreedKeyBytes();
    if (!key) return;

    Status(window_, kDecryptingFileStatus);
    const auto decrypt = [&](cRijndael::SuspectResult suspect) {
        return RunOnFile(input, *key, keyBits, [&](cRijndael& cipher) {
            // The plaintext file comes first: here it is the output.
            return cipher.FileDecryptOutcome(std::filesystem::path(output),
                                             std::filesystem::path(input), suspect);
        });
    };
    FileRun run = decrypt(cRijndael::SuspectResult::Drop);
    // A wrong key is found before anything is written (for a file, before the
    // progress window could appear): the warning comes as a question.
    if (run.outcome == cRijndael::FileOutcome::WrongKeyNotWritten && !window_.Closing()) {
        const Answer answer = window_.AskYesNo(WriteAnywayQuestion(Lines(run.said), output),
                                               MessageIcon::Exclamation, Answer::No);
        if (answer != Answer::Yes) {
            Status(window_, u"");
            return;
        }
        // The save dialog has already asked before replacing a file of that name.
        run = decrypt(cRijndael::SuspectResult::Write);
        // Warned and agreed to: the engine's warning once more would say nothing new.
        if (run.outcome == cRijndael::FileOutcome::WrongKeyWritten) run.said.clear();
    }
    // A refusal (bad length) is the engine's message; either way the status goes.
    ShowFileRun(run, input, output);
    Status(window_, u"");
}

ZelvoraCommands::FileRun ZelvoraCommands::RunOnFile(
    const std::u16string& path, const std::vector<uint8_t>& key, int32_t keyBits,
    const std::function<cRijndael::FileOutcome(cRijndael&)>& call) {
    FileRun run;
    cRijndael& cipher = Cipher();
    FileWorkLink link;
    // The first format has nothing to find out before its chunks: its progress
    // window may come as soon as the work takes long.
    link.begun = true;
    // While the work runs, the cipher is the worker's alone, and its messages
    // wait for the window until the work is over.
    collecting_ = &run.said;
    cipher.SetProgressObserver([&link](uint64_t done, uint64_t total) {
        link.total.store(total);
        link.done.store(done);
    });
    cipher.SetStopFlag(&link.stop);
    const std::exception_ptr unforeseen = WorkOnFile(path, run, link, [&] {
        cipher.SetCipherKey(key, keyBits);
        return call(cipher);
    });
    cipher.SetProgressObserver(nullptr);
    cipher.SetStopFlag(nullptr);
    collecting_ = nullptr;
    if (unforeseen) std::rethrow_exception(unforeseen);
    const bool written = !run.failure && (run.outcome == cRijndael::FileOutcome::Written ||
                                          run.outcome == cRijndael::FileOutcome::WrongKeyWritten);
    if (written) {
        run.remarks = cipher.LastReplaceRemarks();
        run.cancelCameLate = link.stop.load();
    }
    return run;
}

ZelvoraCommands::FileRun ZelvoraCommands::RunFormat2OnFile(
    const std::u16string& path, format2::DerivationCache* cache,
    const std::function<cRijndael::FileOutcome(format2::Engine&)>& call) {
    FileRun run;
    FileWorkLink link;
    format2::Engine engine;
    if (cache) engine.ShareCache(*cache);
    // The engine first calls the observer once the key has proved right (or,
    // encrypting, once the key is derived): only then may a progress window
    // show, so that a wrong key never flashes one.
    engine.SetProgressObserver([&link](uint64_t done, uint64_t total) {
        link.total.store(total);
        link.done.store(done);
        link.begun.store(true);
    });
    engine.SetStopFlag(&link.stop);
    const std::exception_ptr unforeseen = WorkOnFile(path, run, link, [&] { return call(engine); });
    if (unforeseen) std::rethrow_exception(unforeseen);
    run.damage = engine.LastDamage();
    if (!run.failure && run.outcome == cRijndael::FileOutcome::Written) {
        run.remarks = engine.LastReplaceRemarks();
        run.cancelCameLate = link.stop.load();
    }
    return run;
}

std::exception_ptr ZelvoraCommands::WorkOnFile(
    const std::u16string& path, FileRun& run, FileWorkLink& link,
    const std::function<cRijndael::FileOutcome()>& call) {
    std::exception_ptr unforeseen;
    window_.RunFileWork(
        FileNameOf(path),
        [&] {
            try {
                run.outcome = call();
                link.failed = EndedInFailure(run.outcome);
            } catch (const FileError& error) {
                run.failure = error;
                link.failed = true;
            } catch (...) {
                // Thrown again on the window's thread, where every unforeseen
                // failure of a command is handled.
                unforeseen = std::current_exception();
            }
        },
        link);
    // Neither engine words this itself: the user who picked the input as the
    // output reads the window's words, in either format.
    if (!unforeseen && !run.failure && run.outcome == cRijndael::FileOutcome::OutputIsInput)
        run.said.push_back(SelfDecryptText(path));
    return unforeseen;
}

void ZelvoraCommands::ShowFileRun(const FileRun& run, const std::u16string& input,
                                  const std::u16string& output) {
    // A cancelled run has nothing to tell: the user stopped it, and nothing changed.
    if (window_.Closing() || run.outcome == cRijndael::FileOutcome::Cancelled) return;
    for (const std::u16string& message : run.said) window_.ShowMessage(message, MessageIcon::None);
    if (run.failure) {
        window_.ShowMessage(FileFailureText(*run.failure), MessageIcon::Critical);
    } else if (IsFormat2Refusal(run.outcome)) {
        window_.ShowMessage(Format2RefusalText(run.outcome, run.damage, input),
                            MessageIcon::Exclamation);
    }
    if (run.cancelCameLate)
        window_.ShowMessage(CancelCameLateText(output), MessageIcon::Information);
    if (run.remarks.Any())
        window_.ShowMessage(WrittenText(output, run.remarks), MessageIcon::Information);
}

// ---- Files handed over by a drop or the command line ----

void ZelvoraCommands::FilesArrived(const std::vector<std::u16string>& arrived, bool joinWaiting) {
    std::vector<std::u16string> paths;
    if (joinWaiting) paths = waiting_;
    paths.insert(paths.end(), arrived.begin(), arrived.end());
    waiting_.clear();
    if (paths.empty()) return;
    // A folder alone is refused at once, key or not: nothing inside it is taken.
    if (paths.size() == 1 && IsFolder(paths[0])) {
        window_.ShowMessage(FolderRefusedText(paths[0]), MessageIcon::Exclamation);
        return;
    }
    // Files often come before the key: they wait for it in the key box.
    if (KeyMissingTold([&] {
            waiting_ = paths;
            ShowWaitingStatus();
        }))
        return;
    if (paths.size() == 1) {
        if (JobFor(paths[0]).decrypt) {
            DecryptFileFrom(paths[0]);
        } else {
            EncryptFileFrom(paths[0]);
        }
        return;
    }
    RunBatch(paths);
}

bool ZelvoraCommands::RunWaitingFiles() {
    if (waiting_.empty()) return false;
    if (KeyMissingTold()) return true;
    const std::vector<std::u16string> paths = std::move(waiting_);
    waiting_.clear();
    Status(window_, u"");
    FilesArrived(paths);
    return true;
}

void ZelvoraCommands::ShowWaitingStatus() {
    if (waiting_.empty()) return;
    Status(window_, WaitingForKeyStatus(FileNameOf(waiting_[0]), waiting_.size()));
}

void ZelvoraCommands::RunBatch(const std::vector<std::u16string>& paths) {
    // Which format each file takes: encryption the one the check box says,
    // decryption the one the file is in. Read once, before the first file.
    const bool writeFormat2 = window_.WritesFormat2();
    std::vector<bool> inFormat2;
    bool format1KeyNeeded = false;
    for (const std::u16string& input : paths) {
        const bool format2 =
            !IsFolder(input) && (JobFor(input).decrypt ? StartsAsFormat2(input) : writeFormat2);
        inFormat2.push_back(format2);
        if (!format2 && !IsFolder(input)) format1KeyNeeded = true;
    }
    FileKeys keys;
    keys.keyBits = window_.KeyBits();
    keys.keyUtf8 = TextToUtf8(window_.KeyText());
    // One question about the key for the whole batch, before any file; none when
    // every file is in the second format, whose key is the text as typed.
    if (format1KeyNeeded) {
        std::optional<std::vector<uint8_t>> key = AgreedKeyBytes();
        if (!key) return;
        keys.key = std::move(*key);
    }
    // The second format's decryptions share their derivations: files encrypted
    // together (one salt) cost one.
    format2::DerivationCache derivations;

    std::vector<std::u16string> written;
    std::vector<std::u16string> notWritten;
    const auto notDone = [&notWritten](const std::u16string& input, const std::u16string& why) {
        notWritten.push_back(input + u"：" + why);
    };
    // Cancel stops the whole batch: the files after it are left alone.
    bool cancelled = false;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::u16string& input = paths[i];
        // The window is going: no more files, and no more questions.
        if (window_.Closing()) break;
        if (cancelled) {
            notDone(input, batch_line::NotBegun());
            continue;
        }
        if (IsFolder(input)) {
            notDone(input, batch_line::Folder());
            continue;
        }
        const FileJob job = JobFor(input);
        // No question about what no answer could let the work replace.
        if (const std::optional<std::u16string> never = NeverReplacedText(job.output)) {
            notDone(input, batch_line::NeverWritten(job.output, *never));
            continue;
        }
        // Never replaced without the question the save dialog would have asked.
        if (SomethingAt(job.output) &&
            window_.AskYesNo(ReplaceQuestion(job.output), MessageIcon::Exclamation, Answer::No) !=
                Answer::Yes) {
            notDone(input, batch_line::NotReplaced(job.output));
            continue;
        }

        Status(window_, job.decrypt ? kDecryptingFileStatus : kEncryptingFileStatus);
        // A suspect result is written nowhere: one question per file would
        // stop the batch, and the list says which file to try again.
        FileRun run;
        if (!job.decrypt) {
            run = EncryptOneFile(input, job.output, inFormat2[i], keys);
        } else if (inFormat2[i]) {
            run = RunFormat2OnFile(input, &derivations, [&](format2::Engine& engine) {
                return engine.DecryptOutcome(keys.keyUtf8, std::filesystem::path(job.output),
                                             std::filesystem::path(input));
            });
        } else {
            run = RunOnFile(input, keys.key, keys.keyBits, [&](cRijndael& cipher) {
                return cipher.FileDecryptOutcome(std::filesystem::path(job.output),
                                                 std::filesystem::path(input),
                                                 cRijndael::SuspectResult::Drop);
            });
        }
        const std::u16string said = OneLine(Lines(run.said));
        if (run.failure) {
            notDone(input, OneLine(FileFailureText(*run.failure)));
            continue;
        }
        switch (run.outcome) {
        case cRijndael::FileOutcome::Written:
            written.push_back(batch_line::Written(job.output, run.remarks));
            break;
        case cRijndael::FileOutcome::Cancelled:
            notDone(input, batch_line::Cancelled());
            cancelled = true;
            break;
        case cRijndael::FileOutcome::WrongKeyNotWritten:
            notDone(input, batch_line::WrongKeyNotWritten(said));
            break;
        case cRijndael::FileOutcome::WrongKeyWritten:
            // Not asked for here (Drop), but said truly should it ever be.
            notDone(input, batch_line::WrongKeyWritten(job.output, said));
            break;
        case cRijndael::FileOutcome::SizeError:
        case cRijndael::FileOutcome::OutputIsInput:
            notDone(input, said);
            break;
        case cRijndael::FileOutcome::WrongKeyCertain:
        case cRijndael::FileOutcome::Damaged:
        case cRijndael::FileOutcome::HeaderRefused:
            notDone(input, batch_line::Format2Refusal(run.outcome, run.damage));
            break;
        }
    }
    Status(window_, u"");
    if (window_.Closing()) return;

    window_.ShowMessage(BatchSummary(written, notWritten),
                        notWritten.empty() ? MessageIcon::Information : MessageIcon::Exclamation);
}
