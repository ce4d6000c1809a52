// Known answers from FIPS-197, read from tests/data/aes_fips197.vec: the vectors
// are data, and this one runner checks every vector of every section.

#include "native/cipher/CipherTestSupport.h"

#include <fstream>
#include <map>
#include <set>

namespace {

using Vector = std::map<std::string, std::string>;

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Sections in [brackets]; "Name = value" lines; a blank line ends a vector.
std::map<std::string, std::vector<Vector>> ReadVectors(const std::string& path) {
    std::map<std::string, std::vector<Vector>> sections;
    std::ifstream file(path);
    EXPECT_TRUE(file.is_open()) << "cannot open " << path;

    std::string section;
    Vector current;
    auto finish = [&] {
        if (!current.empty()) sections[section].push_back(current);
        current.clear();
    };

    std::string line;
    while (std::getline(file, line)) {
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            finish();
        } else if (line.front() == '[') {
            finish();
            section = line.substr(1, line.find(']') - 1);
        } else {
            const auto eq = line.find('=');
            EXPECT_NE(eq, std::string::npos) << "bad line: " << line;
            if (eq != std::string::npos)
                current[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
        }
    }
    finish();
    return sections;
}

const std::map<std::string, std::vector<Vector>>& Fips197() {
    static const auto vectors =
        ReadVectors(std::string(ZELVORA_TEST_DATA_DIR) + "/aes_fips197.vec");
    return vectors;
}

const std::vector<Vector>& Section(const std::string& name) {
    static const std::vector<Vector> none;
    const auto it = Fips197().find(name);
    return it == Fips197().end() ? none : it->second;
}

int32_t KeyBitsOf(const Bytes& key) { return static_cast<int32_t>(key.size() * 8); }

// A damaged or cut data file must fail, not pass with fewer vectors.
void ExpectAllKeySizes(const std::vector<Vector>& vectors) {
    std::set<int32_t> sizes;
    for (const Vector& v : vectors) sizes.insert(KeyBitsOf(FromHex(v.at("Key"))));
    EXPECT_EQ(sizes, (std::set<int32_t>{128, 192, 256}));
}

}  // namespace

TEST(Fips197, BlockEncryptAndDecryptGiveAppendixC) {
    const auto& vectors = Section("Block");
    ExpectAllKeySizes(vectors);

    for (const Vector& v : vectors) {
        SCOPED_TRACE("Key = " + v.at("Key"));
        const Bytes key = FromHex(v.at("Key"));
        const Bytes plain = FromHex(v.at("Plaintext"));
        const Bytes cipherText = FromHex(v.at("Ciphertext"));

        cRijndael c;
        ASSERT_EQ(c.SetCipherKey(key, KeyBitsOf(key)), 0);

        Bytes out(16);
        c.BlockEncrypt(plain, out, 0, 0);
        EXPECT_EQ(out, cipherText);

        c.BlockDecrypt(out, cipherText, 0, 0);
        EXPECT_EQ(out, plain);
    }
}

TEST(Fips197, ExpandedKeyIsAppendixA) {
    const auto& vectors = Section("KeyExpansion");
    ExpectAllKeySizes(vectors);

    for (const Vector& v : vectors) {
        SCOPED_TRACE("Key = " + v.at("Key"));
        const Bytes key = FromHex(v.at("Key"));
        const Bytes expanded = FromHex(v.at("Expanded"));

        cRijndael c;
        c.SetCipherKey(key, KeyBitsOf(key));
        const auto state = cRijndaelInspector::Key(c);

        // 4 words per round key, one more round key than rounds.
        ASSERT_EQ(expanded.size(), 16u * (state.Rounds + 1));
        EXPECT_EQ(state.Rounds, static_cast<int32_t>(key.size() / 4 + 6));

        // Appendix A's leftmost byte of a word is the word's least significant byte.
        Bytes words;
        for (size_t i = 0; i < expanded.size() / 4; ++i)
            for (int b = 0; b < 4; ++b)
                words.push_back(static_cast<uint8_t>(state.EncKey[i] >> (8 * b)));
        EXPECT_EQ(words, expanded);

        // Decryption starts with the last round key and ends with the first, untransformed.
        const int32_t last = 4 * state.Rounds;
        for (int w = 0; w < 4; ++w) {
            EXPECT_EQ(state.DecKey[w], state.EncKey[last + w]) << "word " << w;
            EXPECT_EQ(state.DecKey[last + w], state.EncKey[w]) << "word " << w;
        }
    }
}

// Every path through the bulk operations: each vector's plaintext repeated over
// enough blocks that the wide groups and the leftover single blocks both run.
TEST(Fips197, EveryPathGivesAppendixCForWholeBuffers) {
    const auto& vectors = Section("Block");
    ExpectAllKeySizes(vectors);

    std::vector<cRijndael::AesPath> paths = HardwarePaths();
    paths.insert(paths.begin(), cRijndael::AesPath::Table);
    for (cRijndael::AesPath path : paths) {
        AesPathLimit limit(path);
        for (const Vector& v : vectors) {
            SCOPED_TRACE(std::string(PathName(path)) + ", Key = " + v.at("Key"));
            const Bytes key = FromHex(v.at("Key"));
            const Bytes plain = FromHex(v.at("Plaintext"));
            const Bytes cipherText = FromHex(v.at("Ciphertext"));

            constexpr size_t blocks = 16 + 8 + 3;
            Bytes plainRun, cipherRun;
            for (size_t i = 0; i < blocks; ++i) {
                plainRun.insert(plainRun.end(), plain.begin(), plain.end());
                cipherRun.insert(cipherRun.end(), cipherText.begin(), cipherText.end());
            }

            cRijndael c;
            c.SetCipherKey(key, KeyBitsOf(key));
            Bytes out;
            c.ArrayEncrypt(plainRun, out, 0);
            EXPECT_EQ(out, cipherRun);
            EXPECT_EQ(c.ArrayDecrypt(out, cipherRun, 0), 0);
            EXPECT_EQ(out, plainRun);

            Bytes block(16);
            c.BlockEncrypt(plain, block, 0, 0);
            EXPECT_EQ(block, cipherText);
            c.BlockDecrypt(block, cipherText, 0, 0);
            EXPECT_EQ(block, plain);
        }
    }
}
