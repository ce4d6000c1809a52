// A file above 4 GiB goes through like any other: no 32-bit length or offset
// anywhere. The plaintext is sparse (zeros, with marks in every chunk and at the
// 2 and 4 GiB lines), but the encrypted and decrypted files are real: about
// 8.6 GB of disk and a few minutes. Run by `make test-large`, never by `make test`.

#include "native/cipher/FileTestSupport.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint64_t kSize = (uint64_t{1} << 32) + 5;
constexpr uint64_t kChunk = 4'000'000;

// 16 bytes of noise across each chunk boundary, the 2 GiB line and the block
// before the 4 GiB line, where the 5 tail bytes begin: a piece written at the
// wrong place shows.
std::vector<uint64_t> MarkOffsets() {
    std::vector<uint64_t> marks;
    for (uint64_t at = kChunk - 8; at + 16 <= kSize - 5; at += kChunk) marks.push_back(at);
    marks.push_back((uint64_t{1} << 31) - 8);
    marks.push_back((uint64_t{1} << 32) - 19);
    return marks;
}

Bytes ReadAt(const fs::path& path, uint64_t offset, size_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    Bytes b(count);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(count));
    EXPECT_TRUE(in.good()) << path << " at " << offset;
    return b;
}

// The first offset where the two files differ, or -1 when they are equal.
int64_t FirstDifference(const fs::path& a, const fs::path& b) {
    std::ifstream ia(a, std::ios::binary), ib(b, std::ios::binary);
    std::vector<char> ba(1 << 22), bb(1 << 22);
    for (int64_t at = 0;; at += static_cast<int64_t>(ba.size())) {
        ia.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        ib.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (ia.gcount() != ib.gcount()) return at + std::min(ia.gcount(), ib.gcount());
        for (std::streamsize i = 0; i < ia.gcount(); ++i)
            if (ba[static_cast<size_t>(i)] != bb[static_cast<size_t>(i)]) return at + i;
        if (ia.gcount() == 0) return -1;
    }
}

TEST_F(FileCipher, Above4GiBEncryptsAndDecryptsLikeAnyOther) {
    if (fs::space(dir).available < 10'000'000'000u)
        GTEST_SKIP() << "needs about 10 GB free in " << dir;

    const fs::path plain = dir / "plain", encrypted = dir / "plain.dvp", back = dir / "back";
    {
        std::ofstream out(plain, std::ios::binary);
        uint64_t seed = 1;
        for (const uint64_t at : MarkOffsets()) {
            const Bytes mark = Noise(16, seed++);
            out.seekp(static_cast<std::streamoff>(at));
            out.write(reinterpret_cast<const char*>(mark.data()), 16);
        }
        out.seekp(static_cast<std::streamoff>(kSize - 5));
        out.write("\x11\x22\x33\x44\x55", 5);
        ASSERT_TRUE(out.good());
    }
    ASSERT_EQ(fs::file_size(plain), kSize);

    ASSERT_EQ(cipher.FileEncrypt(plain, encrypted), 0);
    ASSERT_EQ(fs::file_size(encrypted), kSize - 5 + 16);

    // Each block holding a mark is the encryption of the same place in the plaintext.
    for (const uint64_t at : MarkOffsets()) {
        const uint64_t first = at - at % 16;
        Bytes blocks = ReadAt(plain, first, 32);
        for (int32_t i = 0; i < 32; i += 16) cipher.BlockEncrypt(blocks, blocks, i, i);
        ASSERT_EQ(ReadAt(encrypted, first, 32), blocks) << "at " << first;
    }
    // The last block: the 5 tail bytes, zeros, and the length byte 5.
    Bytes last = {0x11, 0x22, 0x33, 0x44, 0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    cipher.BlockEncrypt(last, last, 0, 0);
    EXPECT_EQ(ReadAt(encrypted, kSize - 5, 16), last);

    ASSERT_EQ(cipher.FileDecrypt(back, encrypted), 0);
    EXPECT_EQ(fs::file_size(back), kSize);
    EXPECT_EQ(FirstDifference(plain, back), -1);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
