// Format 2 against answers this program did not compute: the known-answer file
// made by the Python reading of the format (tests/tools/make-format2-vectors.sh),
// Argon2id against RFC 9106's own vector, and the header's CRC-32 against the
// check value every CRC-32 has (and against zlib's in Format2Reference_test.cpp).

#include "cipher/Format2.h"
#include "cipher/Format2Crypto.h"
#include "common/TextForms.h"
#include "native/cipher/Format2TestSupport.h"

#include <gcrypt.h>

#include <set>
#include <utility>

namespace {

using format2::Params;
using Outcome = cRijndael::FileOutcome;

struct Vector {
    std::string key;
    std::array<uint8_t, 16> salt{};
    std::array<uint8_t, 16> nonce{};
    Params params;
    bool text = false;
    Bytes plain;
    Bytes sealed;
};

std::vector<Vector> SealVectors() {
    std::vector<Vector> vectors;
    // Kept in a variable: a range-for over a part of a temporary would read freed memory.
    const auto sections = ReadKnownAnswers(Format2VectorFile());
    const auto seal = sections.find("Seal");
    if (seal == sections.end()) return vectors;
    for (const KnownAnswer& v : seal->second) {
        Vector x;
        x.key = AsString(FromHex(v.at("Key")));
        x.salt = Array16(FromHex(v.at("Salt")));
        x.nonce = Array16(FromHex(v.at("Nonce")));
        x.params = {static_cast<uint32_t>(std::stoul(v.at("ChunkSize"))),
                    static_cast<uint32_t>(std::stoul(v.at("MemoryKiB"))),
                    static_cast<uint32_t>(std::stoul(v.at("Passes"))),
                    static_cast<uint32_t>(std::stoul(v.at("Lanes")))};
        x.text = v.at("Text") == "1";
        x.plain = FromHex(v.at("Plaintext"));
        x.sealed = FromHex(v.at("Sealed"));
        vectors.push_back(std::move(x));
    }
    return vectors;
}

const std::vector<Vector>& Vectors() {
    static const std::vector<Vector> vectors = SealVectors();
    return vectors;
}

std::string Describe(const Vector& v) {
    return std::to_string(v.plain.size()) + " bytes, C " + std::to_string(v.params.chunkSize) +
           (v.text ? ", text" : "");
}

}  // namespace

// A cut or emptied data file must fail here rather than check fewer cases.
TEST(Format2KnownAnswers, CoverEveryWayAPlaintextEndsAgainstTheChunks) {
    std::set<std::pair<bool, size_t>> small;
    std::set<bool> written;
    for (const Vector& v : Vectors()) {
        if (v.params == format2::kWrittenParams)
            written.insert(v.text);
        else
            small.insert({v.text, v.plain.size() * 1000 / v.params.chunkSize});
    }
    for (bool text : {false, true}) {
        // 0, 1, 15, 16, C-1, C, C+1 and 2C for C = 64, in thousandths of C.
        for (size_t share : {0, 15, 234, 250, 984, 1000, 1015, 2000})
            EXPECT_TRUE(small.count({text, share})) << "text " << text << ", " << share;
    }
    EXPECT_EQ(written, (std::set<bool>{false, true}));
}

TEST(Format2KnownAnswers, SealingGivesTheReferenceBytesExactly) {
    format2::Engine engine;
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(Describe(v));
        const format2::SealingKey key = format2::SealingKeyWithSalt(v.key, v.salt, v.params);
        MemoryBytes source(v.plain, true);
        BytesSink sink;
        ASSERT_EQ(engine.EncryptWithNonce(key, v.nonce, source, sink, v.text), Outcome::Written);
        EXPECT_EQ(sink.bytes, v.sealed);
    }
}

// A stream (no length known in advance) must cut the chunks the same way, above
// all at a plaintext that is a whole number of chunks.
TEST(Format2KnownAnswers, SealingAStreamGivesTheSameBytes) {
    format2::Engine engine;
    for (const Vector& v : Vectors()) {
        if (v.params == format2::kWrittenParams) continue;
        SCOPED_TRACE(Describe(v));
        const format2::SealingKey key = format2::SealingKeyWithSalt(v.key, v.salt, v.params);
        MemoryBytes source(v.plain, false);
        BytesSink sink;
        ASSERT_EQ(engine.EncryptWithNonce(key, v.nonce, source, sink, v.text), Outcome::Written);
        EXPECT_EQ(sink.bytes, v.sealed);
    }
}

TEST(Format2KnownAnswers, TheReferenceBytesOpenAsTextsAndAsFiles) {
    TempFolder folder{"zelvora-format2-kat-"};
    // One derivation for both readings of a vector: the written settings take
    // most of a second each under Wine.
    format2::DerivationCache cache;
    format2::Engine engine;
    engine.ShareCache(cache);
    for (const Vector& v : Vectors()) {
        SCOPED_TRACE(Describe(v));
        const format2::OpenedText opened = format2::OpenText(v.key, v.sealed, &cache);
        ASSERT_EQ(opened.outcome, Outcome::Written) << OutcomeName(opened.outcome);
        EXPECT_EQ(opened.isText, v.text);
        EXPECT_EQ(AsBytes(opened.plaintext), v.plain);

        WriteBytes(folder / "in", v.sealed);
        ASSERT_EQ(engine.DecryptOutcome(v.key, folder / "out", folder / "in"), Outcome::Written);
        EXPECT_EQ(ReadBytes(folder / "out"), v.plain);

        const format2::Description d =
            format2::Describe(v.sealed.data(), v.sealed.size(), v.sealed.size());
        EXPECT_TRUE(d.isFormat2);
        EXPECT_EQ(d.problem, format2::HeaderProblem::None);
        EXPECT_EQ(d.header.params, v.params);
        EXPECT_EQ(d.header.text, v.text);
        const uint64_t c = v.params.chunkSize;
        EXPECT_EQ(d.chunkCount, v.plain.empty() ? 1 : (v.plain.size() + c - 1) / c);
    }
}

// A text travels as format 1's hexadecimal form of the same bytes.
TEST(Format2KnownAnswers, ATextInItsHexadecimalFormOpens) {
    for (const Vector& v : Vectors()) {
        if (!v.text) continue;
        SCOPED_TRACE(Describe(v));
        const std::u16string shown =
            BytesToHex(v.sealed, static_cast<int32_t>(v.sealed.size()), 16);
        // Two spaces after every 16 bytes: 32 digits, then the gap.
        EXPECT_EQ(shown.substr(0, 34),
                  u"89445650"
                  u"0D0A1A0A"
                  u"5A454C56"
                  u"4F524132"
                  u"  ");
        Bytes back;
        ASSERT_EQ(HexToBytes(shown, back), static_cast<int32_t>(v.sealed.size()));
        back.resize(v.sealed.size());
        const format2::OpenedText opened = format2::OpenText(v.key, back);
        ASSERT_EQ(opened.outcome, Outcome::Written);
        EXPECT_EQ(AsBytes(opened.plaintext), v.plain);
    }
}

// RFC 9106, section 5.3. Its vector has a secret and associated data, which
// format 2 never passes (so DeriveArgon2id has no way to take them): the
// library's Argon2id is asked directly here with both, and DeriveArgon2id is
// checked against the Python Argon2id in Format2Reference_test.cpp.
TEST(Format2Argon2id, LibraryGivesTheRfc9106Vector) {
    format2::crypto::EnsureLibrary();
    const Bytes password(32, 0x01), salt(16, 0x02), secret(8, 0x03), ad(12, 0x04);
    const unsigned long params[4] = {32, 3, 32, 4};  // tag length, passes, KiB, lanes
    gcry_kdf_hd_t handle = nullptr;
    ASSERT_EQ(gcry_kdf_open(&handle, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, params, 4, password.data(),
                            password.size(), salt.data(), salt.size(), secret.data(), secret.size(),
                            ad.data(), ad.size()),
              0);
    ASSERT_EQ(gcry_kdf_compute(handle, nullptr), 0);
    Bytes tag(32);
    ASSERT_EQ(gcry_kdf_final(handle, tag.size(), tag.data()), 0);
    gcry_kdf_close(handle);
    EXPECT_EQ(tag, FromHex("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"));
}

TEST(Format2Crc32, GivesTheCheckValue) {
    const std::string check = "123456789";
    EXPECT_EQ(format2::crypto::Crc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()),
              0xCBF43926u);
}
