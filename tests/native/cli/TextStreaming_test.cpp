// encrypt-text and decrypt-text taken a chunk at a time must give what the
// whole-buffer conversions give for the whole input, wherever the chunks are
// cut: inside a UTF-8 character, a surrogate pair, a GBK pair, a hex pair,
// before or after the NUL that ends a decrypted text. Chunks are made small
// here so that every kind of cut is cheap to reach.

#include "cipher/cRijndael.h"
#include "cli/CliOptions.h"
#include "cli/CliTextCommand.h"
#include "cli/LossRefusal.h"
#include "cli/TextChunks.h"
#include "common/AnsiText.h"
#include "common/TextForms.h"
#include "common/Utf8.h"
#include "native/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Every size from 1 to past the longest input, so each cut point is met.
std::vector<size_t> ChunkSizes(size_t inputSize) {
    std::vector<size_t> sizes;
    for (size_t size = 1; size <= inputSize + 1; ++size) sizes.push_back(size);
    return sizes;
}

std::optional<std::u16string> Utf8InChunks(const std::string& input, size_t size) {
    Utf8Chunks reader;
    std::u16string text;
    for (size_t at = 0; at < input.size(); at += size) {
        std::string chunk = input.substr(at, size);
        const std::optional<std::u16string> piece = reader.Next(chunk);
        if (!piece) return std::nullopt;
        text += *piece;
    }
    const std::optional<std::u16string> rest = reader.End();
    if (!rest) return std::nullopt;
    return text + *rest;
}

TEST(TextChunks, Utf8AsWhole) {
    const std::string inputs[] = {
        "",
        "plain ASCII",
        "\xE4\xB8\xAD\xE6\x96\x87 mixed \xC2\xA5 text",  // 中文, ¥: three and two bytes
        "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",              // two emoji: surrogate pairs
        "ab\xE4\xB8",                                    // cut off at the very end
        "ab\x80 cd",                                     // a continuation byte alone
        "\xE4\xB8\xAD\xAD",                              // one continuation too many
        "\xC0\xAF",                                      // overlong
        "\xED\xA0\x80",                                  // a surrogate half
        "\xF4\x90\x80\x80",                              // past U+10FFFF
        "\xE4"
        "A\xB8\xAD",  // a lead byte cut short
        "\xFF\xFE",
        std::string("nul\0inside", 10),
    };
    for (const std::string& input : inputs) {
        const std::optional<std::u16string> whole = Utf8ToText(input);
        for (const size_t size : ChunkSizes(input.size())) {
            SCOPED_TRACE(testing::Message() << '"' << input << "\" in chunks of " << size);
            EXPECT_EQ(Utf8InChunks(input, size), whole);
        }
    }
}

TEST(TextChunks, HexAsWhole) {
    const std::u16string inputs[] = {
        u"",
        u"0A1b",
        u"0A1B2C3D  4E5F6071\r\n8293",
        u"A B\nC\tD",            // pairs cut by anything but a digit
        u"ABC",                  // a lone last digit is dropped
        u"A  ",                  // also with more after it
        u"xyz, qrs!",            // no digit at all
        u"\u0131\u0132Z\u4E2D",  // judged by the low byte: U+0131 is '1', U+4E2D is '-'
        u"1\U0001F600"
        u"2",  // a surrogate pair between the digits of a pair
    };
    for (const std::u16string& input : inputs) {
        Bytes whole;
        HexToBytes(input, whole);
        for (const size_t size : ChunkSizes(input.size())) {
            SCOPED_TRACE(testing::Message() << TextToUtf8(input) << " in chunks of " << size);
            HexChunks reader;
            Bytes bytes;
            for (size_t at = 0; at < input.size(); at += size)
                reader.Next(input.substr(at, size), bytes);
            EXPECT_EQ(bytes, whole);
        }
    }
}

TEST(TextChunks, AnsiUpToFirstNulAsWhole) {
    const Bytes inputs[] = {
        {},
        {'a', 'b', 'c'},
        {0xD6, 0xD0, 0xCE, 0xC4},              // 中文: two pairs
        {0x81, 0x81, 0x81, 0x81, 0x81},        // lead bytes that are trail bytes too
        {'a', 0x81},                           // a lead byte at the end stands alone
        {0x81, 0x00, 'x'},                     // a lead byte before NUL stands alone
        {'t', 'e', 'x', 't', 0x00, 0xD6},      // the text ends at the NUL
        {0xD6, 0xD0, 0x00, 0x00, 0x00, 0x00},  // the zero padding
        {0x80, 0xFF, 0xD6, 0x7F, 0xFE, 0x40},  // single bytes and odd pairs
        {0xD6, 0x00, 0xD0},
        {'a', 0x81, 0x30, 0xD6, 0x20, 'b'},  // lead bytes before bytes no pair takes
        // Eight ASCII bytes and a pair after them; a NUL among eight ASCII bytes.
        {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xD6, 0xD0,
         'i', 'j', 'k', 'l', 'm', 'n', 'o', 0,   'p',  'q'},
        {0xA1, 0xE3, 0x80, 0xD6, 0xD0, 'z'},  // °, the euro sign, 中: two and three UTF-8 bytes
    };
    for (const Bytes& input : inputs) {
        const std::string whole = TextToUtf8(TextBeforeFirstNul(AnsiToText(input)));
        for (const size_t size : ChunkSizes(input.size())) {
            SCOPED_TRACE(testing::Message()
                         << "input of " << input.size() << " bytes, chunks of " << size);
            AnsiChunks reader;
            std::string text;
            for (size_t at = 0; at < input.size(); at += size) {
                Bytes chunk(
                    input.begin() + static_cast<std::ptrdiff_t>(at),
                    input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + size)));
                reader.Next(chunk, text);
            }
            reader.End(text);
            EXPECT_EQ(text, whole);
        }
    }
}

// ---- The commands against their whole-buffer form ----

const std::u16string kKey = u"correct horse";

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

std::string Said(const std::string& line) { return "zelvora-cli: " + line + "\n"; }

// The text commands as they were when they read standard input whole: the
// reference that every chunking must meet.
Outcome Whole(const std::string& command, const std::string& input, bool lossy) {
    cRijndael cipher = Keyed(kKey, 128);
    std::string engineSaid;
    cipher.SetNotifier([&](const std::string& message) { engineSaid += Said(message); });
    const auto refused = [](const std::string& why) { return Outcome{3, "", Said(why)}; };
    const std::optional<std::u16string> text = Utf8ToText(input);
    if (!text) return refused("standard input is not UTF-8 text");
    if (command == "encrypt-text") {
        if (text->empty()) return refused("no data to encrypt on standard input");
        if (!lossy) {
            if (const auto refusal = LossRefusal(*text, LossyInput::Text)) return refused(*refusal);
        }
        Bytes ciphertext;
        cipher.ArrayEncrypt(TextToAnsi(*text), ciphertext, 0);
        return {
            0,
            TextToUtf8(BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()), 16)) + "\n",
            ""};
    }
    if (text->empty()) return refused("no data to decrypt on standard input");
    Bytes ciphertext;
    if (HexToBytes(*text, ciphertext) == 0) return refused("Text not Hex data");
    Bytes plaintext;
    if (cipher.ArrayDecrypt(plaintext, ciphertext, 0) != 0) return {3, "", engineSaid};
    return {0, TextToUtf8(TextBeforeFirstNul(AnsiToText(plaintext))), ""};
}

Outcome Chunked(const std::string& command, const std::string& input, bool lossy,
                size_t chunkBytes) {
    cRijndael cipher = Keyed(kKey, 128);
    CliOptions o;
    o.command = command;
    o.lossy = lossy;
    std::istringstream in(input);
    std::ostringstream out, err;
    CliContext context{in, out, err};
    const int code = TextCommand(o, cipher, context, chunkBytes);
    return {code, out.str(), err.str()};
}

std::string HexOf(const Bytes& plaintext) {
    cRijndael cipher = Keyed(kKey, 128);
    Bytes ciphertext;
    cipher.ArrayEncrypt(plaintext, ciphertext, 0);
    return TextToUtf8(BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()), 16));
}

struct Case {
    Case(const char* name, std::string command, std::string input, bool lossy = false,
         std::string agreeing = {})
        : name(name),
          command(std::move(command)),
          input(std::move(input)),
          lossy(lossy),
          agreeing(std::move(agreeing)) {}

    const char* name;
    std::string command;
    std::string input;
    bool lossy;
    // For an input refused only at some distance from its start: an input that
    // works and agrees with it up to there. What went out before the refusal
    // must be the start of what that one gives.
    std::string agreeing;
};

// Same code, output and messages as the whole-buffer form, with one
// difference allowed: a refusal found after output had gone says so, and
// that output is the start of what the agreeing input gives.
void ExpectAsWhole(const Case& c, size_t chunkBytes) {
    SCOPED_TRACE(testing::Message() << c.name << ", chunks of " << chunkBytes);
    const Outcome whole = Whole(c.command, c.input, c.lossy);
    const Outcome chunked = Chunked(c.command, c.input, c.lossy, chunkBytes);
    EXPECT_EQ(chunked.code, whole.code) << chunked.err;
    if (whole.code == 0 || chunked.out.empty()) {
        EXPECT_TRUE(chunked.out == whole.out) << chunked.out << "\n" << whole.out;
        EXPECT_EQ(chunked.err, whole.err);
        return;
    }
    // Held back one chunk: an input that fits in one chunk is refused with nothing written.
    EXPECT_GT(c.input.size(), chunkBytes);
    EXPECT_EQ(
        chunked.err,
        whole.err + Said("the output stopped there, but the " + std::to_string(chunked.out.size()) +
                         " bytes before it had already gone to standard output"));
    ASSERT_FALSE(c.agreeing.empty()) << "no agreeing input for a refusal after output";
    const Outcome complete = Whole(c.command, c.agreeing, c.lossy);
    ASSERT_EQ(complete.code, 0) << complete.err;
    EXPECT_TRUE(complete.out.compare(0, chunked.out.size(), chunked.out) == 0);
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

const std::string kZhong = "\xE4\xB8\xAD";      // 中: three bytes of UTF-8, two of GBK
const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600: a surrogate pair, lost to GBK
const std::string kYen = "\xC2\xA5";            // ¥: becomes its look-alike ￥
const std::string kDegree = "\xC2\xB0";         // °: two bytes of UTF-8 that GBK has

std::vector<Case> EncryptCases() {
    const std::string mixed = Repeat("ab" + kZhong + "c", 30);  // GBK pairs at every offset
    const std::string runs = Repeat("abcdefgh" + kDegree + "12345678" + kZhong, 9);
    return {
        {"empty", "encrypt-text", ""},
        {"1 byte", "encrypt-text", "a"},
        {"15 bytes", "encrypt-text", std::string(15, 'a')},
        {"16 bytes", "encrypt-text", std::string(16, 'b')},
        {"17 bytes", "encrypt-text", std::string(17, 'c')},
        {"GBK pairs across blocks and chunks", "encrypt-text", mixed},
        {"a pair across the first block's end", "encrypt-text", std::string(15, 'a') + kZhong},
        {"surrogate pairs, lossy", "encrypt-text", Repeat("x" + kEmoji, 9), true},
        {"NUL inside", "encrypt-text", std::string("before\0after, and more text", 27)},
        {"lost characters early", "encrypt-text", kEmoji + mixed + kYen, false, ""},
        {"lost characters late", "encrypt-text", mixed + kEmoji + "z" + kYen + mixed, false,
         mixed + "?z" + kZhong + mixed},
        // Runs of eight ASCII bytes before characters of two and three bytes,
        // one of them written as a look-alike.
        {"ASCII runs, lossy", "encrypt-text",
         Repeat("abcdefgh" + kDegree + "12345678" + kZhong + "ABCDEFGH" + kYen, 9), true},
        {"ASCII runs, then a lost character", "encrypt-text", runs + kYen + "z", false,
         runs + "\xEF\xBF\xA5z"},
        {"not UTF-8 at once", "encrypt-text", "\xFF" + mixed},
        {"not UTF-8 late", "encrypt-text", mixed + "\x80" + mixed, false, mixed + "?" + mixed},
        {"cut inside the last character", "encrypt-text", mixed + kZhong.substr(0, 2), false,
         mixed},
    };
}

std::vector<Case> DecryptCases() {
    const Bytes gbk = {'a', 0xD6, 0xD0, 0xCE, 0xC4, 'b', 0xD6, 0xD0, 0xCE, 0xC4,
                       'c', 0xD6, 0xD0, 0xCE, 0xC4, 'd', 0xD6, 0xD0, 0xCE, 0xC4};
    Bytes pairsAtBlockEnds;
    for (int i = 0; i < 4; ++i) {
        pairsAtBlockEnds.insert(pairsAtBlockEnds.end(), 15, 'x');
        pairsAtBlockEnds.insert(pairsAtBlockEnds.end(), {0xD6, 0xD0});
    }
    Bytes nulLater(80, 'n');
    nulLater[70] = 0;
    const std::string text = HexOf(gbk);
    const std::string spread = [&] {
        // Line breaks and spaces inside pairs, as a mail program might leave them.
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
            out += text[i] + std::string(i % 5 == 0 ? "\n" : " ");
        return out;
    }();
    return {
        {"empty", "decrypt-text", ""},
        {"no digit", "decrypt-text", "xyz, qrs!"},
        {"1 byte", "decrypt-text", "AB"},
        {"GBK pairs", "decrypt-text", text},
        {"pairs at the blocks' ends", "decrypt-text", HexOf(pairsAtBlockEnds)},
        {"lead byte before NUL, and at the end", "decrypt-text",
         HexOf({'a', 0x81, 0x00, 'b', 0x00, 'c', 0x81})},
        {"lead byte as the very last byte", "decrypt-text", HexOf(Bytes(16, 0x81))},
        {"NUL in a later chunk", "decrypt-text", HexOf(nulLater)},
        {"digits spread", "decrypt-text", spread},
        {"lower-case digits", "decrypt-text",
         [&] {
             std::string lower = text;
             for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<uint8_t>(c)));
             return lower;
         }()},
        {"a group cut before its last digit", "decrypt-text",
         text.substr(0, 31) + "\n" + text.substr(31)},
        {"ASCII runs and NUL", "decrypt-text",
         HexOf({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xD6, 0xD0, 'i', 'j', 'k',
                'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't',  'u',  0,   'v'})},
        {"a lone last digit", "decrypt-text", text + " F"},
        {"digits by their low byte", "decrypt-text", TextToUtf8(u"\u0131\u0132") + text.substr(2)},
        {"length not whole blocks", "decrypt-text", text + "  0102", false, text},
        {"not UTF-8 late", "decrypt-text", text + "\xC0\xAF", false, text},
    };
}

TEST(TextStreaming, EncryptAsWhole) {
    for (const Case& c : EncryptCases()) {
        for (const size_t chunk : {1, 2, 3, 5, 16, 17, 64, 1024}) ExpectAsWhole(c, chunk);
    }
}

TEST(TextStreaming, DecryptAsWhole) {
    for (const Case& c : DecryptCases()) {
        for (const size_t chunk : {1, 2, 3, 5, 16, 17, 33, 64, 1024}) ExpectAsWhole(c, chunk);
    }
}

// Inputs one short of a chunk, a chunk, and one over, in both directions.
TEST(TextStreaming, LengthsAroundTheChunk) {
    const std::string source = Repeat("text " + kZhong + " ", 60);
    const std::string hex = Whole("encrypt-text", source, false).out;
    for (const size_t chunk : {16, 32, 33, 100}) {
        for (const size_t length : {chunk - 1, chunk, chunk + 1}) {
            ExpectAsWhole({"plain text", "encrypt-text", source.substr(0, length), false, source},
                          chunk);
            ExpectAsWhole({"hexadecimal", "decrypt-text", hex.substr(0, length), false, hex},
                          chunk);
        }
    }
}

}  // namespace
