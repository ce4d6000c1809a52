// Single blocks: where they are read and written, sharing one vector in both
// roles, and indices that do not leave 16 bytes inside the array.

#include "native/cipher/CipherTestSupport.h"

#include <limits>

namespace {

// Checks encryption and decryption of single 16-byte blocks at chosen offsets in byte vectors. The
// tests go through one helper that names source and destination the same way for both operations,
// so a loop over the two covers each direction with the same body. Expected bytes come from the
// cipher itself, run at offset zero or on two separate vectors, so the tests show that placement
// does not alter the result rather than that the cipher matches published vectors. Bad indices
// must raise error 9 before the destination changes.
enum class Op { Encrypt, Decrypt };

// GoogleTest builds a new fixture for each test and parameter, so every test starts from the same
// 256-bit key set in the constructor.
class Blocks : public ::testing::Test {
protected:
    Blocks() { cipher.SetCipherKey(Counting(32), 256); }

    // Both operations take the destination as the vector that is written, whatever
    // its parameter position: dst[p or q] <- transform(src[q or p]).
    void Run(Op op, const Bytes& src, Bytes& dst, int32_t srcIndex, int32_t dstIndex) {
        // The source comes first for encryption and second for decryption, so vectors and indices
        // swap together: Run(Op::Decrypt, src, dst, 16, 32) becomes BlockDecrypt(dst, src, 32,
        // 16).
        if (op == Op::Encrypt)
            cipher.BlockEncrypt(src, dst, srcIndex, dstIndex);
        else
            cipher.BlockDecrypt(dst, src, dstIndex, srcIndex);
    }

    Bytes Transform(Op op, const Bytes& block16) {
        Bytes out(16);
        Run(op, block16, out, 0, 0);
        return out;
    }

    cRijndael cipher;
};

TEST_F(Blocks, DecryptUndoesEncrypt) {
    const Bytes plain = Counting(16);
    EXPECT_EQ(Transform(Op::Decrypt, Transform(Op::Encrypt, plain)), plain);
    // Without this check, a pair of operations that merely copied the block would pass the round
    // trip.
    EXPECT_NE(Transform(Op::Encrypt, plain), plain);
}

// p = 16, q = 32: source bytes 16..31 are the only ones read, destination
// bytes 32..47 the only ones written.
TEST_F(Blocks, OffsetsReadAndWriteOnlyTheirOwnSixteenBytes) {
    for (const Op op : {Op::Encrypt, Op::Decrypt}) {
        SCOPED_TRACE(op == Op::Encrypt ? "BlockEncrypt" : "BlockDecrypt");
        Bytes src = Counting(64);
        // The fill value marks untouched bytes, so a write outside 32..47 shows up below.
        Bytes dst(64, 0xA5);
        Run(op, src, dst, 16, 32);

        const Bytes expected = Transform(op, Bytes(src.begin() + 16, src.begin() + 32));
        for (int i = 0; i < 64; ++i) {
            if (i >= 32 && i < 48)
                EXPECT_EQ(dst[i], expected[i - 32]) << "destination byte " << i;
            else
                EXPECT_EQ(dst[i], 0xA5) << "destination byte " << i;
        }

        // Changing every source byte outside 16..31 changes nothing.
        for (int i = 0; i < 64; ++i)
            if (i < 16 || i >= 32) src[i] ^= 0xFF;
        // Starting from the same fill lets one comparison cover the output block and the bytes
        // around it.
        Bytes again(64, 0xA5);
        Run(op, src, again, 16, 32);
        EXPECT_EQ(again, dst);
    }
}

struct AliasCase {
    int32_t srcIndex;
    int32_t dstIndex;
};

std::ostream& operator<<(std::ostream& os, const AliasCase& c) {
    return os << "source at " << c.srcIndex << ", destination at " << c.dstIndex;
}

class BlockAliasing : public Blocks, public ::testing::WithParamInterface<AliasCase> {};

// One vector in both roles gives what two vectors give, also when the two
// blocks overlap partly.
TEST_P(BlockAliasing, SameVectorInBothRolesEqualsTwoVectors) {
    const auto [srcIndex, dstIndex] = GetParam();
    for (const Op op : {Op::Encrypt, Op::Decrypt}) {
        SCOPED_TRACE(op == Op::Encrypt ? "BlockEncrypt" : "BlockDecrypt");
        const Bytes original = Counting(48);

        // Starting as a copy of the original makes the bytes outside the destination block agree
        // with those the shared vector keeps.
        Bytes expected = original;
        Run(op, original, expected, srcIndex, dstIndex);

        Bytes shared = original;
        // For indices 0 and 8 the output covers bytes 8..23 while the input is 0..15, so writing
        // output before bytes 8..15 are read would spoil the result.
        Run(op, shared, shared, srcIndex, dstIndex);
        EXPECT_EQ(shared, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Indices, BlockAliasing,
                         ::testing::Values(AliasCase{0, 0}, AliasCase{16, 16}, AliasCase{32, 32},
                                           AliasCase{0, 8}, AliasCase{8, 0}, AliasCase{0, 32}));

// The name becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
struct IndexCase {
    const char* name;
    size_t srcSize;
    size_t dstSize;
    int32_t srcIndex;
    int32_t dstIndex;
};

std::ostream& operator<<(std::ostream& os, const IndexCase& c) {
    return os << c.name << ": source " << c.srcSize << " bytes at " << c.srcIndex
              << ", destination " << c.dstSize << " bytes at " << c.dstIndex;
}

class BlockIndexError : public Blocks, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(BlockIndexError, ThrowsNumberNineAndLeavesTheDestinationAlone) {
    const IndexCase& c = GetParam();
    for (const Op op : {Op::Encrypt, Op::Decrypt}) {
        SCOPED_TRACE(op == Op::Encrypt ? "BlockEncrypt" : "BlockDecrypt");
        const Bytes src = Counting(c.srcSize);
        Bytes dst(c.dstSize, 0x5A);

        const ZelvoraError e =
            CatchZelvoraError([&] { Run(op, src, dst, c.srcIndex, c.dstIndex); });
        EXPECT_EQ(e.Number(), 9);
        EXPECT_EQ(e.Description(), "Subscript out of range");
        // Comparing whole vectors also catches a changed size, not just changed bytes.
        EXPECT_EQ(dst, Bytes(c.dstSize, 0x5A));
    }
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Each case breaks one side only and leaves the other valid at index 0 of 32 bytes, so the error
// must come from the named side. Index 17 fails because 17 + 16 = 33 exceeds 32. With kMax - 8, a
// 32-bit sum would wrap to -2147483641 and seem to lie below the size.
INSTANTIATE_TEST_SUITE_P(Cases, BlockIndexError,
                         ::testing::Values(IndexCase{"SourceNegative", 32, 32, -1, 0},
                                           IndexCase{"DestinationNegative", 32, 32, 0, -1},
                                           IndexCase{"SourceMinimum", 32, 32, kMin, 0},
                                           IndexCase{"DestinationMinimum", 32, 32, 0, kMin},
                                           IndexCase{"SourceOneByteShort", 32, 32, 17, 0},
                                           IndexCase{"DestinationOneByteShort", 32, 32, 0, 17},
                                           IndexCase{"SourceShorterThanABlock", 15, 32, 0, 0},
                                           IndexCase{"DestinationShorterThanABlock", 32, 15, 0, 0},
                                           IndexCase{"SourceEmpty", 0, 32, 0, 0},
                                           IndexCase{"DestinationEmpty", 32, 0, 0, 0},
                                           // p + 16 wraps around in 32 bits.
                                           IndexCase{"SourceNearMaximum", 32, 32, kMax - 8, 0},
                                           IndexCase{"DestinationNearMaximum", 32, 32, 0, kMax - 8},
                                           IndexCase{"SourceMaximum", 32, 32, kMax, 0},
                                           IndexCase{"DestinationMaximum", 32, 32, 0, kMax}),
                         [](const auto& info) { return std::string(info.param.name); });

// The accepted side of the boundary: 17 + 16 = 33 and 1 + 16 = 17 equal the array sizes exactly,
// so a check that demanded a spare byte would fail here.
TEST_F(Blocks, LastWholeBlockOfEachArrayIsInside) {
    for (const Op op : {Op::Encrypt, Op::Decrypt}) {
        const Bytes src = Counting(33);
        Bytes dst(17, 0);
        EXPECT_NO_THROW(Run(op, src, dst, 17, 1));
        EXPECT_EQ(Bytes(dst.begin() + 1, dst.end()),
                  Transform(op, Bytes(src.begin() + 17, src.end())));
    }
}

}  // namespace
