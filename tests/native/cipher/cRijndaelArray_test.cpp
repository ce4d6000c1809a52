// Whole buffers: the zero-padded layout with and without the length byte, what
// ArrayDecrypt refuses or warns about, and round trips.

#include "native/cipher/CipherTestSupport.h"

#include <algorithm>
#include <random>

namespace {

class Buffers : public NotifiedCipher {
protected:
    Buffers() { cipher.SetCipherKey(Counting(32, 50), 256); }

    // Encrypts a whole-block buffer block by block with BlockEncrypt.
    Bytes EncryptBlocks(Bytes layout) {
        for (size_t i = 0; i < layout.size(); i += 16)
            cipher.BlockEncrypt(layout, layout, static_cast<int32_t>(i), static_cast<int32_t>(i));
        return layout;
    }
};

struct LayoutCase {
    size_t n;
    int32_t appendsize;
    size_t size;
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
    return os << "n " << c.n << ", appendsize " << c.appendsize << ", " << c.size << " bytes out";
}

class EncryptLayout : public Buffers, public ::testing::WithParamInterface<LayoutCase> {};

// The ciphertext is BlockEncrypt of each block of: the plaintext, zeros, and with
// the length field n mod 16 in the very last byte.
TEST_P(EncryptLayout, IsEachBlockOfThePaddedPlaintextEncrypted) {
    const auto [n, appendsize, size] = GetParam();
    const Bytes plain = Counting(n);

    Bytes layout(size, 0);
    std::copy(plain.begin(), plain.end(), layout.begin());
    if (appendsize != 0) layout.back() = static_cast<uint8_t>(n % 16);

    Bytes out(100, 0xEE);  // replaced, never appended to
    EXPECT_EQ(cipher.ArrayEncrypt(plain, out, appendsize), 0);
    EXPECT_EQ(out.size(), size);
    EXPECT_EQ(out, EncryptBlocks(layout));
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EncryptLayout,
    ::testing::Values(LayoutCase{0, 0, 0}, LayoutCase{0, 1, 16},  // one block of 16 zeros
                      LayoutCase{5, 0, 16}, LayoutCase{5, 1, 16}, LayoutCase{15, 0, 16},
                      LayoutCase{15, 1, 16},  // length byte 15 shares the block
                      LayoutCase{16, 0, 16},
                      LayoutCase{16, 1, 32},  // no extra block / a block of zeros
                      LayoutCase{17, 0, 32}, LayoutCase{17, 1, 32}, LayoutCase{31, 0, 32},
                      LayoutCase{32, 1, 48},
                      // Any non-zero appendsize asks for the length field.
                      LayoutCase{33, -1, 48}, LayoutCase{20, 0x7FFFFFFF, 32}));

TEST_F(Buffers, EqualPlaintextBlocksGiveEqualCiphertextBlocks) {
    // Blocks 0 and 1 equal, block 2 different.
    Bytes plain = Counting(48);
    std::copy(plain.begin(), plain.begin() + 16, plain.begin() + 16);

    Bytes out;
    cipher.ArrayEncrypt(plain, out, 0);
    ASSERT_EQ(out.size(), 48u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), Bytes(out.begin() + 16, out.begin() + 32));
    EXPECT_NE(Bytes(out.begin(), out.begin() + 16), Bytes(out.begin() + 32, out.end()));
}

struct RefusedCase {
    size_t m;
    int32_t appendsize;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& c) {
    return os << c.m << " bytes, appendsize " << c.appendsize;
}

class DecryptRefused : public Buffers, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(DecryptRefused, NotMultipleOf16ShowsMessageAndLeavesPlaintext) {
    const Bytes cipherText = Counting(GetParam().m);
    const Bytes untouched = Counting(40, 9);
    Bytes plain = untouched;

    EXPECT_EQ(cipher.ArrayDecrypt(plain, cipherText, GetParam().appendsize), -1);
    EXPECT_EQ(messages, std::vector<std::string>{"ciphertext size not a multiple of block size"});
    EXPECT_EQ(plain, untouched);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DecryptRefused,
                         ::testing::Values(RefusedCase{17, 0}, RefusedCase{17, 1},
                                           RefusedCase{1, 0}, RefusedCase{15, 1},
                                           RefusedCase{31, 1}, RefusedCase{33, 0}));

// Ciphertext whose last decrypted byte is chosen by the test, as a wrong key
// would choose it at random.
struct LengthByteCase {
    const char* name;
    size_t blocks;
    int32_t appendsize;
    uint8_t lastByte;
    int32_t result;
    size_t size;
    bool warned;
};

std::ostream& operator<<(std::ostream& os, const LengthByteCase& c) { return os << c.name; }

class DecryptLengthByte : public Buffers, public ::testing::WithParamInterface<LengthByteCase> {};

TEST_P(DecryptLengthByte, CutsWarnsOrKeepsAll) {
    const LengthByteCase& c = GetParam();
    Bytes layout = Counting(16 * c.blocks);
    layout.back() = c.lastByte;
    const Bytes cipherText = EncryptBlocks(layout);

    Bytes plain(7, 0x11);
    EXPECT_EQ(cipher.ArrayDecrypt(plain, cipherText, c.appendsize), c.result);
    EXPECT_EQ(plain, Bytes(layout.begin(), layout.begin() + static_cast<std::ptrdiff_t>(c.size)));
    if (c.warned)
        EXPECT_EQ(messages, std::vector<std::string>{"warning - incorrect length field"});
    else
        EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecryptLengthByte,
    ::testing::Values(LengthByteCase{"LengthZero", 2, 1, 0, 0, 16, false},
                      LengthByteCase{"LengthOne", 2, 1, 1, 0, 17, false},
                      LengthByteCase{"LengthFifteen", 2, 1, 15, 0, 31, false},
                      LengthByteCase{"SixteenIsNotALength", 2, 1, 16, 1, 32, true},
                      LengthByteCase{"HighByte", 3, 1, 0xFF, 1, 48, true},
                      LengthByteCase{"NegativeAppendsizeReadsTheField", 2, -5, 0x80, 1, 32, true},
                      // An encrypted empty buffer: the field says nothing is left.
                      LengthByteCase{"OneBlockLengthZeroIsEmpty", 1, 1, 0, 0, 0, false},
                      LengthByteCase{"OneBlockLengthNine", 1, 1, 9, 0, 9, false},
                      // Without the field the last byte is data, whatever its value.
                      LengthByteCase{"NoFieldKeepsEverything", 2, 0, 0xFF, 0, 32, false},
                      LengthByteCase{"NoFieldKeepsZeroPadding", 1, 0, 0, 0, 16, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Buffers, EmptyInputsGiveEmptyOutputs) {
    Bytes out(20, 0xEE);
    EXPECT_EQ(cipher.ArrayEncrypt({}, out, 0), 0);
    EXPECT_TRUE(out.empty());

    for (const int32_t appendsize : {0, 1}) {
        Bytes plain(20, 0xEE);
        EXPECT_EQ(cipher.ArrayDecrypt(plain, {}, appendsize), 0);
        EXPECT_TRUE(plain.empty());
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Buffers, RoundTripWithLengthFieldRestoresEveryLength) {
    std::mt19937 random(1234);
    auto randomBytes = [&](size_t n) {
        Bytes b(n);
        for (auto& byte : b) byte = static_cast<uint8_t>(random());
        return b;
    };

    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 64; ++n) sizes.push_back(n);
    for (const size_t n : {4096u, 65536u + 5u, (1u << 20) + 15u}) sizes.push_back(n);

    for (const size_t n : sizes) {
        SCOPED_TRACE(n);
        // Zero bytes at the end are where a round trip would most easily lose some.
        Bytes plain = randomBytes(n);
        if (n > 2) plain[n - 1] = plain[n - 2] = 0;

        Bytes cipherText, back;
        cipher.ArrayEncrypt(plain, cipherText, 1);
        ASSERT_EQ(cipher.ArrayDecrypt(back, cipherText, 1), 0);
        EXPECT_EQ(back, plain);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Buffers, RoundTripWithoutLengthFieldKeepsTheZeroPadding) {
    for (const size_t n : {1u, 15u, 16u, 17u, 100u}) {
        SCOPED_TRACE(n);
        const Bytes plain = Counting(n);
        Bytes cipherText, back;
        cipher.ArrayEncrypt(plain, cipherText, 0);
        ASSERT_EQ(cipher.ArrayDecrypt(back, cipherText, 0), 0);

        Bytes padded = plain;
        padded.resize((n + 15) / 16 * 16, 0);
        EXPECT_EQ(back, padded);
    }
}

// One vector as both input and output gives what two vectors give.
TEST_F(Buffers, SameVectorInBothRolesEqualsTwoVectors) {
    for (const size_t n : {5u, 16u, 17u, 33u}) {
        for (const int32_t appendsize : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "n " << n << ", appendsize " << appendsize);
            const Bytes plain = Counting(n);

            // The two-vector results are checked first, so that a fault in both
            // (say, moving a vector into itself) cannot make them agree.
            Bytes expected;
            cipher.ArrayEncrypt(plain, expected, appendsize);
            ASSERT_EQ(expected.size(), appendsize != 0 ? n / 16 * 16 + 16 : (n + 15) / 16 * 16);
            Bytes expectedBack;
            ASSERT_EQ(cipher.ArrayDecrypt(expectedBack, expected, appendsize), 0);
            Bytes padded = plain;
            if (appendsize == 0) padded.resize(expected.size(), 0);
            ASSERT_EQ(expectedBack, padded);

            Bytes shared = plain;
            EXPECT_EQ(cipher.ArrayEncrypt(shared, shared, appendsize), 0);
            EXPECT_EQ(shared, expected);
            EXPECT_EQ(cipher.ArrayDecrypt(shared, shared, appendsize), 0);
            EXPECT_EQ(shared, expectedBack);
        }
    }

    // Refused input, shared: the one vector stays as it was.
    Bytes odd = Counting(17);
    EXPECT_EQ(cipher.ArrayDecrypt(odd, odd, 1), -1);
    EXPECT_EQ(odd, Counting(17));
}

// Output vectors are reused in place (no fresh allocation per call): whatever
// an output vector held before, longer or shorter, must not show in the result.
TEST_F(Buffers, OutputVectorsHoldingOtherBytesGiveTheSameResult) {
    for (const size_t n : {0u, 7u, 16u, 40u, 300u}) {
        for (const int32_t appendsize : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "n " << n << ", appendsize " << appendsize);
            const Bytes plain = Counting(n, 9);
            Bytes expected;
            cipher.ArrayEncrypt(plain, expected, appendsize);
            Bytes expectedBack;
            cipher.ArrayDecrypt(expectedBack, expected, appendsize);

            for (const size_t before : {size_t{3}, n + 40, size_t{1000}}) {
                Bytes out(before, 0xEE);
                cipher.ArrayEncrypt(plain, out, appendsize);
                EXPECT_EQ(out, expected) << before << " bytes before";
                Bytes back(before, 0xEE);
                cipher.ArrayDecrypt(back, expected, appendsize);
                EXPECT_EQ(back, expectedBack) << before << " bytes before";
            }
        }
    }
}

TEST(DefaultNotifier, WritesTheMessageAndANewlineToStderr) {
    cRijndael c;
    c.SetCipherKey(Bytes(16, 0), 128);
    Bytes plain;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(c.ArrayDecrypt(plain, Bytes(17, 0), 0), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ciphertext size not a multiple of block size\n");
}

}  // namespace
