#pragma once
// The text commands' conversions taken a chunk at a time, so that a text of
// any size goes through in a few chunks of memory. Each reader keeps what its
// chunk ends with but cannot yet convert (part of a UTF-8 character, one hex
// digit of a pair, a GBK lead byte) and puts it in front of the next chunk;
// what comes out of all the chunks together is exactly what the whole-buffer
// function (Utf8ToText, HexToBytes, AnsiToText with TextBeforeFirstNul) gives
// for the whole input, wherever the chunks are cut.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/LostCharacters.h"

// UTF-8 to text, strictly (Utf8ToText's rule).
class Utf8Chunks {
public:
    // The text of bytes, with kept bytes in front and a character cut at the
    // end kept back; nothing when they are not UTF-8. bytes is used up.
    std::optional<std::u16string> Next(std::string& bytes);
    // The same into text, whose room is kept from chunk to chunk; false when
    // they are not UTF-8.
    bool Next(std::string& bytes, std::u16string& text);
    // Whether bytes, with nothing kept in front, are all ASCII: then they are
    // their own text, a code unit per byte, and need no converting (a
    // hexadecimal text always is).
    bool AllAscii(const std::string& bytes) const;
    // Only the cutting of Next: kept bytes put in front and a character cut at
    // the end kept back, so that bytes are whole characters or no UTF-8.
    void Join(std::string& bytes);
    // At the input's end: the text of the kept bytes, nothing when they are no
    // whole character.
    std::optional<std::u16string> End();

private:
    std::string kept_;
};

// Hexadecimal digit pairs to bytes, by HexToBytes's rule: anything but a digit
// is skipped, also between the two digits of a pair, and a lone last digit of
// the whole input is dropped (so there is no End).
class HexChunks {
public:
    // Appends to bytes those of text's pairs; an odd digit waits for its partner.
    void Next(const std::u16string& text, std::vector<uint8_t>& bytes);
    // The same for a text all ASCII, its units as bytes (Utf8Chunks::AllAscii).
    void Next(std::string_view ascii, std::vector<uint8_t>& bytes);

private:
    template <typename Unit>
    void Read(const Unit* units, size_t size, std::vector<uint8_t>& bytes);

    int high_ = -1;  // the value of a digit still waiting for its partner
};

// Code page 936 bytes to text up to the first NUL, as the data box keeps a
// decrypted text, written as UTF-8; after that NUL nothing more comes out.
class AnsiChunks {
public:
    // Adds to utf8 the text of bytes (kept byte in front), a lead byte at the
    // end kept back for its trail byte. bytes is used up.
    void Next(std::vector<uint8_t>& bytes, std::string& utf8);
    // At the input's end: the text of a kept lead byte standing alone.
    void End(std::string& utf8);
    // The NUL has come: the rest of the input need not be converted.
    bool Ended() const { return ended_; }

private:
    // bytes' text by the table below; false, with nothing added, where the
    // table cannot say it and the whole conversion must.
    bool ByTable(const std::vector<uint8_t>& bytes, std::string& utf8);
    void UpToNul(const std::u16string& text, std::string& utf8);

    std::vector<uint8_t> kept_;
    bool ended_ = false;
    // The UTF-8 of each pair's character (lead byte high), then of each byte's
    // own, as AnsiToText answered for it when first met; 0 until then.
    std::vector<uint32_t> utf8Of_;
    bool asciiAsIs_ = false;  // each byte 01..7F is read as that character
};

// Text to code page bytes exactly as TextToAnsi gives them, added to a buffer
// the caller keeps from chunk to chunk. Code units convert one by one
// (AnsiText.h), so each unit's bytes are asked of TextToAnsi once, when first
// met, and looked up after that; a chunk with a unit that gives no one or two
// bytes of its own (a surrogate) is converted whole.
class AnsiOfChunks {
public:
    void Append(const std::u16string& text, std::vector<uint8_t>& bytes);
    // The same straight from UTF-8 of whole characters (Utf8Chunks::Join),
    // with how many characters there were and whether the code page loses
    // any of them (as LostInChunks judges). False, with nothing added, for
    // anything but characters of one to three bytes in their shortest form:
    // Utf8ToText then judges the bytes, and Append converts them.
    bool AppendUtf8(const std::string& utf8, std::vector<uint8_t>& bytes, size_t& characters,
                    bool& anyLost);

private:
    uint32_t Ask(char16_t unit);

    // A unit's one byte (below 0x100) or two (lead byte high), a bit above for
    // a unit the code page loses; kUnknown until met.
    std::vector<uint32_t> codes_;
    bool asciiAsIs_ = false;  // each unit below 0x80 is written as that byte and kept
};

// The characters code page 936 cannot hold, added up over a text read in
// chunks cut between characters (never inside a surrogate pair): the count,
// first character and position FindLostCharacters gives for the whole text.
class LostInChunks {
public:
    void Next(const std::u16string& text);
    // A piece of so many characters known to lose none.
    void NoneLost(size_t characters) { characters_ += characters; }
    // count 0: nothing lost so far.
    const LostCharacters& Lost() const { return lost_; }

private:
    // Per code unit whether it survives the code page, asked of the conversion
    // when first met: units convert one by one, so a text loses nothing
    // exactly when none of its units is lost, and most texts use few units.
    std::vector<int8_t> unitFate_;
    LostCharacters lost_;
    size_t characters_ = 0;
};
