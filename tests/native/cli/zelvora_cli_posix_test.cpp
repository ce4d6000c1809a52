// The real zelvora-cli program, run by a shell as a script would run it: "-" for
// standard input and output through pipes and redirections, the output that is
// the input, and the signal handling its main sets up.

#include "cipher/cRijndael.h"
#include "native/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

class CliProgram : public CliTest {
protected:
    CliProgram() : CliTest("zelvora-cli-program-") { WriteFile(dir / "key", "correct horse\n"); }

    // Runs script with sh in the test's folder, $Z being the program; gives the
    // exit code of the script's last command (stderr goes to the file "err").
    int Shell(const std::string& script) {
        const std::string command =
            "cd '" + dir.string() + "' && exec 2>err && Z='" ZELVORA_CLI_PATH "' && " + script;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Err() const { return ReadFile(dir / "err"); }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    static std::string Encrypted(const std::string& plain) {
        cRijndael engine = Keyed(u"correct horse", 128);
        Bytes out;
        engine.ArrayEncrypt(Bytes(plain.begin(), plain.end()), out, 1);
        return std::string(out.begin(), out.end());
    }
};

// Through pipes both ways, across chunk boundaries: the same bytes as from
// files, and no temporary file anywhere.
TEST_F(CliProgram, StandardInputAndOutputWithDash) {
    std::string plain(4'000'000 + 33, '\0');
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>((i * 7919) >> 3);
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

// A wrong key through "-": from a file to standard output it is found before
// a byte goes out; from a pipe only at its end, when a file output is dropped
// and standard output has had every chunk but the last, which the message
// counts. --force lets the bytes out all the same. Always exit 5.
TEST_F(CliProgram, WrongKeyThroughStandardInputAndOutput) {
    WriteFile(dir / "kw", "wrong13\n");
    std::string plain(4'000'000 + 30, '\0');
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>((i * 131) >> 2);
    const std::string encrypted = Encrypted(plain);
    WriteFile(dir / "c.dvp", encrypted);
    {
        cRijndael wrong = Keyed(u"wrong13", 128);
        Bytes last(encrypted.end() - 16, encrypted.end()), lastPlain(16);
        wrong.BlockDecrypt(lastPlain, last, 0, 0);
        ASSERT_FALSE(cRijndael::LastBlockIsPlausible(lastPlain.data())) << "pick another key";
    }
    const std::string warning =
        "zelvora-cli: warning - incorrect length field in decrypted file.\nWrong key or keysize?\n";
    struct Case {
        const char* script;
        std::string says;  // after the warning
        size_t outSize;    // of the file "out" afterwards; npos: none
    };
    const size_t none = std::string::npos;
    const Case cases[] = {
        {"$Z decrypt-file --key-file kw c.dvp - > out",
         "zelvora-cli: nothing was written to standard output\n", 0},
        {"cat c.dvp | $Z decrypt-file --key-file kw - - > out",
         "zelvora-cli: the last chunk was held back, but the 4000000 bytes before it had already "
         "gone to standard output\n",
         4'000'000},
        {"cat c.dvp | $Z decrypt-file --key-file kw - out",
         "zelvora-cli: nothing was written (--force writes the decrypted bytes all the same, to a "
         "name where no file exists yet)\n",
         none},
        {"cat c.dvp | $Z decrypt-file --force --key-file kw - - > out",
         "zelvora-cli: written all the same (--force), padding block included: standard output\n",
         encrypted.size()},
        {"cat c.dvp | $Z decrypt-file --force --key-file kw - out",
         "zelvora-cli: written all the same (--force), padding block included: out\n",
         encrypted.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::error_code ignored;
        fs::remove(dir / "out", ignored);
        EXPECT_EQ(Shell(c.script), 5);
        EXPECT_EQ(Err(), warning + c.says);
        if (c.outSize == none) {
            EXPECT_FALSE(fs::exists(dir / "out"));
        } else {
            EXPECT_EQ(fs::file_size(dir / "out"), c.outSize);
        }
        EXPECT_EQ(Names().size(), fs::exists(dir / "out") ? 5u : 4u)
            << "key, kw, c.dvp, err and out only: no temporary file";
    }
}

// Standard input or output that is the other file itself, by redirection.
TEST_F(CliProgram, DashThatIsTheOtherFileItself) {
    WriteFile(dir / "plain", "some plain text");
    ASSERT_EQ(Shell("$Z encrypt-file --key-file key plain c.dvp"), 0) << Err();
    const std::string encrypted = ReadFile(dir / "c.dvp");

    // Decrypting onto itself through standard input: refused, kept.
    EXPECT_EQ(Shell("$Z decrypt-file --key-file key - c.dvp < c.dvp"), 3);
    EXPECT_NE(Err().find("standard input"), std::string::npos) << Err();
    EXPECT_EQ(ReadFile(dir / "c.dvp"), encrypted);

    // Appending to the file being read would never end: refused before a byte.
    EXPECT_EQ(Shell("$Z encrypt-file --key-file key plain - >> plain"), 4);
    EXPECT_EQ(Err(),
              "zelvora-cli: cannot write standard output: the output is the input file itself\n");
    EXPECT_EQ(ReadFile(dir / "plain"), "some plain text");
}

// Its main turns a file-size limit into a failure that says so, where SIGXFSZ
// would otherwise end it without a word.
TEST_F(CliProgram, FileSizeLimitIsAClearFailure) {
    WriteFile(dir / "plain", std::string(300'000, 'x'));
    WriteFile(dir / "c.dvp", "old");
    EXPECT_EQ(Shell("ulimit -f 100 && $Z encrypt-file --key-file key plain c.dvp"), 4);
    EXPECT_EQ(Err(),
              "zelvora-cli: cannot write c.dvp: file too large: over the file-size limit of "
              "this process or of the file system\n");
    EXPECT_EQ(ReadFile(dir / "c.dvp"), "old");
    EXPECT_EQ(Names(), (std::set<std::string>{"key", "plain", "c.dvp", "err"}));
}

// On a terminal (a pseudo-terminal made by script(1)) the progress line is
// written over chunk by chunk and ends at 100% on a line of its own; on a pipe
// nothing but the result is said.
TEST_F(CliProgram, ProgressOnATerminalOnlyAndNoneOnAPipe) {
    WriteFile(dir / "plain", std::string(12'000'005, 'p'));
    ASSERT_EQ(Shell("script -qfec \"$Z encrypt-file --key-file key plain c.dvp\" /dev/null > tty"),
              0)
        << Err() << ReadFile(dir / "tty");
    const std::string tty = ReadFile(dir / "tty");
    EXPECT_EQ(tty.rfind("\rzelvora-cli: encrypting plain  ", 0), 0u) << tty;
    EXPECT_NE(tty.find("MB/s"), std::string::npos) << tty;
    EXPECT_NE(tty.find(" left"), std::string::npos) << tty;
    EXPECT_NE(tty.find("100%"), std::string::npos) << tty;
    EXPECT_EQ(tty.substr(tty.size() - 2), "\r\n") << tty;  // the terminal's line break
    EXPECT_TRUE(ReadFile(dir / "c.dvp") == Encrypted(std::string(12'000'005, 'p')));

    EXPECT_EQ(Shell("$Z decrypt-file --key-file key c.dvp back"), 0);
    EXPECT_EQ(Err(), "");
}

// A signal while the file is worked on: exit 128 + the signal, no temporary
// file, the old output byte for byte. The input is a pipe that the test fills
// with more than a chunk and then holds open, so the program is mid-way,
// between chunks or waiting to read, whenever the signal comes.
TEST_F(CliProgram, SignalMidWayStopsCleanly) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        WriteFile(dir / "out", "old output");
        int feed[2];
        ASSERT_EQ(pipe(feed), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(feed[0], STDIN_FILENO);
            close(feed[0]);
            close(feed[1]);
            const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            if (chdir(dir.c_str()) != 0) _exit(99);
            for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
            execl(ZELVORA_CLI_PATH, "zelvora-cli", "encrypt-file", "--key-file", "key", "-", "out",
                  static_cast<char*>(nullptr));
            _exit(98);
        }
        close(feed[0]);
        // Returns once the program has taken all but what the pipe holds: a
        // whole chunk has been read by then.
        const std::string piece(5'000'000, 'x');
        ASSERT_EQ(write(feed[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        close(feed[1]);

        ASSERT_TRUE(WIFEXITED(status))
            << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(Err(), "zelvora-cli: stopped: OUT was not written\n");
        EXPECT_EQ(ReadFile(dir / "out"), "old output");
        EXPECT_EQ(Names(), (std::set<std::string>{"key", "out", "err"}));
    }
}

}  // namespace
