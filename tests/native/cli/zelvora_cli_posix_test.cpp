// The real zelvora-cli program, run by a shell as a script would run it: "-" for
// standard input and output through pipes and redirections, the output that is
// the input, and the signal handling its main sets up.

#include "cipher/cRijndael.h"
#include "app/TextCommands.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good());
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CliProgram : public ::testing::Test {
protected:
    CliProgram()
    {
        static std::atomic<unsigned> counter{0};
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        dir = fs::temp_directory_path() / ("zelvora-cli-program-" + std::to_string(ticks % 100000000) +
                                           "-" + std::to_string(counter++));
        fs::create_directories(dir);
        WriteFile(dir / "key", "correct horse\n");
    }
    ~CliProgram() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs script with sh in the test's folder, $Z being the program; gives the
    // exit code of the script's last command (stderr goes to the file "err").
    int Shell(const std::string& script)
    {
        const std::string command = "cd '" + dir.string() + "' && exec 2>err && Z='" ZELVORA_CLI_PATH
                                    "' && " + script;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Err() const { return ReadFile(dir / "err"); }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    static std::string Encrypted(const std::string& plain)
    {
        cRijndael engine;
        engine.SetCipherKey(KeyBytesFromText(u"correct horse", false, 128), 128);
        Bytes out;
        engine.ArrayEncrypt(Bytes(plain.begin(), plain.end()), out, 1);
        return std::string(out.begin(), out.end());
    }

    fs::path dir;
};

// Through pipes both ways, across chunk boundaries: the same bytes as from
// files, and no temporary file anywhere.
TEST_F(CliProgram, StandardInputAndOutputWithDash)
{
    std::string plain(4'000'000 + 33, '\0');
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>((i * 7919) >> 3);
    WriteFile(dir / "plain", plain);

    EXPECT_EQ(Shell("cat plain | $Z encrypt-file --key-file key - - | cat > c.dvp"), 0) << Err();
    EXPECT_TRUE(ReadFile(dir / "c.dvp") == Encrypted(plain));
    EXPECT_EQ(Shell("cat c.dvp | $Z decrypt-file --key-file key - - | cat > back"), 0) << Err();
    EXPECT_TRUE(ReadFile(dir / "back") == plain);
    EXPECT_EQ(Shell("$Z decrypt-file --key-file key - back2 < c.dvp"), 0) << Err();
    EXPECT_TRUE(ReadFile(dir / "back2") == plain);
    EXPECT_EQ(Names(), (std::set<std::string>{"key", "plain", "c.dvp", "back", "back2", "err"}));

    // A stream of a bad length is refused once it has ended; an existing output stays.
    WriteFile(dir / "back2", "old");
    EXPECT_EQ(Shell("head -c 4000017 c.dvp | $Z decrypt-file --key-file key - back2"), 3);
    EXPECT_NE(Err().find("File Size Error"), std::string::npos) << Err();
    EXPECT_EQ(ReadFile(dir / "back2"), "old");
}

// Standard input or output that is the other file itself, by redirection.
TEST_F(CliProgram, DashThatIsTheOtherFileItself)
{
    WriteFile(dir / "plain", "some plain text");
    ASSERT_EQ(Shell("$Z encrypt-file --key-file key plain c.dvp"), 0) << Err();
    const std::string encrypted = ReadFile(dir / "c.dvp");

    // Decrypting onto itself through standard input: refused, kept.
    EXPECT_EQ(Shell("$Z decrypt-file --key-file key - c.dvp < c.dvp"), 3);
    EXPECT_NE(Err().find("standard input"), std::string::npos) << Err();
    EXPECT_EQ(ReadFile(dir / "c.dvp"), encrypted);

    // Appending to the file being read would never end: refused before a byte.
    EXPECT_EQ(Shell("$Z encrypt-file --key-file key plain - >> plain"), 4);
    EXPECT_EQ(Err(), "zelvora-cli: cannot write standard output: the output is the input file itself\n");
    EXPECT_EQ(ReadFile(dir / "plain"), "some plain text");
}

// Its main turns a file-size limit into a failure that says so, where SIGXFSZ
// would otherwise end it without a word.
TEST_F(CliProgram, FileSizeLimitIsAClearFailure)
{
    WriteFile(dir / "plain", std::string(300'000, 'x'));
    WriteFile(dir / "c.dvp", "old");
    EXPECT_EQ(Shell("ulimit -f 100 && $Z encrypt-file --key-file key plain c.dvp"), 4);
    EXPECT_EQ(Err(), "zelvora-cli: cannot write c.dvp: file too large: over the file-size limit of "
                     "this process or of the file system\n");
    EXPECT_EQ(ReadFile(dir / "c.dvp"), "old");
    EXPECT_EQ(Names(), (std::set<std::string>{"key", "plain", "c.dvp", "err"}));
}

} // namespace
