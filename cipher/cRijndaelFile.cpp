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
// The output goes through ReplacingFile: it takes the chosen name only once it
// is complete, so a failure (thrown as FileError) or a refused input leaves any
// old file of that name alone, and a file can be encrypted onto itself.

#include "cipher/cRijndael.h"

#include "common/FileIo.h"

#include <algorithm>
#include <vector>

namespace {
constexpr uint64_t BlockSize = 16;
constexpr uint64_t ChunkSize = 4'000'000;
static_assert(ChunkSize % BlockSize == 0, "a block never straddles two chunks");
} // namespace

int32_t cRijndael::FileEncrypt(const std::filesystem::path& PlaintextFileName,
                               const std::filesystem::path& CiphertextFileName)
{
    InputFile input(PlaintextFileName);
    const uint64_t n = input.Size();
    const uint64_t r = n % BlockSize;
    // Bytes of ciphertext still to write: one block more than the whole blocks.
    uint64_t remaining = n - r + BlockSize;

    ReplacingFile output(CiphertextFileName);
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(remaining, ChunkSize)));

    // Only while a full chunk of plaintext remains, so every read here is full.
    while (remaining > ChunkSize) {
        input.Read(chunk.data(), ChunkSize);
        EncryptBlocks(chunk.data(), chunk.data(), ChunkSize / BlockSize);
        output.Write(chunk.data(), ChunkSize);
        remaining -= ChunkSize;
    }

    // The last chunk reuses the front of the buffer: the rest of the plaintext,
    // 15 - r zeros, and the length byte, so the length never covers a plaintext byte.
    const size_t last = static_cast<size_t>(remaining);
    const size_t tail = last - BlockSize + r;
    std::fill(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(last), uint8_t{0});
    input.Read(chunk.data(), tail);
    chunk[tail + (BlockSize - 1 - r)] = static_cast<uint8_t>(r);
    EncryptBlocks(chunk.data(), chunk.data(), last / BlockSize);
    output.Write(chunk.data(), last);

    // The input may be the very file being replaced.
    input.Close();
    output.Commit();
    return 0;
}

int32_t cRijndael::FileDecrypt(const std::filesystem::path& PlaintextFileName,
                               const std::filesystem::path& CiphertextFileName)
{
    // Checked by name, before anything is opened or created.
    uint64_t remaining = FileLength(CiphertextFileName);
    if (remaining == 0 || remaining % BlockSize != 0) {
        Notify("File Size Error - ciphertext file not a multiple of block size");
        return 1;
    }

    // Reads go by the length checked above: if the file shrinks meanwhile, the
    // short read is a failure rather than a shorter plaintext.
    InputFile input(CiphertextFileName);
    ReplacingFile output(PlaintextFileName);
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(remaining, ChunkSize)));

    while (remaining > ChunkSize) {
        input.Read(chunk.data(), ChunkSize);
        DecryptBlocks(chunk.data(), chunk.data(), ChunkSize / BlockSize);
        output.Write(chunk.data(), ChunkSize);
        remaining -= ChunkSize;
    }

    const size_t last = static_cast<size_t>(remaining);
    input.Read(chunk.data(), last);
    DecryptBlocks(chunk.data(), chunk.data(), last / BlockSize);

    // The length byte is the only test of the key. Above 15 it cannot be a
    // length: the whole chunk is kept, padding included, for the user to judge.
    const uint8_t length = chunk[last - 1];
    const bool plausible = length < BlockSize;
    // A single block recording length 0 is an empty file: nothing more to write.
    const size_t keep = plausible ? last - BlockSize + length : last;
    if (keep > 0)
        output.Write(chunk.data(), keep);

    input.Close();
    output.Commit();
    // Told once the file is in place, so a failure to put it there is not
    // preceded by a warning about its contents.
    if (!plausible)
        Notify("warning - incorrect length field in decrypted file.\r\nWrong key or keysize?");
    return 0;
}
