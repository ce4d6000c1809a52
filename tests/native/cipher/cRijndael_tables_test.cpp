// The tables against arithmetic done here the slow, obvious way: bit-by-bit
// multiplication, inverses by search, the affine map bit by bit. The block
// vectors only touch a few hundred table entries; this checks all of them.

#include "native/cipher/CipherTestSupport.h"

#include <algorithm>

namespace {

// Shift-and-add multiplication in GF(2^8): each set bit of b XORs in the current a, which doubles
// every pass. GfMul(0x80, 3) takes 0x80, doubles it to 0x1B, and returns 0x80 ^ 0x1B = 0x9B.
uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b != 0) {
        if (b & 1) product ^= a;
        // The cast drops the bit shifted out of the top, and 0x1B puts back its remainder modulo
        // the AES polynomial.
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return product;
}

uint8_t GfInverse(uint8_t x) {
    // y is an int because a uint8_t would wrap at 255 and, for x = 0, loop for ever.
    for (int y = 1; y < 256; ++y)
        if (GfMul(x, static_cast<uint8_t>(y)) == 1) return static_cast<uint8_t>(y);
    return 0;  // 0 has no inverse and maps to 0
}

// FIPS-197 5.1.1: b'_i = b_i ^ b_(i+4) ^ b_(i+5) ^ b_(i+6) ^ b_(i+7) ^ c_i.
uint8_t SBox(uint8_t x) {
    const uint8_t b = GfInverse(x);
    uint8_t out = 0;
    for (int i = 0; i < 8; ++i) {
        // Bits above the lowest are noise until the final & 1. For x = 1 the inverse is 1, which
        // sets bits 0 to 4: 0x1F ^ 0x63 = 0x7C.
        const int bit = ((b >> i) ^ (b >> ((i + 4) % 8)) ^ (b >> ((i + 5) % 8)) ^
                         (b >> ((i + 6) % 8)) ^ (b >> ((i + 7) % 8)) ^ (0x63 >> i)) &
                        1;
        out = static_cast<uint8_t>(out | (bit << i));
    }
    return out;
}

struct ReferenceSBoxes {
    uint8_t forward[256];
    uint8_t inverse[256];
    ReferenceSBoxes() {
        for (int x = 0; x < 256; ++x) {
            forward[x] = SBox(static_cast<uint8_t>(x));
            // Fills every entry only because the S-box is a permutation; a repeated forward value
            // would leave some inverse entry uninitialised.
            inverse[forward[x]] = static_cast<uint8_t>(x);
        }
    }
};

const ReferenceSBoxes& Reference() {
    static const ReferenceSBoxes boxes;
    return boxes;
}

uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    // b0 lands in the least significant byte. b3 is widened first, since shifting a promoted int
    // by 24 could reach its sign bit.
    return b0 | (b1 << 8) | (b2 << 16) | (static_cast<uint32_t>(b3) << 24);
}

}  // namespace

TEST(Tables, SBoxAndItsInverseInEveryLane) {
    const cRijndael c;
    for (int x = 0; x < 256; ++x) {
        SCOPED_TRACE(x);
        const uint8_t s = Reference().forward[x];
        // The multiplication copies the byte into all four lanes without carries: 0x63 gives
        // 0x63636363.
        EXPECT_EQ(cRijndaelInspector::SBoxWord(c, x), s * 0x01010101u);
        EXPECT_EQ(cRijndaelInspector::InvSBoxWord(c, s), x * 0x01010101u);
    }
    // A few entries of FIPS-197 Figures 7 and 14, so the helpers above are checked too.
    EXPECT_EQ(cRijndaelInspector::SBoxWord(c, 0x00), 0x63636363u);
    EXPECT_EQ(cRijndaelInspector::SBoxWord(c, 0x53), 0xEDEDEDEDu);
    EXPECT_EQ(cRijndaelInspector::SBoxWord(c, 0xFF), 0x16161616u);
    EXPECT_EQ(cRijndaelInspector::InvSBoxWord(c, 0x00), 0x52525252u);
}

TEST(Tables, RoundTablesCombineSBoxAndMixColumns) {
    const cRijndael c;
    for (int x = 0; x < 256; ++x) {
        SCOPED_TRACE(x);
        const uint8_t s = Reference().forward[x];
        const uint8_t s2 = GfMul(s, 2), s3 = GfMul(s, 3);
        // For x = 0, s is 0x63, s2 0xC6 and s3 0xA5, so the word is 0xA56363C6. Each following
        // table is the previous one rotated left by 8 bits.
        EXPECT_EQ(cRijndaelInspector::EncTable(c, 0, x), Word(s2, s, s, s3));
        EXPECT_EQ(cRijndaelInspector::EncTable(c, 1, x), Word(s3, s2, s, s));
        EXPECT_EQ(cRijndaelInspector::EncTable(c, 2, x), Word(s, s3, s2, s));
        EXPECT_EQ(cRijndaelInspector::EncTable(c, 3, x), Word(s, s, s3, s2));

        const uint8_t v = Reference().inverse[x];
        const uint8_t e = GfMul(v, 0x0E), n9 = GfMul(v, 0x09), d = GfMul(v, 0x0D),
                      b = GfMul(v, 0x0B);
        // Indexed by the byte before the inverse S-box: x = 0 gives v = 0x52 and the word
        // 0x50A7F451.
        EXPECT_EQ(cRijndaelInspector::DecTable(c, 0, x), Word(e, n9, d, b));
        EXPECT_EQ(cRijndaelInspector::DecTable(c, 1, x), Word(b, e, n9, d));
        EXPECT_EQ(cRijndaelInspector::DecTable(c, 2, x), Word(d, b, e, n9));
        EXPECT_EQ(cRijndaelInspector::DecTable(c, 3, x), Word(n9, d, b, e));
    }
}

TEST(Tables, RoundConstantsAreRcon) {
    const cRijndael c;
    // Each constant is the one before doubled in the field, so 0x80 is followed by 0x1B.
    const uint32_t rcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cRijndaelInspector::RoundConstant(c, i), rcon[i]) << "index " << i;
}

TEST(Tables, NewInstanceHasNoKey) {
    const cRijndael c;
    const auto state = cRijndaelInspector::Key(c);
    // A key that is set gives at least 10 rounds, so 0 is distinct from every keyed state.
    EXPECT_EQ(state.Rounds, 0);
    EXPECT_TRUE(
        std::all_of(state.EncKey.begin(), state.EncKey.end(), [](uint32_t w) { return w == 0; }));
    EXPECT_TRUE(
        std::all_of(state.DecKey.begin(), state.DecKey.end(), [](uint32_t w) { return w == 0; }));
}
