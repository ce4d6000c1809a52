#pragma once
// What the zelvora-cli tests need around the program: files written and read
// back byte for byte, a fresh folder for each test that goes again after it, the
// command line run in-process with strings for streams, and the engine keyed as
// the program keys it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cipher/cRijndael.h"
#include "cli/CliMain.h"
#include "common/TextForms.h"
#include "support/TempFolder.h"

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The engine under the key the program makes of a key text, to check the CLI
// against.
inline cRijndael Keyed(const std::u16string& keyText, int32_t keyBits, bool hex = false) {
    cRijndael cipher;
    cipher.SetCipherKey(KeyBytesFromText(keyText, hex, keyBits), keyBits);
    return cipher;
}

// A folder of its own for each test, named by prefix.
class CliTest : public ::testing::Test {
protected:
    explicit CliTest(const std::string& prefix) : folder(prefix), dir(folder.Path()) {}

    std::string P(const std::string& name) const { return (dir / name).string(); }

    struct Result {
        int code;
        std::string out;
        std::string err;
    };
    // RunZelvoraCli, as main calls it. typed: what the terminal would give;
    // nothing means there is no terminal.
    static Result Run(const std::vector<std::string>& args, const std::string& input = "",
                      std::optional<std::u16string> typed = std::nullopt) {
        std::istringstream in(input);
        std::ostringstream out, err;
        CliContext context{
            in, out, err,
            [&] {
                return typed ? TypedKey{TypedKey::Outcome::Typed, *typed, "", 0} : TypedKey{};
            },
            false};
        const int code = RunZelvoraCli(args, context);
        return {code, out.str(), err.str()};
    }

    TempFolder folder;
    std::filesystem::path dir;
};
