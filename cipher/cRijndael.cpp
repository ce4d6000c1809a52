// cRijndael: tables, key schedule and single blocks.
//
// One round is sixteen look-ups in four tables that fold SubBytes, ShiftRows and
// MixColumns together; decryption runs the equivalent inverse cipher (FIPS-197
// 5.3.5) with its own tables and round keys, so both directions cost the same.
// All GF(2^8) arithmetic happens once, in the constructor.

#include "cipher/cRijndael.h"

#include "cipher/AesInstructions.h"
#include "cipher/CipherTestHooks.h"
#include "common/ZelvoraError.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <utility>

namespace {

// Multiplication by 2 modulo x^8 + x^4 + x^3 + x + 1.
uint8_t XTime(uint8_t b) { return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1B : 0x00)); }

uint8_t RotlByte(uint8_t b, int k) { return static_cast<uint8_t>((b << k) | (b >> (8 - k))); }

// Words hold their bytes least significant first: byte 0 is row 0 of a column.
uint32_t MakeWord(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return static_cast<uint32_t>(b0) | (static_cast<uint32_t>(b1) << 8) |
           (static_cast<uint32_t>(b2) << 16) | (static_cast<uint32_t>(b3) << 24);
}

uint32_t Replicate(uint8_t b) { return static_cast<uint32_t>(b) * 0x01010101u; }

uint8_t B0(uint32_t w) { return static_cast<uint8_t>(w); }
uint8_t B1(uint32_t w) { return static_cast<uint8_t>(w >> 8); }
uint8_t B2(uint32_t w) { return static_cast<uint8_t>(w >> 16); }
uint8_t B3(uint32_t w) { return static_cast<uint8_t>(w >> 24); }

uint32_t LoadWord(const uint8_t* p) { return MakeWord(p[0], p[1], p[2], p[3]); }

void StoreWord(uint8_t* p, uint32_t w) {
    p[0] = B0(w);
    p[1] = B1(w);
    p[2] = B2(w);
    p[3] = B3(w);
}

// The S-box words carry their value in every lane; the last round and SubWord
// keep one lane each by masking, so no byte has to be shifted into place.
constexpr uint32_t kLane0 = 0x000000FFu;
constexpr uint32_t kLane1 = 0x0000FF00u;
constexpr uint32_t kLane2 = 0x00FF0000u;
constexpr uint32_t kLane3 = 0xFF000000u;

// A block is 16 bytes from index; all of them must lie inside the array. The sum
// is taken in 64 bits so that an index near INT32_MAX cannot wrap around.
void CheckBlockIndex(const std::vector<uint8_t>& array, int32_t index) {
    if (index < 0 || static_cast<uint64_t>(index) + 16 > array.size())
        throw ZelvoraError(ZelvoraError::kSubscriptOutOfRangeNumber, "Subscript out of range");
}

// The widest path the processor and system allow, asked once.
cRijndael::AesPath WidestPresent() {
    static const cRijndael::AesPath present =
        aes_instructions::VaesPresent()    ? cRijndael::AesPath::Vaes
        : aes_instructions::AesniPresent() ? cRijndael::AesPath::Aesni
                                           : cRijndael::AesPath::Table;
    return present;
}

cRijndael::AesPath LimitFromEnvironment() {
    const char* value = std::getenv("ZELVORA_AES");
    if (value != nullptr && std::strcmp(value, "table") == 0) return cRijndael::AesPath::Table;
    if (value != nullptr && std::strcmp(value, "aesni") == 0) return cRijndael::AesPath::Aesni;
    return cRijndael::AesPath::Vaes;
}

// Shared by every instance and thread; read on every bulk call, so kept cheap.
std::atomic<cRijndael::AesPath>& PathLimit() {
    static std::atomic<cRijndael::AesPath> limit{LimitFromEnvironment()};
    return limit;
}

}  // namespace

cRijndael::AesPath cRijndael::ActivePath() {
    return std::min(WidestPresent(), PathLimit().load(std::memory_order_relaxed));
}

void cipher_test_hooks::SetWidestPath(cRijndael::AesPath widest) {
    PathLimit().store(widest, std::memory_order_relaxed);
}

void cRijndael::EncryptBlocks(const uint8_t* in, uint8_t* out, size_t count) const {
    switch (ActivePath()) {
    case AesPath::Vaes:
        aes_instructions::VaesEncrypt(EncKey, Rounds, in, out, count);
        break;
    case AesPath::Aesni:
        aes_instructions::AesniEncrypt(EncKey, Rounds, in, out, count);
        break;
    case AesPath::Table:
        for (size_t i = 0; i < count; ++i) EncryptBlock(in + 16 * i, out + 16 * i);
        break;
    }
}

void cRijndael::DecryptBlocks(const uint8_t* in, uint8_t* out, size_t count) const {
    switch (ActivePath()) {
    case AesPath::Vaes:
        aes_instructions::VaesDecrypt(DecKey, Rounds, in, out, count);
        break;
    case AesPath::Aesni:
        aes_instructions::AesniDecrypt(DecKey, Rounds, in, out, count);
        break;
    case AesPath::Table:
        for (size_t i = 0; i < count; ++i) DecryptBlock(in + 16 * i, out + 16 * i);
        break;
    }
}

cRijndael::cRijndael() {
    // Powers of the generator 3 and their logarithms. log[1] ends as 255 (pow[255]
    // is 1 again); logarithms are only used modulo 255, so 0 and 255 agree.
    uint8_t pow[256];
    uint8_t log[256] = {};
    pow[0] = 1;
    pow[1] = 3;
    log[0] = 0;
    log[1] = 0;
    log[3] = 1;
    for (int i = 2; i < 256; ++i) {
        pow[i] = static_cast<uint8_t>(pow[i - 1] ^ XTime(pow[i - 1]));
        log[pow[i]] = static_cast<uint8_t>(i);
    }

    // S-box: the multiplicative inverse followed by the affine map.
    SBoxWords[0] = Replicate(0x63);
    InvSBoxWords[0x63] = 0;
    for (int x = 1; x < 256; ++x) {
        const uint8_t y = pow[255 - log[x]];
        const uint8_t s = static_cast<uint8_t>(y ^ RotlByte(y, 1) ^ RotlByte(y, 2) ^
                                               RotlByte(y, 3) ^ RotlByte(y, 4) ^ 0x63);
        SBoxWords[x] = Replicate(s);
        InvSBoxWords[s] = Replicate(static_cast<uint8_t>(x));
    }

    uint8_t rc = 1;
    for (uint32_t& constant : RoundConstants) {
        constant = rc;
        rc = XTime(rc);
    }

    // Encryption tables: column (2s, s, s, 3s) of MixColumns, turned one lane per table.
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = B0(SBoxWords[x]);
        const uint8_t s2 = XTime(s);
        const uint8_t s3 = static_cast<uint8_t>(s2 ^ s);
        EncTable0[x] = MakeWord(s2, s, s, s3);
        EncTable1[x] = MakeWord(s3, s2, s, s);
        EncTable2[x] = MakeWord(s, s3, s2, s);
        EncTable3[x] = MakeWord(s, s, s3, s2);
    }

    // Decryption tables: column (0E, 09, 0D, 0B)·v of InvMixColumns, v the inverse S-box.
    auto mul = [&](uint8_t v, uint8_t n) -> uint8_t {
        if (v == 0) return 0;
        return pow[(log[v] + log[n]) % 255];
    };
    for (int x = 0; x < 256; ++x) {
        const uint8_t v = B0(InvSBoxWords[x]);
        const uint8_t e = mul(v, 0x0E);
        const uint8_t n9 = mul(v, 0x09);
        const uint8_t d = mul(v, 0x0D);
        const uint8_t b = mul(v, 0x0B);
        DecTable0[x] = MakeWord(e, n9, d, b);
        DecTable1[x] = MakeWord(b, e, n9, d);
        DecTable2[x] = MakeWord(d, b, e, n9);
        DecTable3[x] = MakeWord(n9, d, b, e);
    }
}

void cRijndael::SetNotifier(Notifier notifier) { notifier_ = std::move(notifier); }

void cRijndael::Notify(const std::string& message) const {
    if (notifier_)
        notifier_(message);
    else
        std::cerr << message << '\n';
}

int32_t cRijndael::SetCipherKey(const std::vector<uint8_t>& pass, int32_t KeyBits) {
    // Both checks come before any store, so a refused key leaves the old one in force.
    int32_t nk = 0;
    int32_t rounds = 0;
    switch (KeyBits) {
    case 128:
        nk = 4;
        rounds = 10;
        break;
    case 192:
        nk = 6;
        rounds = 12;
        break;
    case 256:
        nk = 8;
        rounds = 14;
        break;
    default:
        throw ZelvoraError(ZelvoraError::kMisuseNumber,
                           "cRijndael.SetCipherKey - Illegal KeyBits Value");
    }
    if (pass.size() < static_cast<size_t>(KeyBits / 8))
        throw ZelvoraError(ZelvoraError::kSubscriptOutOfRangeNumber, "Subscript out of range");

    // Words a shorter key does not use are cleared, so no part of an earlier,
    // longer key stays behind in the instance.
    std::fill(std::begin(EncKey), std::end(EncKey), 0u);
    std::fill(std::begin(DecKey), std::end(DecKey), 0u);

    for (int32_t i = 0; i < nk; ++i) EncKey[i] = LoadWord(&pass[4 * i]);

    const int32_t total = 4 * (rounds + 1);
    for (int32_t i = nk; i < total; ++i) {
        uint32_t temp = EncKey[i - 1];
        if (i % nk == 0) {
            // RotWord then SubWord: bytes (a0, a1, a2, a3) become (S(a1), S(a2), S(a3), S(a0)).
            temp = (SBoxWords[B1(temp)] & kLane0) ^ (SBoxWords[B2(temp)] & kLane1) ^
                   (SBoxWords[B3(temp)] & kLane2) ^ (SBoxWords[B0(temp)] & kLane3) ^
                   RoundConstants[i / nk - 1];
        } else if (nk == 8 && i % 8 == 4) {
            temp = (SBoxWords[B0(temp)] & kLane0) ^ (SBoxWords[B1(temp)] & kLane1) ^
                   (SBoxWords[B2(temp)] & kLane2) ^ (SBoxWords[B3(temp)] & kLane3);
        }
        EncKey[i] = EncKey[i - nk] ^ temp;
    }

    Rounds = rounds;
    InvertKeySchedule(4);
    return 0;
}

void cRijndael::InvertKeySchedule(int32_t n) {
    // The equivalent inverse cipher uses the round keys in reverse order, with
    // InvMixColumns applied to all but the first and the last.
    for (int32_t j = 0; j <= Rounds; ++j)
        for (int32_t c = 0; c < n; ++c) DecKey[n * j + c] = EncKey[n * (Rounds - j) + c];

    // DecTableK[S(b)] is the InvMixColumns contribution of b in row K, since the
    // tables already undo the S-box.
    for (int32_t i = n; i < n * Rounds; ++i) {
        const uint32_t w = DecKey[i];
        DecKey[i] = DecTable0[B0(SBoxWords[B0(w)])] ^ DecTable1[B0(SBoxWords[B1(w)])] ^
                    DecTable2[B0(SBoxWords[B2(w)])] ^ DecTable3[B0(SBoxWords[B3(w)])];
    }
}

void cRijndael::BlockEncrypt(const std::vector<uint8_t>& plaintext,
                             std::vector<uint8_t>& ciphertext, int32_t p, int32_t q) {
    CheckBlockIndex(plaintext, p);
    CheckBlockIndex(ciphertext, q);
    EncryptBlocks(plaintext.data() + p, ciphertext.data() + q, 1);
}

void cRijndael::BlockDecrypt(std::vector<uint8_t>& plaintext,
                             const std::vector<uint8_t>& ciphertext, int32_t p, int32_t q) {
    CheckBlockIndex(plaintext, p);
    CheckBlockIndex(ciphertext, q);
    DecryptBlocks(ciphertext.data() + q, plaintext.data() + p, 1);
}

void cRijndael::EncryptBlock(const uint8_t* in, uint8_t* out) const {
    uint32_t t0 = LoadWord(in) ^ EncKey[0];
    uint32_t t1 = LoadWord(in + 4) ^ EncKey[1];
    uint32_t t2 = LoadWord(in + 8) ^ EncKey[2];
    uint32_t t3 = LoadWord(in + 12) ^ EncKey[3];

    // Column c takes row r from column c + r (ShiftRows).
    for (int32_t r = 1; r < Rounds; ++r) {
        const uint32_t* k = EncKey + 4 * r;
        const uint32_t u0 =
            EncTable0[B0(t0)] ^ EncTable1[B1(t1)] ^ EncTable2[B2(t2)] ^ EncTable3[B3(t3)] ^ k[0];
        const uint32_t u1 =
            EncTable0[B0(t1)] ^ EncTable1[B1(t2)] ^ EncTable2[B2(t3)] ^ EncTable3[B3(t0)] ^ k[1];
        const uint32_t u2 =
            EncTable0[B0(t2)] ^ EncTable1[B1(t3)] ^ EncTable2[B2(t0)] ^ EncTable3[B3(t1)] ^ k[2];
        const uint32_t u3 =
            EncTable0[B0(t3)] ^ EncTable1[B1(t0)] ^ EncTable2[B2(t1)] ^ EncTable3[B3(t2)] ^ k[3];
        t0 = u0;
        t1 = u1;
        t2 = u2;
        t3 = u3;
    }

    // The last round has no MixColumns: S-box bytes only, each kept in its own lane.
    const uint32_t* k = EncKey + 4 * Rounds;
    const uint32_t o0 = (SBoxWords[B0(t0)] & kLane0) ^ (SBoxWords[B1(t1)] & kLane1) ^
                        (SBoxWords[B2(t2)] & kLane2) ^ (SBoxWords[B3(t3)] & kLane3) ^ k[0];
    const uint32_t o1 = (SBoxWords[B0(t1)] & kLane0) ^ (SBoxWords[B1(t2)] & kLane1) ^
                        (SBoxWords[B2(t3)] & kLane2) ^ (SBoxWords[B3(t0)] & kLane3) ^ k[1];
    const uint32_t o2 = (SBoxWords[B0(t2)] & kLane0) ^ (SBoxWords[B1(t3)] & kLane1) ^
                        (SBoxWords[B2(t0)] & kLane2) ^ (SBoxWords[B3(t1)] & kLane3) ^ k[2];
    const uint32_t o3 = (SBoxWords[B0(t3)] & kLane0) ^ (SBoxWords[B1(t0)] & kLane1) ^
                        (SBoxWords[B2(t1)] & kLane2) ^ (SBoxWords[B3(t2)] & kLane3) ^ k[3];

    StoreWord(out, o0);
    StoreWord(out + 4, o1);
    StoreWord(out + 8, o2);
    StoreWord(out + 12, o3);
}

void cRijndael::DecryptBlock(const uint8_t* in, uint8_t* out) const {
    uint32_t t0 = LoadWord(in) ^ DecKey[0];
    uint32_t t1 = LoadWord(in + 4) ^ DecKey[1];
    uint32_t t2 = LoadWord(in + 8) ^ DecKey[2];
    uint32_t t3 = LoadWord(in + 12) ^ DecKey[3];

    // Column c takes row r from column c - r (InvShiftRows).
    for (int32_t r = 1; r < Rounds; ++r) {
        const uint32_t* k = DecKey + 4 * r;
        const uint32_t u0 =
            DecTable0[B0(t0)] ^ DecTable1[B1(t3)] ^ DecTable2[B2(t2)] ^ DecTable3[B3(t1)] ^ k[0];
        const uint32_t u1 =
            DecTable0[B0(t1)] ^ DecTable1[B1(t0)] ^ DecTable2[B2(t3)] ^ DecTable3[B3(t2)] ^ k[1];
        const uint32_t u2 =
            DecTable0[B0(t2)] ^ DecTable1[B1(t1)] ^ DecTable2[B2(t0)] ^ DecTable3[B3(t3)] ^ k[2];
        const uint32_t u3 =
            DecTable0[B0(t3)] ^ DecTable1[B1(t2)] ^ DecTable2[B2(t1)] ^ DecTable3[B3(t0)] ^ k[3];
        t0 = u0;
        t1 = u1;
        t2 = u2;
        t3 = u3;
    }

    const uint32_t* k = DecKey + 4 * Rounds;
    const uint32_t o0 = (InvSBoxWords[B0(t0)] & kLane0) ^ (InvSBoxWords[B1(t3)] & kLane1) ^
                        (InvSBoxWords[B2(t2)] & kLane2) ^ (InvSBoxWords[B3(t1)] & kLane3) ^ k[0];
    const uint32_t o1 = (InvSBoxWords[B0(t1)] & kLane0) ^ (InvSBoxWords[B1(t0)] & kLane1) ^
                        (InvSBoxWords[B2(t3)] & kLane2) ^ (InvSBoxWords[B3(t2)] & kLane3) ^ k[1];
    const uint32_t o2 = (InvSBoxWords[B0(t2)] & kLane0) ^ (InvSBoxWords[B1(t1)] & kLane1) ^
                        (InvSBoxWords[B2(t0)] & kLane2) ^ (InvSBoxWords[B3(t3)] & kLane3) ^ k[2];
    const uint32_t o3 = (InvSBoxWords[B0(t3)] & kLane0) ^ (InvSBoxWords[B1(t2)] & kLane1) ^
                        (InvSBoxWords[B2(t1)] & kLane2) ^ (InvSBoxWords[B3(t0)] & kLane3) ^ k[3];

    StoreWord(out, o0);
    StoreWord(out + 4, o1);
    StoreWord(out + 8, o2);
    StoreWord(out + 12, o3);
}
