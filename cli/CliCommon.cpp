/*
 * Turns what goes wrong in a command into text for standard error and an exit code. Engine
 * messages are passed on as they come, through a callback set on the cipher. A lossy key or text
 * is thrown as a CliFailure, while a failed format 2 decryption is returned as one, so the caller
 * decides whether to print or throw it.
 */
#include "cli/CliCommon.h"

#include "cipher/cRijndael.h"
#include "cli/CliMain.h"
#include "cli/CliOutput.h"

#include <ostream>
#include <string>

// The callback keeps err by reference, so the stream must outlive the cipher's use of it; before
// is copied in, and may be empty.
void TellEngineMessages(cRijndael& cipher, std::ostream& err, const std::function<void()>& before) {
    cipher.SetNotifier([&err, before](const std::string& message) {
        if (before) before();
        std::string text;
        for (char c : message)
            if (c != '\r') text.push_back(c);
        Say(err, text);
    });
}

// With --lossy the input is not even examined. Otherwise an empty result from LossRefusal means
// nothing would be lost, and the command goes on.
void RefuseLoss(const std::u16string& input, LossyInput what, const CliOptions& o) {
    if (o.lossy) return;
    if (const auto refusal = LossRefusal(input, what))
        throw CliFailure{CliExit::kRefused, *refusal};
}

namespace {

// bytesOut matters for standard output alone, where written bytes cannot be taken back: 0 gives
// the plain sentence, 4096 gives "the 4096 bytes before it".
std::string WhatBecameOfTheResult(Format2Destination destination, uint64_t bytesOut) {
    switch (destination) {
    case Format2Destination::File:
        return "nothing was written, and an existing OUT is as it was";
    case Format2Destination::StandardOutput:
        if (bytesOut == 0) return "nothing was written to standard output";
        return "the " + std::to_string(bytesOut) +
               " bytes before it had already gone to standard output";
    case Format2Destination::Text:
        break;
    }
    return "nothing was written";
}

}  // namespace

CliFailure Format2Refusal(cRijndael::FileOutcome outcome, const format2::Damage& damage,
                          const std::string& name, std::optional<uint64_t> size,
                          Format2Destination destination, uint64_t bytesOut) {
    using Outcome = cRijndael::FileOutcome;
    // Built first because each refusal below ends with it.
    const std::string result = WhatBecameOfTheResult(destination, bytesOut);
    // People count chunks from 1; the engine from 0.
    const std::string chunk = "chunk " + std::to_string(damage.chunk + 1) + " of the data";
    switch (outcome) {
    case Outcome::WrongKeyCertain:
        return {CliExit::kWrongKey,
                "wrong key: " + name +
                    " is format 2, whose header proves that this is not the key it was "
                    "encrypted with; " +
                    result};
    case Outcome::HeaderRefused:
        if (damage.header == format2::HeaderProblem::Unknown)
            return {CliExit::kDamaged,
                    name +
                        " was made by a newer program, or its header was altered: it is format 2 "
                        "with a version, suite, flag or setting this program does not know; " +
                        result};
        return {CliExit::kDamaged, "the format 2 header of " + name +
                                       " is damaged (its check sum does not match, or it is cut "
                                       "short); " +
                                       result};
    case Outcome::Damaged:
        // An impossible length is told before the failing chunk, since it explains the failure
        // better. Without a known size, as with a pipe, only the chunk can be named.
        if (size && !format2::SizeIsPossible(*size))
            return {CliExit::kDamaged,
                    name + " was cut short or lengthened: " + std::to_string(*size) +
                        " bytes is no length a whole format 2 file can have (the cut falls in " +
                        chunk + ", counting from 1); " + result};
        return {CliExit::kDamaged, name + " was changed or damaged: " + chunk +
                                       " (counting from 1) fails its check; " + result};
    // Written and the other outcomes that are no format 2 refusal end in the general failure
    // below.
    default:
        break;
    }
    return {CliExit::kFailed, "format 2: an outcome this program does not expect"};
}
