// Format 2 refuses every change to a file: each header byte, each chunk, the
// order and number of chunks, bytes added or cut. Each refusal must say why
// (a damaged header, damage at which chunk), make no output and leave an
// existing output as it was, by bytes and by identity, with no temporary file
// behind; the same through a stream, which can only say how much went out.

#include "cipher/Format2.h"
#include "cipher/Format2Crypto.h"
#include "native/cipher/Format2TestSupport.h"

#include <cctype>
#include <functional>
#include <utility>

namespace {

using format2::HeaderProblem;
using Outcome = cRijndael::FileOutcome;

const std::string kKey = "tamper 钥匙";
// Three whole chunks of 64 and a last one of 20 bytes (padded to 32, 48 with its tag).
constexpr size_t kPlainSize = 3 * 64 + 20;
constexpr size_t kWhole = 64 + 16;
constexpr size_t kLastAt = 104 + 3 * kWhole;
constexpr size_t kFileSize = kLastAt + 48;

size_t ChunkAt(size_t i) { return 104 + i * kWhole; }

uint32_t Crc32Of(const Bytes& b) { return format2::crypto::Crc32(b.data(), 100); }
void PutLe32(Bytes& b, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
// A header change made by someone who knows to write the CRC again: only the
// key (the MAC) or the bounds can then refuse it.
void FixCrc(Bytes& b) { PutLe32(b, 100, Crc32Of(b)); }

// What a reader that knows no length must see to refuse as a file reader does.
bool SizeCanBeAFile(size_t size) { return size >= 136 && size % 16 == 8; }

struct Change {
    const char* name;
    std::function<void(Bytes&)> apply;
    Outcome outcome;
    HeaderProblem header = HeaderProblem::None;
    uint64_t chunk = 0;
};

std::ostream& operator<<(std::ostream& os, const Change& c) { return os << c.name; }

Change Flip(const char* name, size_t at, uint64_t chunk) {
    return {name, [at](Bytes& b) { b[at] ^= 0x04; }, Outcome::Damaged, HeaderProblem::None, chunk};
}
Change CutTo(const char* name, size_t size, Outcome outcome, HeaderProblem header, uint64_t chunk) {
    return {name, [size](Bytes& b) { b.resize(size); }, outcome, header, chunk};
}
Change CutTo(const char* name, size_t size, uint64_t chunk) {
    return CutTo(name, size, Outcome::Damaged, HeaderProblem::None, chunk);
}
Change Appended(const char* name, size_t count, uint64_t chunk) {
    return {name, [count](Bytes& b) { b.insert(b.end(), count, uint8_t{0x5A}); }, Outcome::Damaged,
            HeaderProblem::None, chunk};
}
Change Header(const char* name, std::function<void(Bytes&)> edit, Outcome outcome,
              HeaderProblem header = HeaderProblem::None) {
    return {name,
            [edit = std::move(edit)](Bytes& b) {
                edit(b);
                FixCrc(b);
            },
            outcome, header, 0};
}
Change Param(const char* name, size_t at, uint32_t value, Outcome outcome) {
    return Header(
        name, [at, value](Bytes& b) { PutLe32(b, at, value); }, outcome,
        outcome == Outcome::HeaderRefused ? HeaderProblem::Unknown : HeaderProblem::None);
}
Bytes Slice(const Bytes& b, size_t at, size_t count) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at),
                 b.begin() + static_cast<std::ptrdiff_t>(at + count));
}
void Remove(Bytes& b, size_t at, size_t count) {
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
            b.begin() + static_cast<std::ptrdiff_t>(at + count));
}
void SwapChunks(Bytes& b, size_t i, size_t j) {
    std::swap_ranges(b.begin() + static_cast<std::ptrdiff_t>(ChunkAt(i)),
                     b.begin() + static_cast<std::ptrdiff_t>(ChunkAt(i) + kWhole),
                     b.begin() + static_cast<std::ptrdiff_t>(ChunkAt(j)));
}

const Change kChanges[] = {
    // The chunks: a bit of the data or of the tag, in each.
    Flip("bit in chunk 0", ChunkAt(0) + 5, 0),
    Flip("bit in chunk 1", ChunkAt(1) + 63, 1),
    Flip("bit in chunk 2", ChunkAt(2) + 30, 2),
    Flip("bit in the last chunk's data", kLastAt + 3, 3),
    Flip("bit in the last chunk's padding", kLastAt + 25, 3),
    Flip("bit in chunk 0's tag", ChunkAt(0) + 64, 0),
    Flip("bit in chunk 2's tag", ChunkAt(2) + 79, 2),
    Flip("bit in the last chunk's tag", kFileSize - 1, 3),
    // Order and number.
    {"chunks 0 and 1 swapped", [](Bytes& b) { SwapChunks(b, 0, 1); }, Outcome::Damaged,
     HeaderProblem::None, 0},
    {"chunks 1 and 2 swapped", [](Bytes& b) { SwapChunks(b, 1, 2); }, Outcome::Damaged,
     HeaderProblem::None, 1},
    {"chunk 0 removed", [](Bytes& b) { Remove(b, ChunkAt(0), kWhole); }, Outcome::Damaged,
     HeaderProblem::None, 0},
    {"chunk 1 removed", [](Bytes& b) { Remove(b, ChunkAt(1), kWhole); }, Outcome::Damaged,
     HeaderProblem::None, 1},
    // Chunk 2 then stands last: its tag was made without the last-chunk flag.
    {"the last chunk removed", [](Bytes& b) { b.resize(kLastAt); }, Outcome::Damaged,
     HeaderProblem::None, 2},
    {"chunk 0 twice",
     [](Bytes& b) {
         const Bytes first = Slice(b, ChunkAt(0), kWhole);
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(ChunkAt(1)), first.begin(), first.end());
     },
     Outcome::Damaged, HeaderProblem::None, 1},
    // Bytes added after the end.
    Appended("one byte appended", 1, 3),
    Appended("16 bytes appended", 16, 3),
    Appended("32 bytes appended", 32, 3),
    Appended("a chunk's length appended", kWhole, 3),
    // Cut at every chunk edge and inside chunks. A reader cuts the chunks by
    // what follows (more than C + 32 bytes left: a chunk that is not the last),
    // so a cut just inside the last chunk shows as damage at the one before it.
    CutTo("cut to the header", 104, 0),
    CutTo("cut inside chunk 0", 150, 0),
    CutTo("cut after chunk 0", ChunkAt(1), 0),
    CutTo("cut after chunk 1", ChunkAt(2), 1),
    CutTo("cut after chunk 2", kLastAt, 2),
    CutTo("cut a byte into the last chunk", kLastAt + 1, 2),
    CutTo("cut a block into the last chunk", kLastAt + 16, 2),
    CutTo("cut a block and a byte into the last chunk", kLastAt + 17, 3),
    CutTo("cut before the last chunk's tag", kLastAt + 32, 3),
    CutTo("cut a byte short", kFileSize - 1, 3),
    // Cut inside the header: too short for one, or no magic left at all.
    CutTo("empty", 0, Outcome::HeaderRefused, HeaderProblem::NotFormat2, 0),
    CutTo("cut inside the magic", 15, Outcome::HeaderRefused, HeaderProblem::NotFormat2, 0),
    CutTo("cut after the magic", 16, Outcome::HeaderRefused, HeaderProblem::Damaged, 0),
    CutTo("cut before the CRC's last byte", 103, Outcome::HeaderRefused, HeaderProblem::Damaged, 0),
    // Header changes with the CRC written again: a newer program's header, or a
    // hostile one, is refused before anything is derived; what the bounds allow
    // is refused by the MAC, so no field can be changed unseen.
    Header(
        "magic byte, CRC fixed", [](Bytes& b) { b[3] ^= 1; }, Outcome::HeaderRefused,
        HeaderProblem::NotFormat2),
    Header(
        "version 3", [](Bytes& b) { b[16] = 3; }, Outcome::HeaderRefused, HeaderProblem::Unknown),
    Header(
        "suite 2", [](Bytes& b) { b[17] = 2; }, Outcome::HeaderRefused, HeaderProblem::Unknown),
    Header(
        "an unknown flag", [](Bytes& b) { b[18] |= 2; }, Outcome::HeaderRefused,
        HeaderProblem::Unknown),
    Header(
        "byte 19 not zero", [](Bytes& b) { b[19] = 1; }, Outcome::HeaderRefused,
        HeaderProblem::Unknown),
    // A file read as a text (or the other way) would change what is shown.
    Header(
        "the text flag set", [](Bytes& b) { b[18] ^= 1; }, Outcome::WrongKeyCertain),
    Param("C not a multiple of 16", 20, 65, Outcome::HeaderRefused),
    Param("C 0", 20, 0, Outcome::HeaderRefused),
    Param("C over 64 MiB", 20, 67'108'864 + 16, Outcome::HeaderRefused),
    Param("C 80", 20, 80, Outcome::WrongKeyCertain),
    Param("memory under 8 KiB a lane", 24, 7, Outcome::HeaderRefused),
    Param("memory over 1 GiB", 24, 1'048'577, Outcome::HeaderRefused),
    Param("memory 16 KiB", 24, 16, Outcome::WrongKeyCertain),
    Param("no passes", 28, 0, Outcome::HeaderRefused),
    Param("17 passes", 28, 17, Outcome::HeaderRefused),
    Param("2 passes", 28, 2, Outcome::WrongKeyCertain),
    Param("no lanes", 32, 0, Outcome::HeaderRefused),
    Param("2 lanes in 8 KiB", 32, 2, Outcome::HeaderRefused),
    Param("17 lanes", 32, 17, Outcome::HeaderRefused),
    Header(
        "salt", [](Bytes& b) { b[40] ^= 1; }, Outcome::WrongKeyCertain),
    Header(
        "file nonce", [](Bytes& b) { b[60] ^= 1; }, Outcome::WrongKeyCertain),
    Header(
        "MAC", [](Bytes& b) { b[99] ^= 1; }, Outcome::WrongKeyCertain),
};

class Format2Tamper : public Format2Files, public ::testing::WithParamInterface<Change> {
protected:
    Format2Tamper() {
        good = Seal(key, plain);
        EXPECT_EQ(good.size(), kFileSize);
    }

    const format2::SealingKey key = format2::SealingKeyWithSalt(kKey, Array16(0x10), kSmallParams);
    const Bytes plain = Noise(kPlainSize, 3);
    Bytes good;
};

// An ordinary file: nothing made, an existing output untouched.
TEST_P(Format2Tamper, FileIsRefusedWithItsReasonAndTheOldOutputStays) {
    const Change& change = GetParam();
    Bytes changed = good;
    change.apply(changed);
    WriteBytes(dir / "in", changed);
    const Bytes old = Counting(70, 4);
    WriteBytes(dir / "out", old);
    const FileIdentity before = IdentityOfName(dir / "out");

    format2::Engine engine;
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    engine.SetProgressObserver(
        [&](uint64_t done, uint64_t total) { progress.emplace_back(done, total); });
    const Outcome outcome = engine.DecryptOutcome(kKey, dir / "out", dir / "in");
    EXPECT_EQ(outcome, change.outcome) << OutcomeName(outcome);
    EXPECT_EQ(engine.LastDamage().header, change.header) << ProblemName(engine.LastDamage().header);
    if (change.outcome == Outcome::Damaged) {
        EXPECT_EQ(engine.LastDamage().chunk, change.chunk);
    }
    EXPECT_EQ(engine.LastDamage().bytesAlreadyOut, 0u);

    EXPECT_EQ(ReadBytes(dir / "out"), old);
    EXPECT_TRUE(IdentityOfName(dir / "out").IsSameFileAs(before));
    EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
    // Nothing shows progress before the key has been found right, and a length
    // no complete file has is refused before the key is even derived.
    if (change.outcome != Outcome::Damaged || !SizeCanBeAFile(changed.size())) {
        EXPECT_TRUE(progress.empty());
    } else {
        EXPECT_EQ(progress.at(0), std::make_pair(uint64_t{104}, uint64_t{changed.size()}));
    }
}

// Standard input on a pipe: the same reason and chunk; the chunks before the
// damaged one (only verified bytes) are already out on standard output and
// counted, and the output is told to discard the rest.
TEST_P(Format2Tamper, StreamIsRefusedAtTheSameChunkWithWhatWentOutCounted) {
    const Change& change = GetParam();
    Bytes changed = good;
    change.apply(changed);
    PipedStandardInput piped(changed);
    format2::Engine engine;
    CollectingOutput out;
    {
        InputFile in(kStandardStream, "standard input");
        ASSERT_FALSE(in.Size());
        // As a caller that reads the first bytes to tell the format.
        Bytes first(16);
        first.resize(in.Read(first.data(), first.size()));
        const Outcome outcome = engine.DecryptOutcome(kKey, out, in, first);
        EXPECT_EQ(outcome, change.outcome) << OutcomeName(outcome);
    }
    EXPECT_EQ(engine.LastDamage().header, change.header) << ProblemName(engine.LastDamage().header);
    const uint64_t wentOut = change.outcome == Outcome::Damaged ? change.chunk * 64 : 0;
    if (change.outcome == Outcome::Damaged) {
        EXPECT_EQ(engine.LastDamage().chunk, change.chunk);
    }
    EXPECT_EQ(engine.LastDamage().bytesAlreadyOut, wentOut);
    EXPECT_EQ(out.bytes, Slice(plain, 0, wentOut));
    EXPECT_FALSE(out.committed);
    EXPECT_TRUE(out.discarded);
}

// A text (the same bytes, from the hexadecimal form): refused alike, and no
// plaintext of a refused text handed back.
TEST_P(Format2Tamper, TextIsRefusedWithTheSameReason) {
    const Change& change = GetParam();
    Bytes changed = Seal(key, plain, true);
    change.apply(changed);
    const format2::OpenedText opened = format2::OpenText(kKey, changed);
    EXPECT_EQ(opened.outcome, change.outcome) << OutcomeName(opened.outcome);
    EXPECT_EQ(opened.damage.header, change.header) << ProblemName(opened.damage.header);
    if (change.outcome == Outcome::Damaged) {
        EXPECT_EQ(opened.damage.chunk, change.chunk);
    }
    EXPECT_EQ(opened.damage.bytesAlreadyOut, 0u);
    EXPECT_TRUE(opened.plaintext.empty());
}

INSTANTIATE_TEST_SUITE_P(Changes, Format2Tamper, ::testing::ValuesIn(kChanges),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// Every header byte, the CRC not written again: damage, never a wrong key, and
// a file whose magic is gone is not format 2 at all (a caller reads it as
// format 1, which refuses its length).
TEST_F(Format2Files, EveryHeaderByteChangedIsRefusedAsDamageBeforeAnyKeyWork) {
    const format2::SealingKey key = format2::SealingKeyWithSalt(kKey, Array16(0x10), kSmallParams);
    const Bytes good = Seal(key, Noise(100, 9));
    const Bytes old = Counting(20, 1);
    WriteBytes(dir / "out", old);
    format2::Engine engine;
    for (size_t at = 0; at < 104; ++at) {
        SCOPED_TRACE("byte " + std::to_string(at));
        for (const uint8_t bit : {uint8_t{0x01}, uint8_t{0x80}}) {
            Bytes changed = good;
            changed[at] ^= bit;
            const HeaderProblem expected =
                at < 16 ? HeaderProblem::NotFormat2 : HeaderProblem::Damaged;
            WriteBytes(dir / "in", changed);
            EXPECT_EQ(engine.DecryptOutcome(kKey, dir / "out", dir / "in"), Outcome::HeaderRefused);
            EXPECT_EQ(engine.LastDamage().header, expected);

            const format2::OpenedText text = format2::OpenText(kKey, changed);
            EXPECT_EQ(text.outcome, Outcome::HeaderRefused);
            EXPECT_EQ(text.damage.header, expected);
            EXPECT_TRUE(text.plaintext.empty());
        }
    }
    EXPECT_EQ(ReadBytes(dir / "out"), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
}

// An empty text (a box with nothing in it) is no format 2 text, and reading
// it touches no byte.
TEST(Format2Text, AnEmptyTextIsNotFormat2) {
    const format2::OpenedText opened = format2::OpenText(kKey, {});
    EXPECT_EQ(opened.outcome, Outcome::HeaderRefused);
    EXPECT_EQ(opened.damage.header, HeaderProblem::NotFormat2);
}

// A last chunk whose tag is good but whose padding is not one 0x80 and then
// up to 15 zeros: only someone holding the key can make one, and it is still
// refused rather than cut somewhere.
TEST(Format2Padding, AnythingButOneByteAndZerosWithinABlockIsDamage) {
    const format2::SealingKey key = format2::SealingKeyWithSalt(kKey, Array16(0x30), kSmallParams);
    const Bytes header = Slice(Seal(key, {}), 0, 104);
    const format2::crypto::FileKeys keys = format2::crypto::KeysForHeader(key.ikm, header.data());
    const auto withLastChunk = [&](Bytes last) {
        Bytes file = header;
        format2::crypto::ChunkCipher cipher(keys.data);
        const size_t n = last.size();
        last.resize(n + 16);
        cipher.Seal(0, true, last.data(), n, last.data() + n);
        file.insert(file.end(), last.begin(), last.end());
        return file;
    };
    Bytes right(16, 0x41);
    right[5] = 0x80;
    right.resize(32);  // 16 data bytes, 0x80, 15 zeros
    right[16] = 0x80;
    const format2::OpenedText good = format2::OpenText(kKey, withLastChunk(right));
    ASSERT_EQ(good.outcome, Outcome::Written);
    EXPECT_EQ(AsBytes(good.plaintext), Slice(right, 0, 16));

    struct Bad {
        const char* name;
        Bytes last;
    };
    Bytes noMark(32, 0);
    Bytes notZero = right;
    notZero[31] = 1;
    Bytes otherMark = right;
    otherMark[16] = 0x81;
    Bytes longPadding = right;
    longPadding.resize(48);  // 0x80 and 31 zeros: more than a block of padding
    // 0x80 ending the first block and a whole block of zeros after it: 17 bytes
    // of padding, which would pass a reader that looked only for the last
    // non-zero byte.
    Bytes blockOfZeros(15, 0x41);
    blockOfZeros.push_back(0x80);
    blockOfZeros.resize(32);
    Bytes markAlone(16, 0);
    markAlone[0] = 0x80;  // the empty plaintext's block, but inside a chunk of 32
    markAlone.resize(32);
    for (const Bad& bad :
         {Bad{"no 0x80", noMark}, Bad{"a byte after the zeros", notZero}, Bad{"0x81", otherMark},
          Bad{"a block too many", longPadding}, Bad{"a block of zeros after 0x80", blockOfZeros},
          Bad{"0x80 a block early", markAlone},
          // A tag alone: a last chunk with no block at all, which has no
          // padding to look at (nor room before it).
          Bad{"no block", {}}}) {
        SCOPED_TRACE(bad.name);
        const format2::OpenedText opened = format2::OpenText(kKey, withLastChunk(bad.last));
        EXPECT_EQ(opened.outcome, Outcome::Damaged);
        EXPECT_EQ(opened.damage.chunk, 0u);
        EXPECT_TRUE(opened.plaintext.empty());
    }
}

// The files' layer on both sides: a stream's length is found only at its end,
// so the verified chunks are out and counted, and the output is told to
// discard (which for standard output means nothing more goes out).
TEST_F(Format2Files, DamageReadFromAnInputFileToAnOutputThatWritesAsItGoesIsCounted) {
    const format2::SealingKey key = format2::SealingKeyWithSalt(kKey, Array16(0x10), kSmallParams);
    const Bytes plain = Noise(kPlainSize, 5);
    Bytes changed = Seal(key, plain);
    changed[ChunkAt(2) + 1] ^= 1;
    WriteBytes(dir / "in", changed);

    format2::Engine engine;
    CollectingOutput out;
    {
        InputFile in(dir / "in");
        EXPECT_EQ(engine.DecryptOutcome(kKey, out, in), Outcome::Damaged);
    }
    EXPECT_EQ(engine.LastDamage().chunk, 2u);
    EXPECT_EQ(engine.LastDamage().bytesAlreadyOut, 128u);
    EXPECT_EQ(out.bytes, Slice(plain, 0, 128));
    EXPECT_TRUE(out.discarded);
    EXPECT_FALSE(out.committed);
}

}  // namespace
