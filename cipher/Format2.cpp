// Format 2: the header, the key checks and the chunks, over any byte source and
// sink; the files' layer (InputFile, OutputFile) and texts in memory are two
// such pairs.
//
// A decryption never lets a byte out of a chunk before that chunk's tag has
// been verified, and a file output is committed only after the last chunk's.
// The last chunk is known by what follows it: while more than C + 32 bytes
// remain, the next C + 16 are a chunk that is not the last, so the reader
// keeps C + 48 bytes in hand.

#include "cipher/Format2.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <system_error>
#include <utility>

#include "cipher/CipherTestHooks.h"
#include "cipher/Format2Crypto.h"
#include "common/FileIo.h"
#include "common/ZelvoraError.h"

namespace format2 {

namespace {

using Outcome = cRijndael::FileOutcome;

uint32_t GetLe32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void PutLe32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void Wipe(void* bytes, size_t count) {
    volatile uint8_t* p = static_cast<volatile uint8_t*>(bytes);
    while (count--) *p++ = 0;
}

bool ParamsInBounds(const Params& params) {
    return params.chunkSize >= 16 && params.chunkSize <= kMaxChunkSize &&
           params.chunkSize % 16 == 0 && params.lanes >= 1 && params.lanes <= kMaxLanes &&
           params.memoryKiB >= 8 * params.lanes && params.memoryKiB <= kMaxMemoryKiB &&
           params.passes >= 1 && params.passes <= kMaxPasses;
}

// The header's first 68 bytes for a new file; the MAC and CRC come once the keys exist.
std::array<uint8_t, kHeaderSize> HeaderStart(const SealingKey& key,
                                             const std::array<uint8_t, 16>& nonce, bool text) {
    std::array<uint8_t, kHeaderSize> h{};
    std::copy(std::begin(kMagic), std::end(kMagic), h.begin());
    h[16] = kVersion;
    h[17] = kSuite;
    h[18] = text ? kTextFlag : 0;
    h[19] = 0;
    PutLe32(&h[20], key.params.chunkSize);
    PutLe32(&h[24], key.params.memoryKiB);
    PutLe32(&h[28], key.params.passes);
    PutLe32(&h[32], key.params.lanes);
    std::copy(key.salt.begin(), key.salt.end(), h.begin() + 36);
    std::copy(nonce.begin(), nonce.end(), h.begin() + 52);
    return h;
}

// The index of the last chunk of a file of this size, as a reader cuts it: while
// more than C + 32 bytes remain, C + 16 are a chunk that is not the last. For a
// cut or lengthened file, the chunk the user is told about.
uint64_t LastChunkOfSize(uint64_t size, uint32_t chunkSize) {
    const uint64_t whole = uint64_t{chunkSize} + kTagSize;
    const uint64_t remaining = size > kHeaderSize ? size - kHeaderSize : 0;
    if (remaining <= whole + 16) return 0;
    return (remaining - (whole + 16) + whole - 1) / whole;
}

// Reads until the buffer holds count bytes or the source ends.
size_t Fill(ByteSource& source, uint8_t* buffer, size_t count) {
    size_t held = 0;
    while (held < count) {
        const size_t got = source.Read(buffer + held, count - held);
        if (got == 0) break;
        held += got;
    }
    return held;
}

// The files' layer as a source, with the bytes a caller read to tell the
// format given back first.
class InputSource final : public ByteSource {
public:
    InputSource(InputFile& file, const std::vector<uint8_t>& alreadyRead)
        : file_(file), first_(alreadyRead) {}
    size_t Read(uint8_t* buffer, size_t count) override {
        size_t given = 0;
        if (firstGiven_ < first_.size()) {
            given = std::min(count, first_.size() - firstGiven_);
            std::memcpy(buffer, first_.data() + firstGiven_, given);
            firstGiven_ += given;
            if (given == count) return given;
        }
        return given + file_.Read(buffer + given, count - given);
    }
    std::optional<uint64_t> Size() const override { return file_.Size(); }

private:
    InputFile& file_;
    const std::vector<uint8_t>& first_;
    size_t firstGiven_ = 0;
};

class OutputSink final : public ByteSink {
public:
    explicit OutputSink(OutputFile& file) : file_(file) {}
    void Write(const uint8_t* data, size_t count) override { file_.Write(data, count); }

private:
    OutputFile& file_;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Read(uint8_t* buffer, size_t count) override {
        const size_t given = std::min(count, size_ - at_);
        // An empty text's bytes may have no address at all, which memcpy may not be given.
        if (given > 0) std::memcpy(buffer, data_ + at_, given);
        at_ += given;
        return given;
    }
    std::optional<uint64_t> Size() const override { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

template <typename Bytes>
class MemorySink final : public ByteSink {
public:
    explicit MemorySink(Bytes& bytes) : bytes_(bytes) {}
    void Write(const uint8_t* data, size_t count) override { bytes_.append(data, data + count); }

private:
    Bytes& bytes_;
};

// std::vector has no append.
struct ByteVector {
    std::vector<uint8_t>& v;
    void append(const uint8_t* begin, const uint8_t* end) { v.insert(v.end(), begin, end); }
};

// Runs job on a thread of its own, so a chunk is sealed or opened on one core
// while the reading and writing of the next go on on another. Where no thread
// can be had, it runs here and now: slower, the same bytes.
template <typename Job>
auto InBackground(Job job) -> std::future<decltype(job())> {
    try {
        return std::async(std::launch::async, std::move(job));
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(job));
    }
}

// Set only while no file operation runs (the tests' set-up), so it needs no lock.
cipher_test_hooks::ChunkHook chunkHook;

}  // namespace

bool StartsWithMagic(const uint8_t* bytes, size_t count) {
    return count >= kMagicSize && std::equal(std::begin(kMagic), std::end(kMagic), bytes);
}

HeaderProblem ParseHeader(const uint8_t* bytes, size_t count, Header& header) {
    if (!StartsWithMagic(bytes, count)) return HeaderProblem::NotFormat2;
    if (count < kHeaderSize) return HeaderProblem::Damaged;
    // The CRC first: a damaged header is damage, whatever it seems to say.
    if (crypto::Crc32(bytes, 100) != GetLe32(bytes + 100)) return HeaderProblem::Damaged;
    Header h;
    std::copy(bytes, bytes + kHeaderSize, h.bytes.begin());
    h.text = (bytes[18] & kTextFlag) != 0;
    h.params.chunkSize = GetLe32(bytes + 20);
    h.params.memoryKiB = GetLe32(bytes + 24);
    h.params.passes = GetLe32(bytes + 28);
    h.params.lanes = GetLe32(bytes + 32);
    std::copy(bytes + 36, bytes + 52, h.salt.begin());
    std::copy(bytes + 52, bytes + 68, h.nonce.begin());
    if (bytes[16] != kVersion || bytes[17] != kSuite || (bytes[18] & ~kTextFlag) != 0 ||
        bytes[19] != 0 || !ParamsInBounds(h.params))
        return HeaderProblem::Unknown;
    header = h;
    return HeaderProblem::None;
}

bool SizeIsPossible(uint64_t size) { return size >= kSmallestSize && size % 16 == 8; }

SecretBytes::~SecretBytes() { Wipe(bytes_.data(), bytes_.size()); }

// ---- Derivations ----

struct DerivationCache::Entry {
    std::string key;
    std::array<uint8_t, 16> salt{};
    Params params;
    SecretBytes ikm;
    ~Entry() { Wipe(key.data(), key.size()); }
};

SecretBytes DerivationCache::Get(const std::string& keyUtf8, const std::array<uint8_t, 16>& salt,
                                 const Params& params) {
    if (last_ && last_->key == keyUtf8 && last_->salt == salt && last_->params == params)
        return last_->ikm;
    auto entry = std::make_shared<Entry>();
    entry->ikm = DeriveArgon2id(keyUtf8, salt, params);
    entry->key = keyUtf8;
    entry->salt = salt;
    entry->params = params;
    last_ = std::move(entry);
    return last_->ikm;
}

void DerivationCache::Clear() { last_.reset(); }

SealingKey SealingKeyWithSalt(const std::string& keyUtf8, const std::array<uint8_t, 16>& salt,
                              const Params& params) {
    if (!ParamsInBounds(params))
        throw ZelvoraError(ZelvoraError::kMisuseNumber, "format 2: parameters out of bounds");
    SealingKey key;
    key.params = params;
    key.salt = salt;
    key.ikm = DeriveArgon2id(keyUtf8, salt, params);
    return key;
}

SealingKey PrepareSealingKey(const std::string& keyUtf8, const Params& params) {
    std::array<uint8_t, 16> salt{};
    crypto::Randomize(salt.data(), salt.size());
    return SealingKeyWithSalt(keyUtf8, salt, params);
}

// ---- The engine ----

struct OpenedInput {
    Header header;
    crypto::FileKeys keys;
};

void OpenedInputDeleter::operator()(OpenedInput* opened) const noexcept { delete opened; }

Engine::Engine() = default;

Engine::~Engine() = default;

void Engine::ChunkDone(uint64_t done, uint64_t total, uint64_t chunks) const {
    if (progress_) progress_(done, total);
    if (chunkHook) chunkHook(chunks);
}

Outcome Engine::EncryptWithNonce(const SealingKey& key, const std::array<uint8_t, 16>& nonce,
                                 ByteSource& plaintext, ByteSink& ciphertext, bool text) {
    damage_ = {};
    std::array<uint8_t, kHeaderSize> header = HeaderStart(key, nonce, text);
    const crypto::FileKeys keys = crypto::KeysForHeader(key.ikm, header.data());
    crypto::HmacSha256(keys.header.data(), keys.header.size(), header.data(), 68, &header[68]);
    PutLe32(&header[100], crypto::Crc32(header.data(), 100));
    ciphertext.Write(header.data(), header.size());

    const size_t c = key.params.chunkSize;
    const uint64_t total = plaintext.Size().value_or(0);
    // A small input gets a buffer its size, not a whole chunk's.
    size_t capacity = c;
    if (const auto size = plaintext.Size(); size && *size < c)
        capacity = static_cast<size_t>(*size);
    // Two buffers, each with room for the padding block and the tag behind the
    // chunk: one is sealed on a thread of its own while the other is written
    // out and filled with the next chunk.
    std::vector<uint8_t> buffers[2];
    for (auto& buffer : buffers) buffer.resize(capacity + 16 + kTagSize);
    crypto::ChunkCipher cipher(keys.data);
    // Declared after what it works on: leaving early waits for it.
    std::future<void> sealing;
    int current = 0;
    size_t sealedCount = 0;  // bytes of the chunk being sealed, tag included
    uint64_t index = 0;
    uint64_t done = 0;
    bool haveAhead = false;
    uint8_t ahead = 0;
    if (progress_) progress_(0, total);
    for (;;) {
        if (StopRequested()) return Outcome::Cancelled;
        std::vector<uint8_t>& chunk = buffers[current];
        size_t held = 0;
        if (haveAhead) chunk[held++] = ahead;
        // Grows up to a whole chunk when the input outgrows its announced size.
        for (;;) {
            held += Fill(plaintext, chunk.data() + held, capacity - held);
            if (held < capacity || capacity == c) break;
            capacity = std::min(c, std::max<size_t>(capacity * 2, 4096));
            chunk.resize(capacity + 16 + kTagSize);
        }
        // A full chunk is the last only if nothing follows it.
        haveAhead = held == c && plaintext.Read(&ahead, 1) == 1;
        const bool last = !haveAhead;
        size_t count = c;
        if (last) {
            // 0x80, then zeros to a multiple of 16 (always at least one byte).
            count = held - held % 16 + 16;
            chunk[held] = 0x80;
            std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(held) + 1,
                      chunk.begin() + static_cast<std::ptrdiff_t>(count), uint8_t{0});
        }
        // The cipher seals one chunk at a time: the one before must be done.
        const bool before = sealing.valid();
        if (before) sealing.get();
        sealing = InBackground([&cipher, &chunk, index, last, count] {
            cipher.Seal(index, last, chunk.data(), count, chunk.data() + count);
        });
        if (before) {
            ciphertext.Write(buffers[1 - current].data(), sealedCount);
            ChunkDone(done, total, index);
        }
        sealedCount = count + kTagSize;
        done += held;
        ++index;
        if (last) {
            // The chunk before was told just now: a stop asked for then stops here.
            if (StopRequested()) return Outcome::Cancelled;
            sealing.get();
            ciphertext.Write(chunk.data(), sealedCount);
            ChunkDone(done, total, index);
            break;
        }
        current = 1 - current;
    }
    for (auto& buffer : buffers) Wipe(buffer.data(), buffer.size());
    return Outcome::Written;
}

Outcome Engine::Finish(Outcome outcome, InputFile& input, OutputFile& output) {
    if (outcome != Outcome::Written) {
        output.Discard();
        return outcome;
    }
    // The wait for the disk can be long: a stop asked for meanwhile still stops.
    output.Flush();
    if (StopRequested()) {
        output.Discard();
        return Outcome::Cancelled;
    }
    // The input may be the very file being replaced.
    input.Close();
    output.Commit();
    lastRemarks_ = output.Remarks();
    return Outcome::Written;
}

Outcome Engine::EncryptOutcome(const SealingKey& key, const std::filesystem::path& plaintextFile,
                               const std::filesystem::path& ciphertextFile) {
    lastRemarks_ = {};
    InputFile input(plaintextFile);
    ReplacingFile output(ciphertextFile);
    return EncryptOutcome(key, input, output);
}

Outcome Engine::EncryptOutcome(const SealingKey& key, InputFile& plaintext, OutputFile& ciphertext,
                               bool text) {
    lastRemarks_ = {};
    // Appending to the file being read would keep it growing ahead of the reading.
    if (ciphertext.WritesAsItGoes() && ciphertext.Identity().IsSameFileAs(plaintext.Identity()))
        throw FileError(FileError::Action::Write, ciphertext.Name(), FileProblem::OutputIsInput);
    std::array<uint8_t, 16> nonce{};
    crypto::Randomize(nonce.data(), nonce.size());
    const std::vector<uint8_t> none;
    InputSource source(plaintext, none);
    OutputSink sink(ciphertext);
    return Finish(EncryptWithNonce(key, nonce, source, sink, text), plaintext, ciphertext);
}

Outcome Engine::Open(const std::string& keyUtf8, ByteSource& ciphertext, OpenedInputPtr& opened) {
    damage_ = {};
    opened.reset();
    uint8_t bytes[kHeaderSize];
    const size_t held = Fill(ciphertext, bytes, kHeaderSize);
    Header header;
    damage_.header = ParseHeader(bytes, held, header);
    if (damage_.header != HeaderProblem::None) return Outcome::HeaderRefused;
    // An ordinary file's length tells a cut or lengthened file before any work.
    if (const auto size = ciphertext.Size(); size && !SizeIsPossible(*size)) {
        damage_.chunk = LastChunkOfSize(*size, header.params.chunkSize);
        return Outcome::Damaged;
    }
    OpenedInputPtr result(new OpenedInput);
    result->header = header;
    const SecretBytes ikm = cache_->Get(keyUtf8, header.salt, header.params);
    result->keys = crypto::KeysForHeader(ikm, header.bytes.data());
    if (!crypto::HmacSha256Matches(result->keys.header.data(), result->keys.header.size(),
                                   header.bytes.data(), 68, header.bytes.data() + 68))
        return Outcome::WrongKeyCertain;
    opened = std::move(result);
    return Outcome::Written;
}

bool Engine::HoldsText(const OpenedInput& opened) { return opened.header.text; }

Outcome Engine::DecryptChunks(OpenedInput& opened, ByteSource& ciphertext, ByteSink& plaintext,
                              bool sinkWritesAsItGoes) {
    damage_ = {};
    const size_t c = opened.header.params.chunkSize;
    const size_t whole = c + kTagSize;
    const uint64_t total = ciphertext.Size().value_or(0);
    // C + 48 bytes in hand tell whether the chunk at the front is the last.
    size_t capacity = whole + 32;
    if (const auto size = ciphertext.Size(); size && *size - kHeaderSize < capacity)
        capacity = static_cast<size_t>(*size - kHeaderSize);
    capacity = std::max<size_t>(capacity, 32);
    // Two buffers: a chunk is opened on a thread of its own in one while the
    // one before, verified, is written out of the other and the next is read.
    std::vector<uint8_t> buffers[2];
    for (auto& buffer : buffers) buffer.resize(capacity);
    crypto::ChunkCipher cipher(opened.keys.data);
    // Declared after what it works on: leaving early waits for it.
    std::future<bool> opening;
    int current = 0;
    uint64_t index = 0;  // the chunk at the front of buffers[current]
    uint64_t done = kHeaderSize;
    uint64_t out = 0;
    size_t held = 0;
    const auto damaged = [&](uint64_t chunk) {
        damage_.chunk = chunk;
        damage_.bytesAlreadyOut = sinkWritesAsItGoes ? out : 0;
        if (opening.valid()) opening.wait();
        for (auto& buffer : buffers) Wipe(buffer.data(), buffer.size());
        return Outcome::Damaged;
    };
    // The chunk before the current one: its tag verified before a byte of it goes out.
    const auto writeOpened = [&]() -> bool {
        if (!opening.valid()) return true;
        if (!opening.get()) return false;
        plaintext.Write(buffers[1 - current].data(), c);
        out += c;
        done += whole;
        ChunkDone(done, total, index);
        return true;
    };
    if (progress_) progress_(done, total);
    for (;;) {
        if (StopRequested()) return Outcome::Cancelled;
        std::vector<uint8_t>& buffer = buffers[current];
        for (;;) {
            held += Fill(ciphertext, buffer.data() + held, buffer.size() - held);
            if (held < buffer.size() || buffer.size() >= whole + 32) break;
            // An input longer than it said at the start (a stream past its announced size).
            buffer.resize(std::min(whole + 32, std::max<size_t>(buffer.size() * 2, 4096)));
        }
        if (held > whole + 16) {
            // Not the last chunk. The cipher opens one chunk at a time: the one
            // before must be done before this one starts.
            std::future<bool> before = std::move(opening);
            if (before.valid() && !before.get()) return damaged(index - 1);
            opening = InBackground([&cipher, &buffer, index, c] {
                return cipher.Open(index, false, buffer.data(), c, buffer.data() + c);
            });
            if (index > 0) {
                plaintext.Write(buffers[1 - current].data(), c);
                out += c;
                done += whole;
                ChunkDone(done, total, index);
            }
            // What follows the chunk starts the next buffer; the opening works
            // on the bytes before it only.
            std::vector<uint8_t>& next = buffers[1 - current];
            if (next.size() < buffer.size()) next.resize(buffer.size());
            std::memcpy(next.data(), buffer.data() + whole, held - whole);
            held -= whole;
            ++index;
            current = 1 - current;
            continue;
        }
        // What remains is the last chunk: 16 to C + 16 padded bytes and the tag.
        // The chunks before it are verified and written first, so a failure is
        // told at the first chunk that fails.
        if (!writeOpened()) return damaged(index - 1);
        if (StopRequested()) return Outcome::Cancelled;
        if (held < 16 + kTagSize || held % 16 != 0) return damaged(index);
        const size_t padded = held - kTagSize;
        if (!cipher.Open(index, true, buffer.data(), padded, buffer.data() + padded))
            return damaged(index);
        // The padding: zeros back to one 0x80 in the last block.
        size_t end = padded;
        while (end > padded - 16 && buffer[end - 1] == 0) --end;
        if (end == padded - 16 || buffer[end - 1] != 0x80) return damaged(index);
        --end;
        if (end > 0) plaintext.Write(buffer.data(), end);
        out += end;
        done += held;
        ChunkDone(done, total, ++index);
        break;
    }
    for (auto& buffer : buffers) Wipe(buffer.data(), buffer.size());
    return Outcome::Written;
}

Outcome Engine::DecryptOutcome(const std::string& keyUtf8,
                               const std::filesystem::path& plaintextFile,
                               const std::filesystem::path& ciphertextFile) {
    lastRemarks_ = {};
    damage_ = {};
    // The header and the key are checked before the output (and its temporary
    // file) is made.
    InputFile input(ciphertextFile);
    // Refused before the derivation: whatever the key, the only copy is never the output.
    if (IdentityOfName(plaintextFile).IsSameFileAs(input.Identity())) return Outcome::OutputIsInput;
    const std::vector<uint8_t> none;
    InputSource source(input, none);
    OpenedInputPtr opened;
    if (const Outcome outcome = Open(keyUtf8, source, opened); outcome != Outcome::Written)
        return outcome;
    ReplacingFile output(plaintextFile);
    OutputSink sink(output);
    return Finish(DecryptChunks(*opened, source, sink, false), input, output);
}

Outcome Engine::DecryptOutcome(const std::string& keyUtf8, OutputFile& plaintext,
                               InputFile& ciphertext, const std::vector<uint8_t>& alreadyRead) {
    lastRemarks_ = {};
    damage_ = {};
    if (plaintext.Identity().IsSameFileAs(ciphertext.Identity())) {
        plaintext.Discard();
        return Outcome::OutputIsInput;
    }
    InputSource source(ciphertext, alreadyRead);
    OpenedInputPtr opened;
    if (const Outcome outcome = Open(keyUtf8, source, opened); outcome != Outcome::Written) {
        plaintext.Discard();
        return outcome;
    }
    OutputSink sink(plaintext);
    return Finish(DecryptChunks(*opened, source, sink, plaintext.WritesAsItGoes()), ciphertext,
                  plaintext);
}

// ---- Texts ----

std::vector<uint8_t> SealBytes(const SealingKey& key, const uint8_t* bytes, size_t count,
                               bool text) {
    std::array<uint8_t, 16> nonce{};
    crypto::Randomize(nonce.data(), nonce.size());
    std::vector<uint8_t> sealed;
    MemorySource source(bytes, count);
    ByteVector vector{sealed};
    MemorySink<ByteVector> sink(vector);
    Engine engine;
    engine.EncryptWithNonce(key, nonce, source, sink, text);
    return sealed;
}

std::vector<uint8_t> SealText(const SealingKey& key, const std::string& textUtf8) {
    return SealBytes(key, reinterpret_cast<const uint8_t*>(textUtf8.data()), textUtf8.size(), true);
}

OpenedText OpenText(const std::string& keyUtf8, const std::vector<uint8_t>& ciphertext,
                    DerivationCache* cache) {
    OpenedText result;
    Engine engine;
    // A caller's cache makes a second try of one text with one key cost nothing.
    if (cache) engine.ShareCache(*cache);
    MemorySource source(ciphertext.data(), ciphertext.size());
    OpenedInputPtr opened;
    result.outcome = engine.Open(keyUtf8, source, opened);
    result.damage = engine.LastDamage();
    if (result.outcome != Outcome::Written) return result;
    result.isText = Engine::HoldsText(*opened);
    MemorySink<std::string> sink(result.plaintext);
    result.outcome = engine.DecryptChunks(*opened, source, sink, false);
    result.damage = engine.LastDamage();
    if (result.outcome != Outcome::Written) {
        Wipe(result.plaintext.data(), result.plaintext.size());
        result.plaintext.clear();
    }
    return result;
}

// ---- Looking at a file without its key ----

Description Describe(const uint8_t* firstBytes, size_t count, std::optional<uint64_t> size) {
    Description d;
    d.size = size;
    d.problem = ParseHeader(firstBytes, count, d.header);
    d.isFormat2 = StartsWithMagic(firstBytes, count);
    if (d.problem == HeaderProblem::None && size && SizeIsPossible(*size))
        d.chunkCount = LastChunkOfSize(*size, d.header.params.chunkSize) + 1;
    return d;
}

}  // namespace format2

void cipher_test_hooks::SetFormat2ChunkHook(ChunkHook hook) {
    format2::chunkHook = std::move(hook);
}
