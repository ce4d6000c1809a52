// cRijndael: whole files, the .dvp format.
//
// An encrypted file is the buffer layout with length field over the file's
// bytes: whole blocks, the tail and zeros, and a last byte holding the length
// mod 16. There is no header, so existing files depend on exactly this.
//
// Files go through in chunks of 4,000,000 bytes (decimal; 250,000 blocks, so no
// block straddles two chunks), in one buffer allocated once: memory stays the
// same whatever the file size. Lengths are 64-bit, since nothing in the format
// stops at 2 or 4 GiB.
//
// The input is read as a stream to its end, never by a length taken in
// advance: the format needs none, and pipes, /proc files and files that grow
// meanwhile would otherwise lose bytes. Decryption reads one block ahead, since
// only the very last block holds the length byte.
//
// The output goes through OutputFile: a ReplacingFile takes the chosen name only
// once it is complete, so a failure (thrown as FileError) or a refused input
// leaves any old file of that name alone, and a file can be encrypted onto
// itself. Decrypting onto itself is refused: a wrong key that the key test does
// not catch would leave garbage in place of the only copy.
//
// The key test is the whole last block: its length byte, and the zero padding
// before it. An ordinary file's last block is tested before anything else, so a
// wrong key costs nothing whatever the file's size; a stream's when it ends.

#include "cipher/cRijndael.h"

#include "cipher/CipherTestHooks.h"

#include "common/FileIo.h"
#include "common/ZelvoraError.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

namespace {
constexpr size_t kBlockSize = 16;
constexpr size_t kChunkSize = 4'000'000;
static_assert(kChunkSize % kBlockSize == 0, "a block never straddles two chunks");

const std::string kSizeError = "File Size Error - ciphertext file not a multiple of block size";
const std::string kLengthWarning =
    "warning - incorrect length field in decrypted file.\r\nWrong key or keysize?";

// Where a buffer starts: big enough for the whole of a small file with its
// padding block, so a short file costs no 4 MB, and a chunk for anything else.
// Always a multiple of 16, so the padding of a final piece fits behind it.
size_t FirstBufferSize(const InputFile& input) {
    const auto size = input.Size();
    if (!size || *size >= kChunkSize) return kChunkSize;
    return static_cast<size_t>(*size - *size % kBlockSize + kBlockSize);
}

// Fills chunk from offset `from` until it holds kChunkSize bytes or the input
// ends, growing it up to kChunkSize when the input outgrows its first size (a
// file that grows while read). Returns how many bytes it holds.
size_t FillChunk(InputFile& input, std::vector<uint8_t>& chunk, size_t from) {
    size_t held = from + input.Read(chunk.data() + from, chunk.size() - from);
    while (held == chunk.size() && chunk.size() < kChunkSize) {
        chunk.resize(std::min(kChunkSize, chunk.size() * 2));
        held += input.Read(chunk.data() + held, chunk.size() - held);
    }
    return held;
}

// Set only while no file operation runs (the tests' set-up), so it needs no lock.
cipher_test_hooks::ChunkHook chunkHook;

bool SizeIsRefused(const InputFile& input) {
    const auto size = input.Size();
    return size && (*size == 0 || *size % kBlockSize != 0);
}
}  // namespace

void cRijndael::SetProgressObserver(ProgressObserver observer) { progress_ = std::move(observer); }

void cRijndael::SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }

void cipher_test_hooks::SetRijndaelChunkHook(ChunkHook hook) { chunkHook = std::move(hook); }

void cRijndael::ChunkDone(uint64_t done, uint64_t total, uint64_t chunks) const {
    if (progress_) progress_(done, total);
    if (chunkHook) chunkHook(chunks);
}

bool cRijndael::LastBlockIsPlausible(const uint8_t* block) {
    const uint8_t length = block[kBlockSize - 1];
    if (length >= kBlockSize) return false;
    return std::all_of(block + length, block + kBlockSize - 1, [](uint8_t b) { return b == 0; });
}

int32_t cRijndael::FileResult(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::Written:
    case FileOutcome::WrongKeyNotWritten:
    case FileOutcome::WrongKeyWritten:
        return 0;
    case FileOutcome::Cancelled:
        return kFileCancelled;
    case FileOutcome::SizeError:
    case FileOutcome::OutputIsInput:
    case FileOutcome::WrongKeyCertain:
    case FileOutcome::Damaged:
    case FileOutcome::HeaderRefused:
        return 1;
    }
    return 1;
}

int32_t cRijndael::FileEncrypt(const std::filesystem::path& PlaintextFileName,
                               const std::filesystem::path& CiphertextFileName) {
    return FileResult(FileEncryptOutcome(PlaintextFileName, CiphertextFileName));
}

int32_t cRijndael::FileDecrypt(const std::filesystem::path& PlaintextFileName,
                               const std::filesystem::path& CiphertextFileName) {
    return FileResult(FileDecryptOutcome(PlaintextFileName, CiphertextFileName));
}

cRijndael::FileOutcome cRijndael::FileEncryptOutcome(
    const std::filesystem::path& PlaintextFileName,
    const std::filesystem::path& CiphertextFileName) {
    lastRemarks_ = {};
    InputFile input(PlaintextFileName);
    ReplacingFile output(CiphertextFileName);
    return FileEncryptOutcome(input, output);
}

cRijndael::FileOutcome cRijndael::FileEncryptOutcome(InputFile& plaintext, OutputFile& ciphertext) {
    lastRemarks_ = {};
    // Appending to the file being read would keep it growing ahead of the reading.
    if (ciphertext.WritesAsItGoes() && ciphertext.Identity().IsSameFileAs(plaintext.Identity()))
        throw FileError(FileError::Action::Write, ciphertext.Name(), FileProblem::OutputIsInput);

    // A stop leaves the temporary file to Discard, and the user's file as it was.
    const auto cancelled = [&] {
        ciphertext.Discard();
        return FileOutcome::Cancelled;
    };
    const uint64_t total = plaintext.Size().value_or(0);
    uint64_t done = 0;
    uint64_t chunks = 0;
    std::vector<uint8_t> chunk(FirstBufferSize(plaintext));
    for (;;) {
        if (StopRequested()) return cancelled();
        const size_t held = FillChunk(plaintext, chunk, 0);
        done += held;
        if (held == kChunkSize) {
            EncryptBlocks(chunk.data(), chunk.data(), kChunkSize / kBlockSize);
            ciphertext.Write(chunk.data(), kChunkSize);
            ChunkDone(done, total, ++chunks);
            continue;
        }
        // The end: the rest of the plaintext, 15 - r zeros, and the length byte,
        // so the length never covers a plaintext byte. A full last chunk is
        // followed by a piece of just the padding block. The zeros are what the
        // key test of decryption relies on.
        const size_t r = held % kBlockSize;
        const size_t last = held - r + kBlockSize;
        std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(held),
                  chunk.begin() + static_cast<std::ptrdiff_t>(last), uint8_t{0});
        chunk[last - 1] = static_cast<uint8_t>(r);
        EncryptBlocks(chunk.data(), chunk.data(), last / kBlockSize);
        ciphertext.Write(chunk.data(), last);
        ChunkDone(done, total, ++chunks);
        break;
    }
    // The wait for the disk can be long: a stop asked for meanwhile still stops.
    ciphertext.Flush();
    if (StopRequested()) return cancelled();

    // The input may be the very file being replaced.
    plaintext.Close();
    ciphertext.Commit();
    lastRemarks_ = ciphertext.Remarks();
    return FileOutcome::Written;
}

namespace {
// Whether the suspect result of a decryption is to be written, given what the
// output's name holds.
bool WritesSuspect(cRijndael::SuspectResult suspect, bool replacesExistingFile) {
    return suspect == cRijndael::SuspectResult::Write ||
           (suspect == cRijndael::SuspectResult::WriteUnlessReplacing && !replacesExistingFile);
}

}  // namespace

std::optional<bool> cRijndael::LastBlockVerdict(InputFile& ciphertext) const {
    uint8_t block[kBlockSize];
    if (!ciphertext.ReadLast(block, kBlockSize)) return std::nullopt;
    DecryptBlock(block, block);
    const bool plausible = LastBlockIsPlausible(block);
    std::fill(std::begin(block), std::end(block), uint8_t{0});
    return plausible;
}

cRijndael::FileOutcome cRijndael::FileDecryptOutcome(
    const std::filesystem::path& PlaintextFileName, const std::filesystem::path& CiphertextFileName,
    SuspectResult suspect) {
    lastRemarks_ = {};
    // An ordinary file's length and last block are checked before the output
    // (and its temporary file) is created; a stream's once it has ended.
    InputFile input(CiphertextFileName);
    if (SizeIsRefused(input)) {
        Notify(kSizeError);
        return FileOutcome::SizeError;
    }
    const bool suspectFromTheStart = LastBlockVerdict(input) == false;
    if (suspectFromTheStart &&
        !WritesSuspect(suspect, NameHoldsSomething(PlaintextFileName, true))) {
        Notify(kLengthWarning);
        return FileOutcome::WrongKeyNotWritten;
    }
    // Written only where no file is, the output says so itself: a file that
    // takes the name while the work runs is kept, whoever put it there.
    ReplacingFile output(PlaintextFileName,
                         suspectFromTheStart && suspect == SuspectResult::WriteUnlessReplacing
                             ? ReplaceChoice::NewFileOnly
                             : ReplaceChoice::MayReplace);
    return FileDecryptOutcome(output, input, suspect);
}

cRijndael::FileOutcome cRijndael::FileDecryptOutcome(OutputFile& plaintext, InputFile& ciphertext,
                                                     SuspectResult suspect,
                                                     const std::vector<uint8_t>& alreadyRead) {
    lastRemarks_ = {};
    if (SizeIsRefused(ciphertext)) {
        Notify(kSizeError);
        return FileOutcome::SizeError;
    }
    // Said by the caller, in the words of the window or of the CLI.
    if (plaintext.Identity().IsSameFileAs(ciphertext.Identity())) return FileOutcome::OutputIsInput;
    const bool writesSuspect = WritesSuspect(suspect, plaintext.ReplacesExistingFile());
    // Found in microseconds, before a single byte is made: nothing to discard
    // but an empty temporary file, and nothing has gone to standard output.
    const auto dropped = [&] {
        ciphertext.Close();
        plaintext.Discard();
        Notify(kLengthWarning);
        return FileOutcome::WrongKeyNotWritten;
    };
    if (LastBlockVerdict(ciphertext) == false && !writesSuspect) return dropped();

    const auto cancelled = [&] {
        plaintext.Discard();
        return FileOutcome::Cancelled;
    };
    const uint64_t size = ciphertext.Size().value_or(0);
    uint64_t chunks = 0;
    std::vector<uint8_t> chunk(FirstBufferSize(ciphertext));
    uint8_t ahead[kBlockSize];
    // The bytes read to tell the format go in front, as a block read ahead does.
    if (alreadyRead.size() > kBlockSize)
        throw ZelvoraError(ZelvoraError::kMisuseNumber,
                           "cRijndael.FileDecryptOutcome - more than one block already read");
    std::copy(alreadyRead.begin(), alreadyRead.end(), ahead);
    size_t aheadCount = alreadyRead.size();
    uint64_t total = 0;
    bool plausible = true;
    for (;;) {
        if (StopRequested()) return cancelled();
        std::memcpy(chunk.data(), ahead, aheadCount);
        const size_t held = FillChunk(ciphertext, chunk, aheadCount);
        aheadCount = 0;
        // A full chunk is the last only if nothing follows it.
        if (held == kChunkSize) {
            aheadCount = ciphertext.Read(ahead, kBlockSize);
            if (aheadCount > 0) {
                DecryptBlocks(chunk.data(), chunk.data(), kChunkSize / kBlockSize);
                plaintext.Write(chunk.data(), kChunkSize);
                total += kChunkSize;
                // The block read ahead counts with the next chunk.
                ChunkDone(total, size, ++chunks);
                continue;
            }
        }
        total += held;
        // Only a stream gets here with a bad length; an ordinary file was checked.
        if (total == 0 || held % kBlockSize != 0) {
            plaintext.Discard();
            Notify(kSizeError);
            return FileOutcome::SizeError;
        }

        DecryptBlocks(chunk.data(), chunk.data(), held / kBlockSize);
        ChunkDone(total, size, ++chunks);
        // The block actually read decides, also for a file that changed since
        // its end was looked at.
        plausible = LastBlockIsPlausible(chunk.data() + held - kBlockSize);
        if (!plausible && !writesSuspect) return dropped();
        // A single block recording length 0 is an empty file: nothing more to
        // write. A suspect result is written whole, padding included, for the
        // user to judge.
        const size_t keep = plausible ? held - kBlockSize + chunk[held - 1] : held;
        if (keep > 0) plaintext.Write(chunk.data(), keep);
        break;
    }
    plaintext.Flush();
    if (StopRequested()) return cancelled();

    ciphertext.Close();
    plaintext.Commit();
    lastRemarks_ = plaintext.Remarks();
    // Told once the file is in place, so a failure to put it there is not
    // preceded by a warning about its contents.
    if (!plausible) {
        Notify(kLengthWarning);
        return FileOutcome::WrongKeyWritten;
    }
    return FileOutcome::Written;
}
