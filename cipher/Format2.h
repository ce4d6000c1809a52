#pragma once
// Format 2: the key derived slowly from a salt (Argon2id), and every chunk of
// the data authenticated (AES-256-GCM with a counter nonce and a last-chunk
// flag), so that a wrong key is certain and any change, cut or reordering of
// the data is refused. It sits beside the .dvp format (cRijndael), which stays
// exactly as it is; decryption tells the two apart by the first 16 bytes.
//
// Layout of the bytes (all integers little-endian):
//   header, 104 bytes: magic(16) version(1)=2 suite(1)=1 flags(1) 0(1)
//     chunk size C(4) Argon2 memory KiB(4) passes(4) lanes(4) salt(16)
//     file nonce(16) HMAC-SHA-256 of bytes 0..67 under the header key(32)
//     CRC-32 of bytes 0..99(4)
//   then the chunks: C plaintext bytes each, the last 0..C bytes padded with
//   0x80 and zeros to a multiple of 16, each sealed with its 16-byte tag.
// Keys: IKM = Argon2id(P = the key text as UTF-8, salt, t, m, p, 32 bytes);
// PRK = HMAC-SHA-256(key = header bytes 0..67, IKM); the header key and the
// data key are HKDF-Expand(PRK, "zelvora 2 header" / "zelvora 2 data", 32).
// Chunk i's nonce is i as 8 bytes big-endian, 00 00 00, and 01 for the last
// chunk or 00 for any other.
//
// Every primitive (Argon2id, HMAC-SHA-256, AES-256-GCM, CRC-32) is libgcrypt's.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cipher/cRijndael.h"
#include "common/ReplaceRemarks.h"

class InputFile;
class OutputFile;

namespace format2 {

inline constexpr size_t kMagicSize = 16;
inline constexpr uint8_t kMagic[kMagicSize] = {0x89, 0x44, 0x56, 0x50, 0x0D, 0x0A, 0x1A, 0x0A,
                                               0x5A, 0x45, 0x4C, 0x56, 0x4F, 0x52, 0x41, 0x32};
inline constexpr size_t kHeaderSize = 104;
inline constexpr size_t kTagSize = 16;
// The smallest whole file: a header and an empty last chunk (one padding block and its tag).
inline constexpr size_t kSmallestSize = kHeaderSize + 16 + kTagSize;
inline constexpr uint8_t kVersion = 2;
inline constexpr uint8_t kSuite = 1;
inline constexpr uint8_t kTextFlag = 0x01;

// What the header says about the key derivation and the chunks.
struct Params {
    uint32_t chunkSize = 4'000'000;
    uint32_t memoryKiB = 65'536;
    uint32_t passes = 3;
    uint32_t lanes = 4;
    bool operator==(const Params&) const = default;
};
// What this program writes. Tests write smaller ones (the header carries them)
// so that a derivation takes milliseconds.
inline constexpr Params kWrittenParams{};

// The bounds a reader holds a header to before it derives anything: a hostile
// header must not make it allocate gigabytes or run for minutes.
inline constexpr uint32_t kMaxChunkSize = 67'108'864;
inline constexpr uint32_t kMaxMemoryKiB = 1'048'576;
inline constexpr uint32_t kMaxPasses = 16;
inline constexpr uint32_t kMaxLanes = 16;

// Whether bytes begin with the magic: the one test that tells the formats apart.
bool StartsWithMagic(const uint8_t* bytes, size_t count);
inline bool StartsWithMagic(const std::vector<uint8_t>& bytes) {
    return StartsWithMagic(bytes.data(), bytes.size());
}

// A header as read, before any key is involved.
struct Header {
    Params params;
    bool text = false;
    std::array<uint8_t, 16> salt{};
    std::array<uint8_t, 16> nonce{};
    std::array<uint8_t, kHeaderSize> bytes{};
};

// Why a header is not read.
enum class HeaderProblem {
    None,
    NotFormat2,  // no magic: format 1 (or anything else)
    Damaged,     // magic, but the CRC does not match, or it is cut short
    Unknown,     // a good CRC over a version, suite, flag or bound this program does not know:
                 // made by a newer program (or by a hostile one)
};
// Reads and checks the 104 bytes (magic, CRC, version, suite, flags, bounds).
HeaderProblem ParseHeader(const uint8_t* bytes, size_t count, Header& header);

// How many plaintext bytes a complete file of encryptedSize bytes holds at most
// and whether the size can be that of a complete file at all (8 more than a
// multiple of 16, at least kSmallestSize).
bool SizeIsPossible(uint64_t encryptedSize);

// Secret bytes that are wiped when they go.
class SecretBytes {
public:
    explicit SecretBytes(size_t size = 0) : bytes_(size) {}
    SecretBytes(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
    ~SecretBytes();
    SecretBytes(const SecretBytes&) = default;
    SecretBytes& operator=(const SecretBytes&) = default;
    SecretBytes(SecretBytes&&) noexcept = default;
    SecretBytes& operator=(SecretBytes&&) noexcept = default;
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    bool operator==(const SecretBytes& other) const { return bytes_ == other.bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Argon2id of the key text P (UTF-8) with salt and params, 32 bytes: the slow
// step (about 0.3 s of CPU at the written params), spread over the lanes'
// threads. Throws ZelvoraError when the library refuses (out of memory).
SecretBytes DeriveArgon2id(const std::string& keyUtf8, const std::array<uint8_t, 16>& salt,
                           const Params& params);

// Argon2 results of one run kept for the next file, keyed by (P, salt, params):
// a batch of files with one salt costs one derivation.
class DerivationCache {
public:
    SecretBytes Get(const std::string& keyUtf8, const std::array<uint8_t, 16>& salt,
                    const Params& params);
    void Clear();

private:
    struct Entry;
    std::shared_ptr<Entry> last_;
};

// The key of an encryption: the salt and its Argon2 result, made once and used
// for any number of files (each gets its own nonce and so its own keys).
struct SealingKey {
    Params params;
    std::array<uint8_t, 16> salt{};
    SecretBytes ikm;
};
// A new random salt and its derivation: the slow step of encryption.
SealingKey PrepareSealingKey(const std::string& keyUtf8, const Params& params = kWrittenParams);
// The same with a salt of the caller's (known-answer tests).
SealingKey SealingKeyWithSalt(const std::string& keyUtf8, const std::array<uint8_t, 16>& salt,
                              const Params& params);

// Where the chunks come from and go to: the files' layer, or a text in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads until count bytes have arrived or the input has ended; fewer only at the end.
    virtual size_t Read(uint8_t* buffer, size_t count) = 0;
    // The whole length, where it is known in advance (an ordinary file).
    virtual std::optional<uint64_t> Size() const { return std::nullopt; }
};
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(const uint8_t* data, size_t count) = 0;
};

// What went wrong where, for the outcomes that are not Written.
struct Damage {
    // The chunk (from 0) that failed; for a file whose length cannot be that
    // of a complete file, the chunk the cut falls in.
    uint64_t chunk = 0;
    // Plaintext bytes that had already gone out before the failure; only a
    // sink that writes as it goes (standard output) can have any.
    uint64_t bytesAlreadyOut = 0;
    // Header problems: which one.
    HeaderProblem header = HeaderProblem::None;
};

// A format 2 input whose header has been read and whose key has been checked
// (the HMAC): what decrypting the chunks needs. Its keys stay inside Format2.cpp,
// so it is held through a pointer whose deleter lives there too.
struct OpenedInput;
struct OpenedInputDeleter {
    void operator()(OpenedInput* opened) const noexcept;
};
using OpenedInputPtr = std::unique_ptr<OpenedInput, OpenedInputDeleter>;

// The file work of format 2, with the same hooks as cRijndael's: a progress
// observer, a stop flag, the tests' chunk hook. The outcomes are cRijndael's
// FileOutcome values.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void SetProgressObserver(cRijndael::ProgressObserver observer) {
        progress_ = std::move(observer);
    }
    void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }
    // Derivations kept across calls (a batch, a reader of many files): the
    // engine's own, or one the caller shares between engines.
    DerivationCache& Cache() { return *cache_; }
    void ShareCache(DerivationCache& cache) { cache_ = &cache; }

    // ---- Encryption ----
    // Writes the header (a new random nonce) and the chunks of plaintext to
    // ciphertext, committing it once complete. text sets the flag that says the
    // plaintext is UTF-8 text.
    cRijndael::FileOutcome EncryptOutcome(const SealingKey& key,
                                          const std::filesystem::path& plaintextFile,
                                          const std::filesystem::path& ciphertextFile);
    cRijndael::FileOutcome EncryptOutcome(const SealingKey& key, InputFile& plaintext,
                                          OutputFile& ciphertext, bool text = false);
    // The same with a nonce of the caller's (known-answer tests).
    cRijndael::FileOutcome EncryptWithNonce(const SealingKey& key,
                                            const std::array<uint8_t, 16>& nonce,
                                            ByteSource& plaintext, ByteSink& ciphertext, bool text);

    // ---- Decryption ----
    // Reads the header and checks the key: HeaderRefused, WrongKeyCertain or
    // Damaged (an impossible length) before any output exists; then the chunks,
    // committed only when every tag has been verified (Damaged otherwise, with
    // nothing committed). keyUtf8 is P.
    cRijndael::FileOutcome DecryptOutcome(const std::string& keyUtf8,
                                          const std::filesystem::path& plaintextFile,
                                          const std::filesystem::path& ciphertextFile);
    // On open files. The first kMagicSize bytes of ciphertext may already have
    // been read (to tell the format): pass them as alreadyRead.
    cRijndael::FileOutcome DecryptOutcome(const std::string& keyUtf8, OutputFile& plaintext,
                                          InputFile& ciphertext,
                                          const std::vector<uint8_t>& alreadyRead = {});
    // The two steps apart, for a caller that must know the key is right before
    // it makes an output (the window's progress, a temporary file).
    cRijndael::FileOutcome Open(const std::string& keyUtf8, ByteSource& ciphertext,
                                OpenedInputPtr& opened);
    // The chunks into plaintext; Written once the last tag has been verified.
    // The sink has then had every byte; nothing is committed here.
    cRijndael::FileOutcome DecryptChunks(OpenedInput& opened, ByteSource& ciphertext,
                                         ByteSink& plaintext, bool sinkWritesAsItGoes);
    // Whether the opened input says it holds text.
    static bool HoldsText(const OpenedInput& opened);

    // What went wrong in the last call that did not end Written.
    const Damage& LastDamage() const noexcept { return damage_; }
    const ReplaceRemarks& LastReplaceRemarks() const noexcept { return lastRemarks_; }

private:
    bool StopRequested() const { return stop_ && stop_->load(std::memory_order_relaxed); }
    // After the chunks: the output put in place when they all went through and
    // no stop came meanwhile, discarded otherwise.
    cRijndael::FileOutcome Finish(cRijndael::FileOutcome outcome, InputFile& input,
                                  OutputFile& output);
    void ChunkDone(uint64_t done, uint64_t total, uint64_t chunks) const;

    cRijndael::ProgressObserver progress_;
    const std::atomic<bool>* stop_ = nullptr;
    DerivationCache ownCache_;
    DerivationCache* cache_ = &ownCache_;
    Damage damage_;
    ReplaceRemarks lastRemarks_;
};

// ---- Texts: the same bytes with the text flag, in the hexadecimal form ----

// Encrypts bytes in memory under a new nonce; text sets the flag that says
// they are UTF-8 text (a hex-mode plaintext is bytes of any kind and goes without it).
std::vector<uint8_t> SealBytes(const SealingKey& key, const uint8_t* bytes, size_t count,
                               bool text);
// Encrypts a text (UTF-8) in memory, with the text flag.
std::vector<uint8_t> SealText(const SealingKey& key, const std::string& textUtf8);
// What opening a text gave.
struct OpenedText {
    cRijndael::FileOutcome outcome = cRijndael::FileOutcome::Written;
    Damage damage;
    bool isText = false;    // the text flag: plaintext is UTF-8
    std::string plaintext;  // the bytes, when Written
};
OpenedText OpenText(const std::string& keyUtf8, const std::vector<uint8_t>& ciphertext,
                    DerivationCache* cache = nullptr);

// What a file is, without its key: for `zelvora-cli info` and messages.
struct Description {
    bool isFormat2 = false;
    HeaderProblem problem = HeaderProblem::NotFormat2;
    Header header;
    std::optional<uint64_t> size;
    // For a complete file: the plaintext length within the padding's 15 bytes
    // is not known without the key; the chunk count is.
    std::optional<uint64_t> chunkCount;
};
Description Describe(const uint8_t* firstBytes, size_t count, std::optional<uint64_t> size);

}  // namespace format2
