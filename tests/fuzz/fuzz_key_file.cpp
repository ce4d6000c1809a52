// A key file is anything a person or a script names: raw bytes, UTF-16 with or
// without its mark, a line without an end. Its first line goes through the
// whole reading (line, byte-order mark, UTF-8 or UTF-16, control characters)
// and the key rule, as zelvora-cli reads it, from a real file. A key taken
// must be text that can be typed, and refusals must be CliFailure, nothing else.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "cli/CliKey.h"
#include "cli/CliMain.h"
#include "cli/CliOptions.h"
#include "common/Utf8.h"

namespace {

const std::string& KeyFilePath() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder && *folder ? folder : "/tmp") + "/zelvora-fuzz-key-" +
               std::to_string(getpid());
    }();
    return path;
}

struct RemoveAtExit {
    ~RemoveAtExit() { std::remove(KeyFilePath().c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RemoveAtExit removeAtExit;
    {
        FILE* file = std::fopen(KeyFilePath().c_str(), "wb");
        if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
            std::abort();
    }

    std::istringstream in;
    std::ostringstream out, err;
    CliContext context(in, out, err);
    // The data is not on this process's standard input, whatever the fuzzer's is.
    context.stdinClosed = true;
    CliOptions o;
    o.command = "encrypt-text";
    o.keyFile = KeyFilePath();

    FileIdentity identity;
    std::u16string key;
    try {
        key = KeyText(o, context, identity);
    } catch (const CliFailure& failure) {
        if (failure.message.empty()) std::abort();
        return 0;
    }
    if (key.empty()) std::abort();
    for (char16_t c : key)
        if (c < 0x20 || c == 0x7F) std::abort();
    // No half characters: the key file's line is text, and so is its UTF-8.
    if (!Utf8ToText(TextToUtf8(key)) || *Utf8ToText(TextToUtf8(key)) != key) std::abort();

    for (const int32_t bits : {128, 256}) {
        o.keyBits = bits;
        for (const bool hex : {false, true}) {
            o.hexKey = hex;
            o.lossy = !hex;
            try {
                const std::vector<uint8_t> bytes = KeyBytesOfText(o, context, key);
                if (hex && bytes.size() != static_cast<size_t>(bits) / 8) std::abort();
            } catch (const CliFailure& failure) {
                // Only the digits can be refused once loss is allowed.
                if (!hex || failure.message.empty()) std::abort();
            }
        }
    }
    return 0;
}
