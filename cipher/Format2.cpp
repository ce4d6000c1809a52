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
#include <utility>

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

// Set only while no file operation runs (the tests' set-up), so it needs no lock.
cRijndael::ChunkHook chunkHook;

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

Engine::Engine() = default;

void Engine::SetChunkHookForTests(cRijndael::ChunkHook hook) { chunkHook = std::move(hook); }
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
    // Room for the padding block and the tag behind the chunk.
    std::vector<uint8_t> chunk(capacity + 16 + kTagSize);
    crypto::ChunkCipher cipher(keys.data);
    uint64_t index = 0;
    uint64_t done = 0;
    bool haveAhead = false;
    uint8_t ahead = 0;
    if (progress_) progress_(0, total);
    for (;;) {
        if (StopRequested()) return Outcome::Cancelled;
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
        done += held;
        if (haveAhead) {
            cipher.Seal(index, false, chunk.data(), c, chunk.data() + c);
            ciphertext.Write(chunk.data(), c + kTagSize);
            ChunkDone(done, total, ++index);
            continue;
        }
        // The last chunk: 0x80, then zeros to a multiple of 16 (always at least one byte).
        const size_t padded = held - held % 16 + 16;
        chunk[held] = 0x80;
        std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(held) + 1,
                  chunk.begin() + static_cast<std::ptrdiff_t>(padded), uint8_t{0});
        cipher.Seal(index, true, chunk.data(), padded, chunk.data() + padded);
        ciphertext.Write(chunk.data(), padded + kTagSize);
        ChunkDone(done, total, ++index);
        break;
    }
    Wipe(chunk.data(), chunk.size());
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
        throw FileError(FileError::Action::Write, ciphertext.Name(), kOutputIsInputReason);
    std::array<uint8_t, 16> nonce{};
    crypto::Randomize(nonce.data(), nonce.size());
    const std::vector<uint8_t> none;
    InputSource source(plaintext, none);
    OutputSink sink(ciphertext);
    const Outcome outcome = EncryptWithNonce(key, nonce, source, sink, text);
    if (outcome != Outcome::Written) {
        ciphertext.Discard();
        return outcome;
    }
    // The wait for the disk can be long: a stop asked for meanwhile still stops.
    ciphertext.Flush();
    if (StopRequested()) {
        ciphertext.Discard();
        return Outcome::Cancelled;
    }
    // The input may be the very file being replaced.
    plaintext.Close();
    ciphertext.Commit();
    lastRemarks_ = ciphertext.Remarks();
    return Outcome::Written;
}

Outcome Engine::Open(const std::string& keyUtf8, ByteSource& ciphertext,
                     std::unique_ptr<OpenedInput>& opened) {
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
    auto result = std::make_unique<OpenedInput>();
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
    std::vector<uint8_t> buffer(std::max<size_t>(capacity, 32));
    crypto::ChunkCipher cipher(opened.keys.data);
    uint64_t index = 0;
    uint64_t done = kHeaderSize;
    uint64_t out = 0;
    size_t held = 0;
    const auto damaged = [&] {
        damage_.chunk = index;
        damage_.bytesAlreadyOut = sinkWritesAsItGoes ? out : 0;
        Wipe(buffer.data(), buffer.size());
        return Outcome::Damaged;
    };
    if (progress_) progress_(done, total);
    for (;;) {
        if (StopRequested()) return Outcome::Cancelled;
        for (;;) {
            held += Fill(ciphertext, buffer.data() + held, buffer.size() - held);
            if (held < buffer.size() || buffer.size() >= whole + 32) break;
            // An input longer than it said at the start (a stream past its announced size).
            buffer.resize(std::min(whole + 32, std::max<size_t>(buffer.size() * 2, 4096)));
        }
        if (held > whole + 16) {
            if (!cipher.Open(index, false, buffer.data(), c, buffer.data() + c)) return damaged();
            plaintext.Write(buffer.data(), c);
            out += c;
            done += whole;
            std::memmove(buffer.data(), buffer.data() + whole, held - whole);
            held -= whole;
            ChunkDone(done, total, ++index);
            continue;
        }
        // What remains is the last chunk: 16 to C + 16 padded bytes and the tag.
        if (held < 16 + kTagSize || held % 16 != 0) return damaged();
        const size_t padded = held - kTagSize;
        if (!cipher.Open(index, true, buffer.data(), padded, buffer.data() + padded))
            return damaged();
        // The padding: zeros back to one 0x80 in the last block.
        size_t end = padded;
        while (end > padded - 16 && buffer[end - 1] == 0) --end;
        if (end == padded - 16 || buffer[end - 1] != 0x80) return damaged();
        --end;
        if (end > 0) plaintext.Write(buffer.data(), end);
        out += end;
        done += held;
        ChunkDone(done, total, ++index);
        break;
    }
    Wipe(buffer.data(), buffer.size());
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
    const std::vector<uint8_t> none;
    InputSource source(input, none);
    std::unique_ptr<OpenedInput> opened;
    if (const Outcome outcome = Open(keyUtf8, source, opened); outcome != Outcome::Written)
        return outcome;
    if (IdentityOfName(plaintextFile).IsSameFileAs(input.Identity())) return Outcome::OutputIsInput;
    ReplacingFile output(plaintextFile);
    OutputSink sink(output);
    const Outcome outcome = DecryptChunks(*opened, source, sink, false);
    if (outcome != Outcome::Written) {
        output.Discard();
        return outcome;
    }
    output.Flush();
    if (StopRequested()) {
        output.Discard();
        return Outcome::Cancelled;
    }
    input.Close();
    output.Commit();
    lastRemarks_ = output.Remarks();
    return Outcome::Written;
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
    std::unique_ptr<OpenedInput> opened;
    if (const Outcome outcome = Open(keyUtf8, source, opened); outcome != Outcome::Written) {
        plaintext.Discard();
        return outcome;
    }
    OutputSink sink(plaintext);
    const Outcome outcome = DecryptChunks(*opened, source, sink, plaintext.WritesAsItGoes());
    if (outcome != Outcome::Written) {
        plaintext.Discard();
        return outcome;
    }
    plaintext.Flush();
    if (StopRequested()) {
        plaintext.Discard();
        return Outcome::Cancelled;
    }
    ciphertext.Close();
    plaintext.Commit();
    lastRemarks_ = plaintext.Remarks();
    return Outcome::Written;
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
    std::unique_ptr<OpenedInput> opened;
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
