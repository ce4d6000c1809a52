#pragma once
// Where zelvora-cli's key comes from: the first line of a key file, or typed on
// the terminal without echo; never the command line, where other users see it.
// And what the key rule makes of it, said where it is not what the person
// would think: a key longer than the key size, a --hex-key that is not the
// right number of digits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cipher/Format2.h"
#include "cipher/cRijndael.h"

#include "cli/CliMain.h"
#include "cli/CliOptions.h"
#include "common/FileIo.h"

// The key text. keyFile gets the key file's identity, for telling it apart from
// OUT. Throws CliFailure when no key can be had or the line is no key.
std::u16string KeyText(const CliOptions& o, CliContext& context, FileIdentity& keyFile);

// The key bytes the engine is given, by the program's key rule, from KeyText.
// Refuses (CliFailure) a key the code page would change (unless --lossy) and a
// --hex-key that is not exactly key-bits/4 digits; notes on context.err a key
// whose bytes go past the key size, since only the first ones count.
std::vector<uint8_t> KeyBytes(const CliOptions& o, CliContext& context, FileIdentity& keyFile);
std::vector<uint8_t> KeyBytesOfText(const CliOptions& o, CliContext& context,
                                    const std::u16string& keyText);

// The key as given, made into a format's key only once that format is met: a
// decryption learns the format from its input, and format 1's refusals and
// notes (a key the code page cannot hold, a long key) mean nothing to format 2.
class CliKey {
public:
    // Reads the key (KeyText): the prompt or the key file, as for either format.
    CliKey(const CliOptions& o, CliContext& context);

    // The key file, for telling it apart from OUT; unknown for a typed key.
    const FileIdentity& File() const { return file_; }
    // Format 1: a cipher keyed by the program's key rule (KeyBytesOfText), made
    // at the first call.
    cRijndael& Format1();
    // Format 2: P, the key text as UTF-8, exactly as typed.
    const std::string& Format2Text() const { return utf8_; }
    // Format 2 encryption: a new salt and its Argon2id, made at the first call
    // and used for everything the command encrypts.
    const format2::SealingKey& Format2Sealing();

private:
    const CliOptions& options_;
    CliContext& context_;
    FileIdentity file_;
    std::u16string text_;
    std::string utf8_;
    std::optional<cRijndael> format1_;
    std::optional<format2::SealingKey> sealing_;
};

// The Argon2 and chunk settings format 2 encryption writes: format2::kWrittenParams.
// A test seam: ZELVORA_TEST_FORMAT2_PARAMS=C,m,t,p (chunk size, memory KiB,
// passes, lanes) makes the program's own tests write small ones, so that each
// derivation takes milliseconds; the header carries them, so any reader opens
// such a file. A value that does not parse is refused (CliFailure, exit 2)
// rather than quietly ignored.
format2::Params Format2WrittenParams();
