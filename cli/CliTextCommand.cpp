#include "cli/CliTextCommand.h"
#include "cli/CliTexts.h"

#include "cipher/Format2.h"
#include "cipher/cRijndael.h"
#include "cli/CliCommon.h"
#include "cli/CliKey.h"
#include "cli/CliOutput.h"
#include "cli/TextChunks.h"
#include "common/AnsiText.h"
#include "common/FileError.h"
#include "common/LostCharacters.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <utility>

namespace {

// ECB: every 16-byte block is encrypted on its own, so a text can be taken
// in pieces of whole blocks; the data box groups its digits by the same 16.
constexpr size_t kBlockBytes = 16;

constexpr char kNotUtf8[] = "standard input is not UTF-8 text";
constexpr char kNoDataToEncrypt[] = "no data to encrypt on standard input";
constexpr char kNoDataToDecrypt[] = "no data to decrypt on standard input";
constexpr char kNotHex[] = "Text not Hex data";
constexpr char kStdinClosed[] = "cannot read standard input: it is closed";
constexpr char kOutOfMemory[] = "not enough memory to go on with the text";
constexpr char kFormat2TextName[] = "the text on standard input";
constexpr char kFormat2BytesNote[] =
    "the text is format 2 and holds bytes, not marked as text (the window's hex mode, or a "
    "file's contents): they are written as hexadecimal digits, as the window shows them";

// Said after a refusal or failure found once output had begun: the output is
// then a cut-off piece, which a script must not take for the result.
std::string AlreadySent(uint64_t bytes) {
    return "the output stopped there, but the " + std::to_string(bytes) +
           " bytes before it had already gone to standard output";
}

// main's streams go through the file layer, which throws FileError with the
// system's reason; a stream that only turned bad would lose that reason.
class StreamExceptions {
public:
    StreamExceptions(std::ios& in, std::ios& out)
        : in_(in), out_(out), inMask_(in.exceptions()), outMask_(out.exceptions()) {
        in_.exceptions(inMask_ | std::ios::badbit);
        out_.exceptions(outMask_ | std::ios::badbit);
    }
    ~StreamExceptions() {
        try {
            in_.exceptions(inMask_);
            out_.exceptions(outMask_);
        } catch (...) {
            // The streams' owner sees their state as it is.
        }
    }
    StreamExceptions(const StreamExceptions&) = delete;
    StreamExceptions& operator=(const StreamExceptions&) = delete;

private:
    std::ios& in_;
    std::ios& out_;
    std::ios::iostate inMask_;
    std::ios::iostate outMask_;
};

// Standard input a chunk at a time, and standard output one chunk behind: a
// chunk's result goes out only once the next chunk has been read and found
// good, or the input has ended and been found good. So an input that fits in
// one chunk is refused with nothing written, as when it was read whole.
class ChunkedPipe {
public:
    ChunkedPipe(CliContext& context, size_t chunkBytes, std::string alreadyRead = {})
        : context_(context),
          chunkBytes_(std::max<size_t>(chunkBytes, 1)),
          alreadyRead_(std::move(alreadyRead)) {}

    // The next chunk of standard input; false once it has ended.
    bool Read(std::string& chunk) {
        if (!alreadyRead_.empty()) {
            chunk.swap(alreadyRead_);
            alreadyRead_.clear();
            return true;
        }
        chunk.resize(chunkBytes_);
        context_.in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        chunk.resize(static_cast<size_t>(context_.in.gcount()));
        return !chunk.empty();
    }
    // The result of the chunk just read; the one before it goes out now.
    void Put(std::string& result) {
        Send(held_);
        held_.swap(result);
        result.clear();
    }
    // The input has ended and is good: everything goes out.
    void Finish(const std::string& last) {
        held_ += last;
        Send(held_);
    }
    // Bytes read from standard input that are to be read again, in front.
    void PutBack(std::string bytes) { alreadyRead_ = std::move(bytes); }
    // After a refusal or failure: how much had gone out before it.
    void TellSent() const {
        if (sent_ > 0) Say(context_.err, AlreadySent(sent_));
    }

private:
    void Send(std::string& bytes) {
        if (bytes.empty()) return;
        errno = 0;
        context_.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        context_.out.flush();
        if (!context_.out) {
            // Everything said on standard output has to arrive: a full disk or a
            // closed pipe is a failure, not a silent success.
            const int error = errno;
            throw CliFailure{
                CliExit::kFileFailure,
                kCannotWriteStandardOutput +
                    (error != 0 ? ": " + std::string(std::strerror(error)) : std::string())};
        }
        sent_ += bytes.size();
        bytes.clear();
    }

    CliContext& context_;
    const size_t chunkBytes_;
    std::string alreadyRead_;
    std::string held_;
    uint64_t sent_ = 0;
};

// Each byte's two digits as BytesToHex writes them, asked of it once: the
// digits are ASCII, and written straight into the output they cost a look-up
// per byte instead of a wide text per piece narrowed again.
const std::array<std::array<char, 2>, 256>& HexPairs() {
    static const std::array<std::array<char, 2>, 256> pairs = [] {
        std::array<std::array<char, 2>, 256> table{};
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::u16string digits = BytesToHex({static_cast<uint8_t>(byte)}, 1, 1);
            table[byte] = {static_cast<char>(digits[0]), static_cast<char>(digits[1])};
        }
        return table;
    }();
    return pairs;
}

class TextEncryption {
public:
    TextEncryption(const CliOptions& o, cRijndael& cipher) : lossy_(o.lossy), cipher_(cipher) {}

    // The same for a piece as UTF-8 of whole characters, converted straight to
    // code page bytes where it can be (the common case: nothing lost, no
    // character of four bytes) and else read into text first.
    void TakeUtf8(const std::string& utf8, std::u16string& text, std::string& out) {
        if (utf8.empty()) return;
        if (lost_.Lost().count == 0) {
            const size_t waiting = plain_.size();
            size_t characters = 0;
            bool anyLost = false;
            if (ansi_.AppendUtf8(utf8, plain_, characters, anyLost) && (lossy_ || !anyLost)) {
                any_ = true;
                if (!lossy_) lost_.NoneLost(characters);
                EncryptWholeBlocks(out);
                return;
            }
            plain_.resize(waiting);
        }
        if (!Utf8ToText(utf8, text)) throw CliFailure{CliExit::kRefused, kNotUtf8};
        Take(text, out);
    }

    // A piece of the text: its whole blocks, encrypted, in hex onto out; the
    // bytes of a block not yet whole wait for the next piece.
    void Take(const std::u16string& text, std::string& out) {
        if (text.empty()) return;
        any_ = true;
        if (!lossy_) lost_.Next(text);
        // Nothing of a refused text goes out; the rest is only read to the end,
        // for the count and for the UTF-8 check that comes first.
        if (lost_.Lost().count > 0) return;
        // plain_ begins with the waiting bytes, and keeps its room throughout.
        ansi_.Append(text, plain_);
        EncryptWholeBlocks(out);
    }

    // At the end, the input found good: the last block, zero-filled, and the
    // line end.
    void Finish(std::string& out) {
        if (!any_) throw CliFailure{CliExit::kRefused, kNoDataToEncrypt};
        if (lost_.Lost().count > 0)
            throw CliFailure{CliExit::kRefused, LossRefusal(lost_.Lost(), LossyInput::Text)};
        Encrypt(plain_, out);
        out += '\n';
    }

private:
    void EncryptWholeBlocks(std::string& out) {
        const size_t whole = plain_.size() - plain_.size() % kBlockBytes;
        uint8_t rest[kBlockBytes];
        const size_t restBytes = plain_.size() - whole;
        std::memcpy(rest, plain_.data() + whole, restBytes);
        plain_.resize(whole);
        Encrypt(plain_, out);
        plain_.assign(rest, rest + restBytes);
    }

    // In place: the engine takes one vector for both. Then the digits, a group
    // of kBlockBytes at a time, with the two spaces BytesToHex puts between
    // groups, between the pieces too.
    void Encrypt(std::vector<uint8_t>& bytes, std::string& out) {
        if (bytes.empty()) return;
        std::vector<uint8_t>& ciphertext = bytes;
        cipher_.ArrayEncrypt(bytes, ciphertext, 0);
        const std::array<std::array<char, 2>, 256>& pairs = HexPairs();
        const size_t groups = ciphertext.size() / kBlockBytes;
        // Put together in a small block and appended from there: sizing out
        // first would fill it with zeros only to write over them.
        constexpr size_t kGroupChars = 2 + 2 * kBlockBytes;
        char block[64 * kGroupChars];
        size_t used = 0;
        for (size_t group = 0; group < groups; ++group) {
            if (used + kGroupChars > sizeof block) {
                out.append(block, used);
                used = 0;
            }
            if (!firstGroup_) {
                block[used++] = ' ';
                block[used++] = ' ';
            }
            firstGroup_ = false;
            const uint8_t* bytesOfGroup = ciphertext.data() + group * kBlockBytes;
            for (size_t i = 0; i < kBlockBytes; ++i, used += 2)
                std::memcpy(block + used, pairs[bytesOfGroup[i]].data(), 2);
        }
        out.append(block, used);
    }

    const bool lossy_;
    cRijndael& cipher_;
    AnsiOfChunks ansi_;
    std::vector<uint8_t> plain_;
    LostInChunks lost_;
    bool any_ = false;
    bool firstGroup_ = true;
};

int EncryptText(const CliOptions& o, cRijndael& cipher, ChunkedPipe& pipe) {
    Utf8Chunks utf8;
    TextEncryption encryption(o, cipher);
    std::string chunk;
    std::u16string text;
    std::string result;
    while (pipe.Read(chunk)) {
        utf8.Join(chunk);
        encryption.TakeUtf8(chunk, text, result);
        pipe.Put(result);
    }
    const std::optional<std::u16string> rest = utf8.End();
    if (!rest) throw CliFailure{CliExit::kRefused, kNotUtf8};
    encryption.Take(*rest, result);
    encryption.Finish(result);
    pipe.Finish(result);
    return CliExit::kOk;
}

int DecryptText(cRijndael& cipher, ChunkedPipe& pipe) {
    Utf8Chunks utf8;
    HexChunks hex;
    AnsiChunks ansi;
    // Begins with the ciphertext bytes of a block not yet whole, and keeps its
    // room from chunk to chunk.
    std::vector<uint8_t> bytes;
    uint64_t ciphertextBytes = 0;
    bool any = false;
    // The ciphertext bytes of a piece, just added after the waiting ones.
    const auto decrypt = [&](size_t waiting, std::string& out) {
        any = true;
        ciphertextBytes += bytes.size() - waiting;
        const size_t whole = bytes.size() - bytes.size() % kBlockBytes;
        // Past the NUL that ends the text, the ciphertext is only counted: its
        // length must still come out whole.
        if (ansi.Ended() || whole == 0) {
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(whole));
            return;
        }
        uint8_t rest[kBlockBytes];
        const size_t restBytes = bytes.size() - whole;
        std::memcpy(rest, bytes.data() + whole, restBytes);
        bytes.resize(whole);
        cipher.ArrayDecrypt(bytes, bytes, 0);  // whole blocks: never refused
        ansi.Next(bytes, out);
        bytes.assign(rest, rest + restBytes);
    };
    const auto take = [&](const std::u16string& text, std::string& out) {
        if (text.empty()) return;
        const size_t waiting = bytes.size();
        hex.Next(text, bytes);
        decrypt(waiting, out);
    };

    std::string chunk;
    std::u16string text;
    std::string result;
    while (pipe.Read(chunk)) {
        if (utf8.AllAscii(chunk)) {
            const size_t waiting = bytes.size();
            hex.Next(std::string_view(chunk), bytes);
            decrypt(waiting, result);
        } else {
            if (!utf8.Next(chunk, text)) throw CliFailure{CliExit::kRefused, kNotUtf8};
            take(text, result);
        }
        pipe.Put(result);
    }
    const std::optional<std::u16string> rest = utf8.End();
    if (!rest) throw CliFailure{CliExit::kRefused, kNotUtf8};
    take(*rest, result);
    if (!any) throw CliFailure{CliExit::kRefused, kNoDataToDecrypt};
    // Ciphertext is read as the data box reads it: digit pairs, anything else skipped.
    if (ciphertextBytes == 0) throw CliFailure{CliExit::kRefused, kNotHex};
    if (!bytes.empty()) {
        // The engine's own refusal of a length that is no whole number of
        // blocks, in its own words.
        std::vector<uint8_t> plaintext;
        cipher.ArrayDecrypt(plaintext, bytes, 0);
        pipe.TellSent();
        return CliExit::kRefused;
    }
    // Where the text ends is the data box's rule, so that a stored text reads
    // the same here as in the program.
    ansi.End(result);
    pipe.Finish(result);
    return CliExit::kOk;
}

// Runs a text command on pipe, telling its refusals and failures (with what
// had already gone out) and giving the exit code.
template <typename Command>
int RunOnPipe(CliContext& context, ChunkedPipe& pipe, Command command) {
    const auto fail = [&](int code, const std::string& message) {
        Say(context.err, message);
        pipe.TellSent();
        return code;
    };
    try {
        StreamExceptions exceptions(context.in, context.out);
        return command();
    } catch (const CliFailure& f) {
        return fail(f.code, f.message);
    } catch (const FileError& e) {
        if (e.GetAction() == FileError::Action::Read)
            return fail(CliExit::kFileFailure, FileFailureWords(e));
        return fail(CliExit::kFileFailure, std::string(kCannotWriteStandardOutput) + ": " +
                                               FileProblemWords(e.Problem(), e.System()));
    } catch (const std::bad_alloc&) {
        return fail(CliExit::kFailed, kOutOfMemory);
    }
}

void RefuseClosedStreams(const CliContext& context) {
    if (context.stdoutClosed)
        throw CliFailure{CliExit::kFileFailure,
                         std::string(kCannotWriteStandardOutput) + ": it is closed"};
    if (context.stdinClosed) throw CliFailure{CliExit::kFileFailure, kStdinClosed};
}

// The rest of standard input after bytes, all of it.
void ReadToEnd(ChunkedPipe& pipe, std::string& bytes) {
    std::string chunk;
    while (pipe.Read(chunk)) bytes += chunk;
}

int EncryptFormat2Text(CliKey& key, ChunkedPipe& pipe) {
    std::string utf8;
    ReadToEnd(pipe, utf8);
    if (utf8.empty()) throw CliFailure{CliExit::kRefused, kNoDataToEncrypt};
    // The header says the plaintext is UTF-8 text: it has to be.
    if (!Utf8ToText(utf8)) throw CliFailure{CliExit::kRefused, kNotUtf8};
    const std::vector<uint8_t> sealed = format2::SealText(key.Format2Sealing(), utf8);
    std::string result =
        TextToUtf8(BytesToHex(sealed, static_cast<int32_t>(sealed.size()), kBlockBytes));
    result += '\n';
    pipe.Finish(result);
    return CliExit::kOk;
}

// The bytes of all the digits of the text on standard input, read a chunk at
// a time as format 1's are: the bytes are kept, not the text.
std::vector<uint8_t> BytesOfDigits(ChunkedPipe& pipe) {
    Utf8Chunks utf8;
    HexChunks hex;
    std::vector<uint8_t> bytes;
    std::string chunk;
    std::u16string text;
    while (pipe.Read(chunk)) {
        if (utf8.AllAscii(chunk)) {
            hex.Next(std::string_view(chunk), bytes);
        } else {
            if (!utf8.Next(chunk, text)) throw CliFailure{CliExit::kRefused, kNotUtf8};
            hex.Next(text, bytes);
        }
    }
    const std::optional<std::u16string> rest = utf8.End();
    if (!rest) throw CliFailure{CliExit::kRefused, kNotUtf8};
    hex.Next(*rest, bytes);
    return bytes;
}

int DecryptFormat2Text(const CliOptions& o, CliKey& key, CliContext& context, ChunkedPipe& pipe) {
    if (const auto refusal = Format1OnlyOptionRefusal(o))
        throw CliFailure{CliExit::kUsage, "the text is format 2. " + *refusal};
    const std::vector<uint8_t> bytes = BytesOfDigits(pipe);
    format2::OpenedText opened = format2::OpenText(key.Format2Text(), bytes);
    if (opened.outcome != cRijndael::FileOutcome::Written)
        throw Format2Refusal(opened.outcome, opened.damage, kFormat2TextName, bytes.size(),
                             Format2Destination::Text);
    if (opened.isText) {
        pipe.Finish(opened.plaintext);
        return CliExit::kOk;
    }
    // Bytes that were never marked as text (the window's hex mode, a file's
    // contents) are no characters to print: they come out as the window's hex
    // mode shows them, digits in groups, every byte kept.
    const std::vector<uint8_t> plain(opened.plaintext.begin(), opened.plaintext.end());
    std::string result =
        TextToUtf8(BytesToHex(plain, static_cast<int32_t>(plain.size()), kBlockBytes));
    result += '\n';
    SayNote(context.err, kFormat2BytesNote);
    pipe.Finish(result);
    return CliExit::kOk;
}

// The first bytes of the text's digits, read a chunk at a time until there
// are enough to tell the format; seen gets every byte read.
std::vector<uint8_t> FirstCiphertextBytes(ChunkedPipe& pipe, std::string& seen) {
    Utf8Chunks utf8;
    HexChunks hex;
    std::vector<uint8_t> bytes;
    std::string chunk;
    std::u16string text;
    while (bytes.size() < format2::kMagicSize && pipe.Read(chunk)) {
        seen += chunk;
        // Not UTF-8: no format 2 text, and format 1's reading says why.
        if (!utf8.Next(chunk, text)) break;
        hex.Next(text, bytes);
    }
    return bytes;
}

}  // namespace

int TextCommand(const CliOptions& o, cRijndael& cipher, CliContext& context, size_t chunkBytes,
                std::string alreadyRead) {
    TellEngineMessages(cipher, context.err);
    RefuseClosedStreams(context);
    ChunkedPipe pipe(context, chunkBytes, std::move(alreadyRead));
    return RunOnPipe(context, pipe, [&] {
        return o.command == "encrypt-text" ? EncryptText(o, cipher, pipe)
                                           : DecryptText(cipher, pipe);
    });
}

int TextCommand(const CliOptions& o, CliKey& key, CliContext& context) {
    const bool encrypt = o.command == "encrypt-text";
    if (encrypt && o.format == 1) return TextCommand(o, key.Format1(), context);
    RefuseClosedStreams(context);
    ChunkedPipe pipe(context, kTextChunkBytes);
    std::string seen;
    bool isFormat2 = false;
    const int code = RunOnPipe(context, pipe, [&] {
        if (encrypt) return EncryptFormat2Text(key, pipe);
        isFormat2 = format2::StartsWithMagic(FirstCiphertextBytes(pipe, seen));
        if (!isFormat2) return CliExit::kOk;
        pipe.PutBack(std::move(seen));
        return DecryptFormat2Text(o, key, context, pipe);
    });
    if (encrypt || isFormat2 || code != CliExit::kOk) return code;
    return TextCommand(o, key.Format1(), context, kTextChunkBytes, std::move(seen));
}
