#include "cli/CliTextCommand.h"

#include "cipher/cRijndael.h"
#include "cli/CliCommon.h"
#include "common/AnsiText.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

namespace {

std::string ReadAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything said on standard output has to arrive: a full disk or a closed pipe
// is a failure, not a silent success.
int Delivered(CliContext& context) {
    errno = 0;
    context.out.flush();
    if (context.out) return CliExit::kOk;
    const int error = errno;
    throw CliFailure{CliExit::kFileFailure,
                     "cannot write to standard output" +
                         (error != 0 ? ": " + std::string(std::strerror(error)) : std::string())};
}

}  // namespace

int TextCommand(const CliOptions& o, cRijndael& cipher, CliContext& context) {
    TellEngineMessages(cipher, context.err);
    if (context.stdoutClosed)
        throw CliFailure{CliExit::kFileFailure, "cannot write to standard output: it is closed"};
    constexpr int32_t kGroupBytes = 16;

    const std::string input = ReadAll(context.in);
    const auto text = Utf8ToText(input);
    if (!text) throw CliFailure{CliExit::kRefused, "standard input is not UTF-8 text"};

    if (o.command == "encrypt-text") {
        if (text->empty())
            throw CliFailure{CliExit::kRefused, "no data to encrypt on standard input"};
        RefuseLoss(*text, LossyInput::Text, o);
        std::vector<uint8_t> ciphertext;
        cipher.ArrayEncrypt(TextToAnsi(*text), ciphertext, 0);
        context.out << TextToUtf8(BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()),
                                             kGroupBytes))
                    << '\n';
        return Delivered(context);
    }

    if (text->empty()) throw CliFailure{CliExit::kRefused, "no data to decrypt on standard input"};
    // Ciphertext is read as the data box reads it: digit pairs, anything else skipped.
    std::vector<uint8_t> ciphertext;
    if (HexToBytes(*text, ciphertext) == 0)
        throw CliFailure{CliExit::kRefused, "Text not Hex data"};
    std::vector<uint8_t> plaintext;
    if (cipher.ArrayDecrypt(plaintext, ciphertext, 0) != 0)
        return CliExit::kRefused;  // the engine has said why
    // Where the text ends is the data box's rule, so that a stored text reads the
    // same here as in the program.
    context.out << TextToUtf8(TextBeforeFirstNul(AnsiToText(plaintext)));
    return Delivered(context);
}
