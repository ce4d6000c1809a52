// A format 2 file or text comes from anywhere. Its header must be read without
// trusting it (a bound that passed is within the bounds, the CRC before
// anything else), and a ciphertext opened under the right key must be
// refused unless it is exactly the one made: any changed, cut or lengthened
// byte, header or chunk, is damage or a refusal, never a result.
//
// The first byte chooses: even, the rest is a header as it comes (Describe),
// or with the magic and a matching CRC put in, so that the fuzzer gets past
// them to what follows; odd, the rest changes a text made here under small
// derivation settings (XORed in from an offset, and cut or lengthened).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cipher/Format2.h"
#include "cipher/Format2Crypto.h"

namespace {

using namespace format2;

void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void CheckHeader(const std::vector<uint8_t>& bytes) {
    Header header;
    const HeaderProblem problem = ParseHeader(bytes.data(), bytes.size(), header);
    const Description d = Describe(bytes.data(), bytes.size(), bytes.size());
    if (d.problem != problem || d.isFormat2 != StartsWithMagic(bytes)) std::abort();
    if ((problem == HeaderProblem::NotFormat2) == d.isFormat2) std::abort();
    if (d.chunkCount && (problem != HeaderProblem::None || !SizeIsPossible(bytes.size())))
        std::abort();
    if (problem != HeaderProblem::None) return;
    const Params& p = header.params;
    if (p.chunkSize < 16 || p.chunkSize > kMaxChunkSize || p.chunkSize % 16 != 0 || p.lanes < 1 ||
        p.lanes > kMaxLanes || p.memoryKiB < 8 * p.lanes || p.memoryKiB > kMaxMemoryKiB ||
        p.passes < 1 || p.passes > kMaxPasses)
        std::abort();
    if (!std::equal(header.bytes.begin(), header.bytes.end(), bytes.begin())) std::abort();
    if (!std::equal(header.salt.begin(), header.salt.end(), bytes.begin() + 36)) std::abort();
    if (!std::equal(header.nonce.begin(), header.nonce.end(), bytes.begin() + 52)) std::abort();
    if (header.text != ((bytes[18] & kTextFlag) != 0)) std::abort();
    if (d.chunkCount && *d.chunkCount == 0) std::abort();
}

constexpr char kKey[] = "钥匙 key";
constexpr Params kSmall{32, 8, 1, 1};

struct Sample {
    std::string text;
    std::vector<uint8_t> sealed;
};

const Sample& TheSample() {
    static const Sample sample = [] {
        Sample s;
        s.text = "几个块: a text of several chunks of 32 bytes, the last one short.";
        const SealingKey key = SealingKeyWithSalt(kKey, {1, 2, 3, 4, 5, 6, 7, 8}, kSmall);
        s.sealed = SealText(key, s.text);
        return s;
    }();
    return sample;
}

void CheckOpen(const uint8_t* data, size_t size) {
    const Sample& sample = TheSample();
    std::vector<uint8_t> ciphertext = sample.sealed;
    if (size >= 2) {
        // -64..+63 bytes at the end.
        const int change = static_cast<int>(data[0] & 0x7F) - 64;
        if (change < 0)
            ciphertext.resize(ciphertext.size() - std::min<size_t>(ciphertext.size(), -change));
        else
            ciphertext.resize(ciphertext.size() + change, data[0]);
        const size_t from = std::min<size_t>(data[1], ciphertext.size());
        for (size_t i = 2; i < size && from + i - 2 < ciphertext.size(); ++i)
            ciphertext[from + i - 2] ^= data[i];
    }
    // Only the sample's settings are derived: a header that asks for more would
    // make a run take seconds and a gigabyte, which the reader allows on purpose.
    Header header;
    if (ParseHeader(ciphertext.data(), ciphertext.size(), header) == HeaderProblem::None &&
        !(header.params == kSmall))
        return;

    static DerivationCache cache;
    const OpenedText opened = OpenText(kKey, ciphertext, &cache);
    const bool same = ciphertext == sample.sealed;
    if ((opened.outcome == cRijndael::FileOutcome::Written) != same) std::abort();
    if (same && (opened.plaintext != sample.text || !opened.isText)) std::abort();
    if (!same && !opened.plaintext.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        CheckOpen(data + 1, size - 1);
        return 0;
    }
    std::vector<uint8_t> bytes(data + 1, data + size);
    CheckHeader(bytes);
    if (data[0] & 2 && bytes.size() >= kHeaderSize) {
        std::copy(kMagic, kMagic + kMagicSize, bytes.begin());
        PutLe32(bytes.data() + 100, crypto::Crc32(bytes.data(), 100));
        CheckHeader(bytes);
    }
    return 0;
}
