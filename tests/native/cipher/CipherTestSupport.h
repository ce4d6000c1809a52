#pragma once
// Helpers shared by the cipher tests: a look at the instance's private key state,
// hexadecimal vectors, and a notifier that records instead of writing to stderr.

#include "cipher/CipherTestHooks.h"
#include "cipher/cRijndael.h"
#include "common/ZelvoraError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Declared a friend in cRijndael.h; reads, never writes.
class cRijndaelInspector {
public:
    struct KeyState {
        int32_t Rounds;
        std::vector<uint32_t> EncKey;
        std::vector<uint32_t> DecKey;
        bool operator==(const KeyState&) const = default;
    };

    static KeyState Key(const cRijndael& c) {
        return {c.Rounds,
                {std::begin(c.EncKey), std::end(c.EncKey)},
                {std::begin(c.DecKey), std::end(c.DecKey)}};
    }

    static uint32_t SBoxWord(const cRijndael& c, int x) { return c.SBoxWords[x]; }
    static uint32_t InvSBoxWord(const cRijndael& c, int x) { return c.InvSBoxWords[x]; }
    static uint32_t RoundConstant(const cRijndael& c, int i) { return c.RoundConstants[i]; }

    static uint32_t EncTable(const cRijndael& c, int table, int x) {
        const uint32_t* tables[] = {c.EncTable0, c.EncTable1, c.EncTable2, c.EncTable3};
        return tables[table][x];
    }
    static uint32_t DecTable(const cRijndael& c, int table, int x) {
        const uint32_t* tables[] = {c.DecTable0, c.DecTable1, c.DecTable2, c.DecTable3};
        return tables[table][x];
    }
};

inline Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Bytes that are never zero, so a test can tell them from the zero padding.
inline Bytes Counting(size_t n, uint8_t start = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(((start + i) % 255) + 1);
    return b;
}

// Encrypts three distinct blocks: two keys giving the same bytes here are the same
// key for every practical purpose of a test.
inline Bytes Fingerprint(cRijndael& c) {
    const Bytes in = Counting(48, 7);
    Bytes out(48);
    for (int32_t i = 0; i < 48; i += 16) c.BlockEncrypt(in, out, i, i);
    return out;
}

// Runs f, which must throw ZelvoraError, and gives back that error.
template <typename F>
ZelvoraError CatchZelvoraError(F&& f) {
    try {
        f();
    } catch (const ZelvoraError& e) {
        return e;
    }
    ADD_FAILURE() << "expected a ZelvoraError";
    return ZelvoraError(0, "");
}

// An instance whose messages are kept for the test to look at.
class NotifiedCipher : public ::testing::Test {
protected:
    NotifiedCipher() {
        cipher.SetNotifier([this](const std::string& m) { messages.push_back(m); });
    }

    cRijndael cipher;
    std::vector<std::string> messages;
};

// Limits cRijndael to paths up to one (Table: tables only) while it lives, and
// lifts the limit again afterwards, so one test's choice never leaks into others.
class AesPathLimit {
public:
    explicit AesPathLimit(cRijndael::AesPath widest) { cipher_test_hooks::SetWidestPath(widest); }
    ~AesPathLimit() { cipher_test_hooks::SetWidestPath(cRijndael::AesPath::Vaes); }
    AesPathLimit(const AesPathLimit&) = delete;
    AesPathLimit& operator=(const AesPathLimit&) = delete;
};

inline const char* PathName(cRijndael::AesPath path) {
    switch (path) {
    case cRijndael::AesPath::Table:
        return "table";
    case cRijndael::AesPath::Aesni:
        return "AES-NI";
    case cRijndael::AesPath::Vaes:
        return "VAES";
    }
    return "?";
}

// The instruction paths this processor (and this build) can take; empty without
// AES instructions, where the table path is all there is to test.
inline std::vector<cRijndael::AesPath> HardwarePaths() {
    std::vector<cRijndael::AesPath> paths;
    for (auto path : {cRijndael::AesPath::Aesni, cRijndael::AesPath::Vaes}) {
        AesPathLimit limit(path);
        if (cRijndael::ActivePath() == path) paths.push_back(path);
    }
    return paths;
}
