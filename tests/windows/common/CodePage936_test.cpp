// The code page 936 table that the builds without Windows convert with, held
// against the conversion the program makes on Windows (TextToAnsi and AnsiToText
// of AnsiText_win32.cpp: CP_ACP, no flags): every code unit, every pair of bytes,
// every single byte, and random texts and byte strings that mix what the code
// page holds with what it does not, so that the way the table strings units and
// bytes together is checked as well as the table.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/AnsiText.h"
#include "common/CodePage936.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& bytes) {
    std::string out;
    char cell[4];
    for (uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", b);
        out += cell;
    }
    return out;
}

std::string Hex(const std::u16string& text) {
    std::string out;
    char cell[6];
    for (char16_t u : text) {
        std::snprintf(cell, sizeof cell, "%04X ", static_cast<unsigned>(u));
        out += cell;
    }
    return out;
}

// Collects the differences and reports the first few of them, with their count,
// rather than one failure per input.
class Differences {
public:
    template <typename In, typename Out>
    void Check(const In& input, const Out& table, const Out& windows) {
        if (table == windows) return;
        if (++count_ <= 10) {
            ADD_FAILURE() << "input " << Hex(input) << ": table " << Hex(table) << "/ Windows "
                          << Hex(windows);
        }
    }
    size_t Count() const { return count_; }

private:
    size_t count_ = 0;
};

class CodePage936Table : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GetACP(), 936u) << "run with LANG=zh_CN.UTF-8"; }
};

TEST_F(CodePage936Table, EveryCodeUnitGivesTheSameBytes) {
    Differences differences;
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const std::u16string text(1, static_cast<char16_t>(unit));
        differences.Check(text, CodePage936::TextToBytes(text), TextToAnsi(text));
    }
    EXPECT_EQ(differences.Count(), 0u);
}

TEST_F(CodePage936Table, EverySingleByteGivesTheSameText) {
    Differences differences;
    for (uint32_t byte = 0; byte <= 0xFF; ++byte) {
        const Bytes bytes{static_cast<uint8_t>(byte)};
        differences.Check(bytes, CodePage936::BytesToText(bytes), AnsiToText(bytes));
    }
    EXPECT_EQ(differences.Count(), 0u);
}

// Every first byte, not only the lead bytes 81..FE: a byte that is no lead must
// leave the next one alone.
TEST_F(CodePage936Table, EveryPairOfBytesGivesTheSameText) {
    Differences differences;
    for (uint32_t first = 0; first <= 0xFF; ++first) {
        for (uint32_t second = 0; second <= 0xFF; ++second) {
            const Bytes bytes{static_cast<uint8_t>(first), static_cast<uint8_t>(second)};
            differences.Check(bytes, CodePage936::BytesToText(bytes), AnsiToText(bytes));
        }
    }
    EXPECT_EQ(differences.Count(), 0u);
}

// Texts of up to 40 units drawn mostly from the places where code pages part:
// surrogates alone and in pairs, best-fit characters, private use, the euro, NUL,
// next to plain ASCII and GBK characters, and now and then any unit at all.
TEST_F(CodePage936Table, RandomMixedTextsGiveTheSameBytes) {
    const char16_t awkward[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0x00A5, 0x00B2,
                                0x00F1, 0x30FB, 0xE4C5, 0xE000, 0xF8F5, 0xE7C7, 0x20AC, 0x0080,
                                0x0000, 0xFFFF, 0xFEFF, 0xD55C, 0x3000, 0xF900};
    std::mt19937 random(936);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<size_t> pickAwkward(0, std::size(awkward) - 1);
    std::uniform_int_distribution<uint32_t> anyUnit(0, 0xFFFF);
    std::uniform_int_distribution<uint32_t> ascii(0, 0x7F);
    std::uniform_int_distribution<uint32_t> cjk(0x4E00, 0x9FA5);
    std::uniform_int_distribution<size_t> length(0, 40);

    Differences differences;
    for (int round = 0; round < 100000; ++round) {
        std::u16string text;
        for (size_t n = length(random); n > 0; --n) {
            const int k = kind(random);
            if (k < 4) {
                text.push_back(awkward[pickAwkward(random)]);
            } else if (k < 6) {
                text.push_back(static_cast<char16_t>(ascii(random)));
            } else if (k < 8) {
                text.push_back(static_cast<char16_t>(cjk(random)));
            } else {
                text.push_back(static_cast<char16_t>(anyUnit(random)));
            }
        }
        differences.Check(text, CodePage936::TextToBytes(text), TextToAnsi(text));
    }
    EXPECT_EQ(differences.Count(), 0u);
}

// Byte strings of up to 40 bytes, heavy in lead bytes, so that leads meet
// leads, zero bytes, bytes that are no second byte (20, 7F, FF), 80, and the end.
TEST_F(CodePage936Table, RandomByteStringsGiveTheSameText) {
    const uint8_t awkward[] = {0x00, 0x20, 0x3F, 0x40, 0x7E, 0x7F, 0x80, 0xA1, 0xFE, 0xFF, 0x0A};
    std::mt19937 random(54936);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<size_t> pickAwkward(0, std::size(awkward) - 1);
    std::uniform_int_distribution<uint32_t> lead(0x81, 0xFE);
    std::uniform_int_distribution<uint32_t> anyByte(0, 0xFF);
    std::uniform_int_distribution<size_t> length(0, 40);

    Differences differences;
    for (int round = 0; round < 100000; ++round) {
        Bytes bytes;
        for (size_t n = length(random); n > 0; --n) {
            const int k = kind(random);
            if (k < 4) {
                bytes.push_back(static_cast<uint8_t>(lead(random)));
            } else if (k < 7) {
                bytes.push_back(awkward[pickAwkward(random)]);
            } else {
                bytes.push_back(static_cast<uint8_t>(anyByte(random)));
            }
        }
        differences.Check(bytes, CodePage936::BytesToText(bytes), AnsiToText(bytes));
    }
    EXPECT_EQ(differences.Count(), 0u);
}

}  // namespace
