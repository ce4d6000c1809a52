// Setting keys: which bytes count, what is refused, and that a refused key
// leaves the one before it in force.

#include "native/cipher/CipherTestSupport.h"

#include <limits>

namespace {

const Bytes kOldKey = Counting(32, 100);
const Bytes kNewKey = Counting(32, 200);

// An instance already holding a 192-bit key, so a refused call has something to spoil.
class KeyedCipher : public ::testing::Test {
protected:
    KeyedCipher() {
        cipher.SetCipherKey(kOldKey, 192);
        before = cRijndaelInspector::Key(cipher);
        beforeFingerprint = Fingerprint(cipher);
    }

    void ExpectOldKeyInForce() {
        EXPECT_EQ(cRijndaelInspector::Key(cipher), before);
        EXPECT_EQ(Fingerprint(cipher), beforeFingerprint);
    }

    cRijndael cipher;
    cRijndaelInspector::KeyState before;
    Bytes beforeFingerprint;
};

class BadKeyBits : public KeyedCipher, public ::testing::WithParamInterface<int32_t> {};

TEST_P(BadKeyBits, ThrowsNumberOneAndKeepsTheOldKey) {
    const int32_t bits = GetParam();

    ZelvoraError e = CatchZelvoraError([&] { cipher.SetCipherKey(kNewKey, bits); });
    EXPECT_EQ(e.Number(), 1);
    EXPECT_EQ(e.Description(), "cRijndael.SetCipherKey - Illegal KeyBits Value");
    ExpectOldKeyInForce();

    // The string form hands the same error on unchanged.
    e = CatchZelvoraError([&] { cipher.SetCipherKeyString(u"another phrase", bits); });
    EXPECT_EQ(e.Number(), 1);
    EXPECT_EQ(e.Description(), "cRijndael.SetCipherKey - Illegal KeyBits Value");
    ExpectOldKeyInForce();

    // KeyBits is judged first: an empty pass does not turn it into an index error.
    e = CatchZelvoraError([&] { cipher.SetCipherKey({}, bits); });
    EXPECT_EQ(e.Number(), 1);
    ExpectOldKeyInForce();
}

INSTANTIATE_TEST_SUITE_P(Values, BadKeyBits,
                         ::testing::Values(0, 64, 127, 129, 160, 255, 257, 512, -128,
                                           std::numeric_limits<int32_t>::min()));

struct ShortPassCase {
    int32_t bits;
    size_t size;
};

std::ostream& operator<<(std::ostream& os, const ShortPassCase& c) {
    return os << c.size << " bytes at " << c.bits << " bits";
}

class ShortPass : public KeyedCipher, public ::testing::WithParamInterface<ShortPassCase> {};

TEST_P(ShortPass, ThrowsSubscriptErrorAndKeepsTheOldKey) {
    // Exactly sized, so that reading past the end shows up under AddressSanitizer.
    const Bytes pass(kNewKey.begin(),
                     kNewKey.begin() + static_cast<std::ptrdiff_t>(GetParam().size));

    const ZelvoraError e = CatchZelvoraError([&] { cipher.SetCipherKey(pass, GetParam().bits); });
    EXPECT_EQ(e.Number(), 9);
    EXPECT_EQ(e.Description(), "Subscript out of range");
    ExpectOldKeyInForce();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortPass,
                         ::testing::Values(ShortPassCase{128, 0}, ShortPassCase{128, 15},
                                           ShortPassCase{192, 16}, ShortPassCase{192, 23},
                                           ShortPassCase{256, 0}, ShortPassCase{256, 24},
                                           ShortPassCase{256, 31}));

TEST(KeyBytes, OnlyTheFirstKeyBitsOver8BytesCount) {
    for (const int32_t bits : {128, 192}) {
        SCOPED_TRACE(bits);
        const size_t used = static_cast<size_t>(bits / 8);

        cRijndael reference;
        reference.SetCipherKey(kOldKey, bits);

        Bytes tailChanged = kOldKey;
        for (size_t i = used; i < tailChanged.size(); ++i) tailChanged[i] ^= 0xFF;
        cRijndael c;
        c.SetCipherKey(tailChanged, bits);
        EXPECT_EQ(cRijndaelInspector::Key(c), cRijndaelInspector::Key(reference));
        EXPECT_EQ(Fingerprint(c), Fingerprint(reference));

        // ...while the last byte in use does count.
        Bytes lastUsedChanged = kOldKey;
        lastUsedChanged[used - 1] ^= 0x01;
        c.SetCipherKey(lastUsedChanged, bits);
        EXPECT_NE(Fingerprint(c), Fingerprint(reference));
    }
}

TEST(KeyChange, ShorterKeyAfterLongerEqualsAFreshInstance) {
    for (const int32_t bits : {128, 192}) {
        SCOPED_TRACE(bits);
        cRijndael reused;
        reused.SetCipherKey(kOldKey, 256);
        Fingerprint(reused);
        reused.SetCipherKey(kNewKey, bits);

        cRijndael fresh;
        fresh.SetCipherKey(kNewKey, bits);

        // All 60 words, also the ones a shorter key never reads: nothing of the
        // 256-bit key may stay behind.
        EXPECT_EQ(cRijndaelInspector::Key(reused), cRijndaelInspector::Key(fresh));
        EXPECT_EQ(Fingerprint(reused), Fingerprint(fresh));

        const Bytes data = Counting(100, 3);
        Bytes a, b;
        reused.ArrayEncrypt(data, a, 1);
        fresh.ArrayEncrypt(data, b, 1);
        EXPECT_EQ(a, b);
        Bytes back;
        EXPECT_EQ(reused.ArrayDecrypt(back, b, 1), 0);
        EXPECT_EQ(back, data);
    }
}

// SetCipherKeyString must key exactly like SetCipherKey with the phrase's ANSI
// bytes cut or zero-filled to 32.
struct PhraseCase {
    const char* name;
    std::u16string phrase;
    Bytes pass;
};

std::ostream& operator<<(std::ostream& os, const PhraseCase& c) { return os << c.name; }

class KeyString : public ::testing::TestWithParam<PhraseCase> {};

TEST_P(KeyString, KeysLikeItsAnsiBytesIn32) {
    for (const int32_t bits : {128, 256}) {
        SCOPED_TRACE(bits);
        cRijndael fromString, fromBytes;
        EXPECT_EQ(fromString.SetCipherKeyString(GetParam().phrase, bits), 0);
        fromBytes.SetCipherKey(GetParam().pass, bits);
        EXPECT_EQ(cRijndaelInspector::Key(fromString), cRijndaelInspector::Key(fromBytes));
    }
}

Bytes ZeroFilled(Bytes b) {
    b.resize(32, 0);
    return b;
}

const std::u16string kLongPhrase = u"The quick brown fox jumps over the lazy dog";

INSTANTIATE_TEST_SUITE_P(
    Phrases, KeyString,
    ::testing::Values(
        PhraseCase{"Empty", u"", Bytes(32, 0)},
        PhraseCase{"ShortAscii", u"Zelvora", ZeroFilled({'Z', 'e', 'l', 'v', 'o', 'r', 'a'})},
        PhraseCase{"LongAsciiIsCutTo32", kLongPhrase,
                   Bytes(kLongPhrase.begin(), kLongPhrase.begin() + 32)},
        // Two bytes per character in code page 936, not two per UTF-16 unit or one per character.
        PhraseCase{"ChineseInCodePage936", u"中文密钥",
                   ZeroFilled({0xD6, 0xD0, 0xCE, 0xC4, 0xC3, 0xDC, 0xD4, 0xBF})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
