#pragma once
// cRijndael: AES (Rijndael with 128-bit blocks) for 128-, 192- and 256-bit keys,
// with the tables built once per instance. The block operations give exactly the
// bytes of FIPS-197; the buffer operations add Zelvora's zero-padded layout with an
// optional trailing length byte, which stored ciphertext depends on.
//
// Words hold bytes least significant first: word c of a block is column c of the
// AES state, byte r of the word is row r. Key bytes are packed the same way.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/ReplaceRemarks.h"

class InputFile;
class OutputFile;

class cRijndael {
public:
    // ---- What the program calls ----
    // The window and zelvora-cli key the engine with SetCipherKey, work on text
    // through ArrayEncrypt and ArrayDecrypt, and on files through the ...Outcome
    // calls, watched through the observer and stopped through the flag below.

    // The engine's own user-facing messages (bad ciphertext length, bad length
    // field), in UTF-8, go through this; the program shows them in a message box, the default
    // writes them to stderr. The operation goes on once the call returns.
    using Notifier = std::function<void(const std::string& message)>;

    cRijndael();

    void SetNotifier(Notifier notifier);

    // Keys with the first KeyBits/8 bytes of pass. KeyBits must be 128, 192 or 256.
    // A failed call throws ZelvoraError and leaves the previous key in force.
    // SetCipherKey and ArrayEncrypt always return 0: failures are thrown, and
    // the result is the one the old contract gave (see the compatibility calls).
    int32_t SetCipherKey(const std::vector<uint8_t>& pass, int32_t KeyBits);

    // Zero-pads to whole blocks; with appendsize != 0 one more block ends in the
    // length mod 16. Always returns 0 (see SetCipherKey).
    int32_t ArrayEncrypt(const std::vector<uint8_t>& plaintext, std::vector<uint8_t>& ciphertext,
                         int32_t appendsize);
    // 0: decrypted (cut to the recorded length when appendsize != 0);
    // -1: length not a multiple of 16, plaintext untouched;
    // 1: length byte above 15, plaintext holds every decrypted byte.
    int32_t ArrayDecrypt(std::vector<uint8_t>& plaintext, const std::vector<uint8_t>& ciphertext,
                         int32_t appendsize);

    // The .dvp file format: the buffer layout with length field over the whole
    // file, worked through in chunks of 4,000,000 bytes so memory stays bounded.
    // The plaintext file always comes first. The input is read to its end, as a
    // stream. The output is written to a temporary file beside it and replaces
    // the chosen name only once complete: on any failure (thrown as FileError) or
    // refusal, an existing file of that name is left as it was. A symbolic link
    // as the output is written through; a folder, device, pipe or socket is
    // refused (FileError). Lengths are 64-bit: files above 2 or 4 GiB go through
    // like any other.
    //
    // What a file operation did. Callers decide exit codes and lists from this,
    // never from whether a message was sent.
    enum class FileOutcome {
        Written,             // complete and in place (or out, for standard output)
        WrongKeyNotWritten,  // the last block cannot come from this key: nothing put in place
        WrongKeyWritten,     // the same, and the decrypted bytes were written as asked
        Cancelled,           // stopped (SetStopFlag): nothing put in place
        SizeError,           // encrypted length 0 or not a multiple of 16: nothing written
        // Decrypting a file onto itself: refused, nothing written. No message
        // goes with it: the caller says it in its own words.
        OutputIsInput,
        // Format 2 (cipher/Format2.h) only:
        WrongKeyCertain,  // the header's MAC fails under this key: nothing made, certainly wrong
        Damaged,          // a chunk's tag fails or the file is cut: nothing committed
        HeaderRefused,    // a header made by a newer program, or damaged: nothing made
    };
    // What decryption does with a result whose last block fails the key test.
    enum class SuspectResult {
        Drop,                  // write nothing
        Write,                 // write every byte of the last chunk, padding included
        WriteUnlessReplacing,  // Write, but Drop where a file of the output's name exists
    };

    // The key test on a decrypted last block: its last byte is the number r of
    // plaintext bytes in it (0 to 15), and bytes r to 14 are the zeros that
    // encryption pads with. Random bytes from a wrong key pass with
    // a chance of about 1 in 255 (the length byte alone: 1 in 16). The file
    // operations apply it; tests and benchmarks call it on blocks of their own.
    static bool LastBlockIsPlausible(const uint8_t* block);

    // Encrypts a whole file. The input may itself be the output.
    FileOutcome FileEncryptOutcome(const std::filesystem::path& PlaintextFileName,
                                   const std::filesystem::path& CiphertextFileName);
    // Decrypts a whole file. An ordinary input file's length and last block are
    // checked first, before the output or a temporary file is created: a bad
    // length (SizeError) or a last block that fails the key test is told in
    // microseconds, however large the file. A stream's are checked at its end.
    // A suspect result is warned about ("warning - incorrect length field in
    // decrypted file." and "Wrong key or keysize?") and then dealt with as
    // suspect says; when it is written, the warning comes once it is in place.
    FileOutcome FileDecryptOutcome(const std::filesystem::path& PlaintextFileName,
                                   const std::filesystem::path& CiphertextFileName,
                                   SuspectResult suspect = SuspectResult::Drop);

    // The same on files already open, for standard input and output. Standard
    // output gets the bytes as they are made: after a refusal found only at the
    // end of a stream (a bad length, a suspect last block), every chunk before
    // the last is already out. FileEncryptOutcome throws FileError when it would
    // write as it goes into the very file it reads.
    FileOutcome FileEncryptOutcome(InputFile& plaintext, OutputFile& ciphertext);
    // alreadyRead: the first bytes of ciphertext (one block at most), which a
    // caller read from a stream to tell the format; they are taken before the rest.
    FileOutcome FileDecryptOutcome(OutputFile& plaintext, InputFile& ciphertext,
                                   SuspectResult suspect = SuspectResult::Drop,
                                   const std::vector<uint8_t>& alreadyRead = {});

    // Told after every chunk of a file operation, on the thread doing the work:
    // the input bytes worked through, and the input's length (0 when it is a
    // stream whose length nobody knows). The last call comes with the whole
    // input done, before the output takes its place.
    using ProgressObserver = std::function<void(uint64_t done, uint64_t total)>;
    void SetProgressObserver(ProgressObserver observer);
    // Looked at before every chunk and once more before the output takes its
    // place; once it holds true, the operation ends as Cancelled. Null: never
    // stopped. The flag must outlive every file operation that may look at it.
    void SetStopFlag(const std::atomic<bool>* stop);

    // What the last file operation's replacement could not carry over from the
    // file it replaced (its owner, access list, other names): nothing unless it
    // wrote a file in place of another.
    const ReplaceRemarks& LastReplaceRemarks() const noexcept { return lastRemarks_; }

    // ---- Which code does the rounds ----
    // The program leaves this to the engine; tests and benchmarks ask which.

    // Which code does the rounds of the buffer and file operations (and of the
    // single blocks). All give the same bytes; the table code is the reference.
    // The widest the processor has is taken, found at run time through CPUID:
    // the same program runs on processors with and without the AES instructions.
    // The environment may limit it, read once: ZELVORA_AES=table or
    // ZELVORA_AES=aesni. (Tests and benchmarks limit it through
    // cipher/CipherTestHooks.h.)
    enum class AesPath { Table, Aesni, Vaes };
    // The path in use now: the widest the processor has, within the limit.
    static AesPath ActivePath();

    // ---- Compatibility: the calls with integer results ----
    // Only the tests and the benchmarks call these now. They stay because their
    // results and messages are the old contract (0 done, 1 refused with the
    // engine's message, single blocks by index, a key from the ANSI bytes of
    // a phrase), and the tests still hold the engine to it through them.

    // Keys with AnsiKeyBytes(PassPhrase) (common/TextForms.h): the phrase in the
    // ANSI code page, cut or zero-filled to 32 bytes; no hashing. Always returns
    // 0 (see SetCipherKey).
    int32_t SetCipherKeyString(const std::u16string& PassPhrase, int32_t KeyBits);

    // Encrypts plaintext[p..p+15] into ciphertext[q..q+15]. Both may be the same
    // vector, also with p == q: all input bytes are read before any is written.
    void BlockEncrypt(const std::vector<uint8_t>& plaintext, std::vector<uint8_t>& ciphertext,
                      int32_t p, int32_t q);
    // Decrypts ciphertext[q..q+15] into plaintext[p..p+15]; destination first.
    void BlockDecrypt(std::vector<uint8_t>& plaintext, const std::vector<uint8_t>& ciphertext,
                      int32_t p, int32_t q);

    // What the file operations return when asked to stop: the temporary file is
    // gone, an existing output is as it was, and nothing has been told.
    static constexpr int32_t kFileCancelled = 2;
    // The outcome as a number, as FileEncrypt and FileDecrypt give it: 0 when
    // the file went through (a suspect result too, dropped or written), 1 when
    // it was refused with a message, kFileCancelled when stopped.
    static int32_t FileResult(FileOutcome outcome);
    // FileResult of FileEncryptOutcome and FileDecryptOutcome (with Drop).
    int32_t FileEncrypt(const std::filesystem::path& PlaintextFileName,
                        const std::filesystem::path& CiphertextFileName);
    int32_t FileDecrypt(const std::filesystem::path& PlaintextFileName,
                        const std::filesystem::path& CiphertextFileName);

private:
    // Tests read the round keys through this to compare them with FIPS-197 Appendix A.
    friend class cRijndaelInspector;

    void InvertKeySchedule(int32_t n);
    // Without a notifier the message goes to stderr, so a tool never loses it.
    void Notify(const std::string& message) const;
    // An ordinary file's last block decrypted and put to the key test;
    // nothing for a stream, whose end is not known yet.
    std::optional<bool> LastBlockVerdict(InputFile& ciphertext) const;
    // After a chunk: tells the observer, then the test hook (CipherTestHooks.h).
    void ChunkDone(uint64_t done, uint64_t total, uint64_t chunks) const;
    bool StopRequested() const { return stop_ && stop_->load(std::memory_order_relaxed); }

    // The rounds on 16 bytes whose place has already been checked. Every input
    // byte is read before any output byte is written, so in and out may be the
    // same bytes or overlap. The buffer and file operations reach these (mostly
    // through EncryptBlocks and DecryptBlocks) without BlockEncrypt's index checks:
    // their blocks always lie inside the buffer, and buffers may outgrow an int32_t
    // index.
    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;
    // count whole blocks through the active path; the same promise about in and
    // out as above for each block, and in == out for the whole run.
    void EncryptBlocks(const uint8_t* in, uint8_t* out, size_t count) const;
    void DecryptBlocks(const uint8_t* in, uint8_t* out, size_t count) const;

    uint32_t EncTable0[256], EncTable1[256], EncTable2[256], EncTable3[256];
    uint32_t SBoxWords[256];
    uint32_t DecTable0[256], DecTable1[256], DecTable2[256], DecTable3[256];
    uint32_t InvSBoxWords[256];
    uint32_t RoundConstants[10];
    int32_t Rounds = 0;
    uint32_t EncKey[60] = {};
    uint32_t DecKey[60] = {};

    Notifier notifier_;
    ProgressObserver progress_;
    const std::atomic<bool>* stop_ = nullptr;
    ReplaceRemarks lastRemarks_;
};
