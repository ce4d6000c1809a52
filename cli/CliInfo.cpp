/*
 * Reports what can be learned of a file without its key, as "key: value" lines on standard output.
 * The start of the input is read and its whole length found, by counting if need be;
 * format2::Describe then judges both, and its verdict decides which lines follow. Printing starts
 * only after all reading is done, so a read failure leaves no half report behind.
 */
#include "cli/CliInfo.h"
#include "cli/CliTexts.h"

#include "cipher/Format2.h"
#include "cli/CliCommon.h"
#include "cli/CliOutput.h"
#include "cli/Terminal.h"
#include "common/FileError.h"
#include "common/FileIo.h"

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr char kFormat1Description[] = "not a Zelvora format 2 file; read as format 1 (.dvp)";
constexpr char kSuiteName[] = "Argon2id, HKDF-SHA-256, HMAC-SHA-256, AES-256-GCM";
constexpr char kHeaderDamaged[] = "damaged (its check sum does not match, or it is cut short)";
constexpr char kHeaderUnknown[] =
    "unknown (a version, suite, flag or setting this program does not know: made by a newer "
    "program, or altered)";
constexpr char kSizeImpossible[] =
    "unknown (the size is not that of a whole format 2 file: cut short or lengthened)";

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string text;
    // Two digits and the terminating null; %02x keeps the leading zero, so byte 10 gives "0a" and
    // the text is always twice as long as the input.
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

void Line(std::ostream& out, const char* key, const std::string& value) {
    out << key << ": " << value << '\n';
}

// Stops at the first thing that cannot be relied on: a bad header yields at most its raw version
// and suite, and a good header with an impossible size yields its settings but no chunk count or
// plaintext size.
void DescribeFormat2(const format2::Description& d, const std::vector<uint8_t>& first,
                     std::ostream& out) {
    using format2::HeaderProblem;
    if (d.problem != HeaderProblem::None) {
        Line(out, "header", d.problem == HeaderProblem::Unknown ? kHeaderUnknown : kHeaderDamaged);
        // What the bytes say, for whoever looks into it; nothing of it is trusted.
        if (first.size() > 17) {
            // Index 17 needs at least 18 bytes; a shorter start prints neither number.
            Line(out, "version", std::to_string(first[16]));
            Line(out, "suite", std::to_string(first[17]));
        }
        return;
    }
    const format2::Header& h = d.header;
    Line(out, "header", "good");
    Line(out, "version", std::to_string(format2::kVersion));
    Line(out, "suite", std::to_string(format2::kSuite) + " (" + kSuiteName + ")");
    Line(out, "content", h.text ? "text" : "binary");
    Line(out, "chunk-size", std::to_string(h.params.chunkSize));
    Line(out, "argon2-memory-kib", std::to_string(h.params.memoryKiB));
    Line(out, "argon2-passes", std::to_string(h.params.passes));
    Line(out, "argon2-lanes", std::to_string(h.params.lanes));
    Line(out, "salt", Hex(h.salt.data(), h.salt.size()));
    // Returning here also keeps the empty chunkCount from being dereferenced below.
    if (!d.chunkCount) {
        Line(out, "chunks", kSizeImpossible);
        return;
    }
    Line(out, "chunks", std::to_string(*d.chunkCount));
    // Each chunk has a tag; the last is padded by 1 to 16 bytes, which only
    // the key can tell apart.
    const uint64_t padded = *d.size - format2::kHeaderSize - *d.chunkCount * format2::kTagSize;
    // The padding leaves a range, not one number: 48 padded bytes hold 32 bytes of plaintext if 16
    // were added, and 47 if only 1 was.
    Line(out, "plaintext-size", std::to_string(padded - 16) + " to " + std::to_string(padded - 1));
}

}  // namespace

int InfoCommand(const CliOptions& o, CliContext& context) {
    const std::string& name = o.files[0];
    std::vector<uint8_t> first(format2::kHeaderSize);
    std::optional<uint64_t> size;
    try {
        // A CliFailure is not a FileError, so the catch below lets it through to the caller.
        if (name == "-" && context.stdinClosed)
            throw CliFailure{CliExit::kFileFailure, "cannot read standard input: it is closed"};
        std::optional<InputFile> opened;
        if (name == "-")
            opened.emplace(kStandardStream, "standard input");
        else
            opened.emplace(PathFromArgument(name));
        InputFile& input = *opened;
        // Cut to what was really read, so that a file shorter than a header is described by its
        // true length and not by the buffer's zeros.
        first.resize(input.Read(first.data(), first.size()));
        size = input.Size();
        // A stream's length is known once it has been read to its end.
        if (!size) {
            // The bytes in first have already left the stream and must be counted too. The rest is
            // read in pieces of up to 65536 bytes and dropped, so memory use stays the same
            // however long the stream is.
            uint64_t total = first.size();
            std::vector<uint8_t> rest(1 << 16);
            for (size_t got; (got = input.Read(rest.data(), rest.size())) > 0;) total += got;
            size = total;
        }
    } catch (const FileError& e) {
        Say(context.err, FileFailureWords(e));
        return CliExit::kFileFailure;
    }
    const format2::Description d = format2::Describe(first.data(), first.size(), size);
    std::ostream& out = context.out;
    Line(out, "file", name);
    // By now size is set on either path, from the input itself or by counting.
    Line(out, "size", std::to_string(*size));
    // Format 1 is what remains when format 2 is not recognised; no check here confirms it.
    if (!d.isFormat2) {
        Line(out, "format", "1");
        Line(out, "description", kFormat1Description);
    } else {
        Line(out, "format", "2");
        DescribeFormat2(d, first, out);
    }
    // A damaged or unknown header does not change the exit code: the report itself is the result,
    // and what counts is whether it was delivered.
    return StandardOutputDelivered(context);
}
