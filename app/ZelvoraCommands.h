#pragma once
// The four commands of the main window and the files dropped on it or named on
// its command line. The text half ("加密" and "解密") is TextCommands.cpp, the file
// half FileCommands.cpp; what both share (the cipher object, the key) is
// ZelvoraCommands.cpp.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindowPort.h"
#include "app/WindowTexts.h"
#include "cipher/Format2.h"
#include "cipher/cRijndael.h"
#include "common/FileError.h"

// Owns the main window's one cipher object, made on first use, and runs the
// commands against the window.
class ZelvoraCommands {
public:
    explicit ZelvoraCommands(MainWindowPort& window);
    // The engine's notifier points back at this object, so it stays where it
    // was made (a member of the window, or a test's local).
    ZelvoraCommands(const ZelvoraCommands&) = delete;
    ZelvoraCommands& operator=(const ZelvoraCommands&) = delete;

    // KeyBytesFromText on the key box, the hex mode and the key size.
    std::vector<uint8_t> GetKeyBytes() const;
    // GetKeyBytes, once the user has agreed to a key text that the code page
    // cannot hold whole and to one longer than the key size (asked once per key
    // and size); nothing when they have not. Digits taken as the key in hex mode
    // are asked nothing.
    std::optional<std::vector<uint8_t>> AgreedKeyBytes() const;
    // Every command that needs a key says the same when the key box is empty
    // (kNoKeyText) and gives that box the keyboard; true then. meanwhile runs
    // between the two (dropped files begin to wait there).
    bool KeyMissingTold(const std::function<void()>& meanwhile = {});

    // The text commands (TextCommands.cpp): the data box's text through the
    // engine, the result back into the data box.
    void cmdEncrypt_Click();
    void cmdDecrypt_Click();

    // The file commands (FileCommands.cpp): two dialogs, then the engine works
    // from file to file. A file that cannot be read or written is reported in a
    // message naming it; the command then ends and the program goes on.
    void cmdFileEncrypt_Click();
    void cmdFileDecrypt_Click();

    // Files dropped on the window or named on the command line. One file goes
    // through the file command its name calls for, from the save dialog on (a
    // name ending in ".dvp" is decrypted, any other file encrypted); several are
    // each written beside themselves under the name the save dialog would have
    // proposed, then one message lists what became of each. Without a key the
    // files wait for one (see RunWaitingFiles). A new drop replaces what waited;
    // files that join (a second start of the program, as Explorer makes one per
    // file opened together) come after it.
    void FilesArrived(const std::vector<std::u16string>& paths, bool joinWaiting = false);
    // Enter in the key box: runs the files that wait for a key. False when none
    // wait.
    bool RunWaitingFiles();
    const std::vector<std::u16string>& WaitingFiles() const { return waiting_; }
    // The caption that says which file (or how many) waits for the key; shown
    // again by the window after a text command has cleared the status.
    void ShowWaitingStatus();

    cRijndael& Cipher();

    // What the second format writes into its headers: kWrittenParams. Tests
    // write smaller ones, so that a derivation takes milliseconds.
    void SetFormat2Params(const format2::Params& params) { format2Params_ = params; }

private:
    // ---- The text half (TextCommands.cpp) ----

    // What a text command reads before its first status.
    struct TextRun {
        std::u16string data;
        std::vector<uint8_t> key;
        int32_t keyBits = 0;
        int32_t groupBytes = 0;
    };
    // Shows the matching message and gives nothing when the data box or the key
    // box is empty. format1Key: the key bytes of the first format too, after
    // its questions (nothing when the user declines one).
    std::optional<TextRun> StartTextRun(const std::u16string& noDataMessage, bool format1Key);
    // The text commands in the second format.
    void EncryptTextFormat2();
    void DecryptTextFormat2(const std::vector<uint8_t>& ciphertext);
    // Runs step (a key derivation) on the file work's worker and returns once
    // it has ended; what it throws is thrown again here.
    void OffTheWindowThread(const std::function<void()>& step);

    // ---- The file half (FileCommands.cpp) ----

    // The file commands after their open dialog: the save dialog proposes a name
    // from input, then the engine works.
    void EncryptFileFrom(const std::u16string& input);
    void DecryptFileFrom(const std::u16string& input);
    // The engine on one file, run by the window's RunFileWork: what became of
    // it, the failure, and what the engine said, kept to be shown once the work
    // is over. What the user is told is decided from outcome and failure; said
    // only gives the engine's words.
    struct FileRun {
        cRijndael::FileOutcome outcome = cRijndael::FileOutcome::Written;
        std::optional<FileError> failure;
        std::vector<std::u16string> said;
        // What the new file could not keep of the one it replaced.
        ReplaceRemarks remarks;
        // Cancel was pressed, but the result was already taking its place and
        // is written: the user must not believe it stopped.
        bool cancelCameLate = false;
        // The second format's refusals: which chunk, which header problem.
        format2::Damage damage;
    };
    FileRun RunOnFile(const std::u16string& path, const std::vector<uint8_t>& key, int32_t keyBits,
                      const std::function<cRijndael::FileOutcome(cRijndael&)>& call);
    // The same for the second format: an engine of its own for the run, sharing
    // derivations (a batch's) through cache when there is one.
    FileRun RunFormat2OnFile(const std::u16string& path, format2::DerivationCache* cache,
                             const std::function<cRijndael::FileOutcome(format2::Engine&)>& call);
    // Runs call on the window's worker, sorting what it throws into run; what
    // nobody foresaw comes back, to be thrown again on the window's thread.
    std::exception_ptr WorkOnFile(const std::u16string& path, FileRun& run, FileWorkLink& link,
                                  const std::function<cRijndael::FileOutcome()>& call);
    // The keys of a run of the file commands: the first format's bytes (when
    // some file needs them), the second's key text, and the second's sealing
    // key, derived on the worker by the first file that needs it and kept for
    // the rest of a batch (one salt for all its files).
    struct FileKeys {
        std::vector<uint8_t> key;
        int32_t keyBits = 0;
        std::string keyUtf8;
        std::optional<format2::SealingKey> sealing;
    };
    FileRun EncryptOneFile(const std::u16string& input, const std::u16string& output, bool format2,
                           FileKeys& keys);
    // A single file's outcome, as the user sees it after the work.
    void ShowFileRun(const FileRun& run, const std::u16string& input, const std::u16string& output);
    // Several files at once, without a save dialog each.
    void RunBatch(const std::vector<std::u16string>& paths);

    // ---- Shared (ZelvoraCommands.cpp) ----

    // The engine's messages go to the window, or, while a batch runs, into the
    // list collecting_ points at.
    void InstallNotifier();

    MainWindowPort& window_;
    std::unique_ptr<cRijndael> cipher_;
    format2::Params format2Params_ = format2::kWrittenParams;
    // The last text decryption's derivation: the same text looked at again
    // (in hex mode, say) costs nothing.
    format2::DerivationCache textDerivations_;
    std::vector<std::u16string> waiting_;
    // The key text and size last agreed to (or asked nothing of) as to its length.
    mutable std::optional<std::pair<std::u16string, int32_t>> agreedLongKey_;
    // Where the engine's messages go while a file is worked on; none: to the window.
    std::vector<std::u16string>* collecting_ = nullptr;
};
