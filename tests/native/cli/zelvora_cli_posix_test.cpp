// The real zelvora-cli program, run by a shell as a script would run it: "-" for
// standard input and output through pipes and redirections, the output that is
// the input, and the signal handling its main sets up.

#include "cli/CliTexts.h"
#include "cipher/cRijndael.h"
#include "common/FileIo.h"
#include "common/Utf8.h"
#include "native/cli/CliProgramTest_posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

class CliProgram : public CliProgramTest {
protected:
    CliProgram() : CliProgramTest("zelvora-cli-program-") {}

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
        EXPECT_EQ(Err(), "zelvora-cli: stopped: out was not written\n");
        EXPECT_EQ(ReadFile(dir / "out"), "old output");
        EXPECT_EQ(Names(), (std::set<std::string>{"key", "out", "err"}));
    }
}

// ---- The commit under a stop or a kill, at each of its system calls ----

bool HaveStrace() { return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

// strace, with the leak check of a sanitizer build off: it cannot run under ptrace.
const std::string kTraced = "ASAN_OPTIONS=detect_leaks=0 strace";

// A stop signal delivered as the program enters a given system call of the
// commit (strace's exact injection). Before the result has begun to take its
// place (the flush to disk) the stop stops, and OUT is the old file; from the
// link onward the stop waits until OUT is in place, and the message says it
// was written. What is said is true either way.
struct StopStep {
    const char* name;
    const char* inject;  // strace -e inject=...
    bool written;
};

class CliCommitStop : public CliProgram, public ::testing::WithParamInterface<StopStep> {};

TEST_P(CliCommitStop, SaysWhatReallyHappened) {
    if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here";
    const StopStep& c = GetParam();
    const std::string plain(300'000, 'p');
    WriteFile(dir / "doc", plain);
    const std::string command = kTraced + " -f -o /dev/null -e trace=fsync,linkat,rename" +
                                " -e inject=" + c.inject +
                                " $Z encrypt-file --key-file key doc doc";
    const int code = Shell(command);
    if (c.written) {
        EXPECT_EQ(code, 0) << Err();
        EXPECT_EQ(Err(),
                  "zelvora-cli: the stop came too late: doc was already being put in "
                  "place, and is written\n");
        EXPECT_TRUE(ReadFile(dir / "doc") == Encrypted(plain));
    } else {
        EXPECT_EQ(code, 128 + SIGTERM) << Err();
        EXPECT_EQ(Err(), "zelvora-cli: stopped: doc was not written\n");
        EXPECT_EQ(ReadFile(dir / "doc"), plain);
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"key", "doc", "err"}));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CliCommitStop,
    ::testing::Values(StopStep{"FlushToDisk", "fsync:signal=SIGTERM:when=1", false},
                      StopStep{"Link", "linkat:signal=SIGTERM", true},
                      StopStep{"Rename", "rename:signal=SIGTERM", true},
                      StopStep{"FolderSync", "fsync:signal=SIGTERM:when=2", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A stop that comes while the flush to disk is held up longer than the two
// seconds a stop waits (strace holds fsync for five): the process ends by the
// overdue alarm before the command could say anything, and still says that OUT
// was not written.
TEST_F(CliProgram, AStopOverdueDuringALongFlushStillSaysSo) {
    if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here";
    WriteFile(dir / "doc", std::string(100, 'p'));
    // The stop comes with the last write of the output, the one just before the
    // first flush; which write that is (a sanitizer build writes into pipes of
    // its own too) is counted on a run of its own.
    ASSERT_EQ(Shell(kTraced + " -f -o writes -e trace=write,fsync $Z encrypt-file --key-file key "
                              "doc probe"),
              0)
        << Err();
    const std::string writes = ReadFile(dir / "writes");
    const std::string beforeFlush = writes.substr(0, writes.find("fsync("));
    size_t count = 0;
    for (size_t at = 0; (at = beforeFlush.find("write(", at)) != std::string::npos; ++at) ++count;
    ASSERT_GT(count, 0u) << writes;
    fs::remove(dir / "writes");
    fs::remove(dir / "probe");
    const int code = Shell(kTraced + " -f -o /dev/null -e trace=write,fsync" +
                           " -e inject=write:signal=SIGTERM:when=" + std::to_string(count) +
                           " -e inject=fsync:delay_enter=5000000:when=1"
                           " $Z encrypt-file --key-file key doc out");
    EXPECT_EQ(code, 128 + SIGTERM) << Err();
    // The shell adds its own word for a process a signal ended.
    const std::string said = "zelvora-cli: stopped: out was not written\n";
    EXPECT_EQ(Err().substr(0, said.size()), said);
    EXPECT_EQ(Names(), (std::set<std::string>{"key", "doc", "err"}));
}

// Killed (SIGKILL, nothing to clean up) as it enters each step of putting a
// decrypted file in place: whatever is left under a temporary name is
// readable by its owner only, and OUT is either the old file or the whole new one.
TEST_F(CliProgram, KilledAtEachStepOfTheCommitLeavesNothingReadableByOthers) {
    if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here";
    const std::string plain = "Bank PIN 4321, safe code 8765\n";
    WriteFile(dir / "c.dvp", Encrypted(plain));
    for (const char* step :
         {"fsync:when=1", "fchown", "linkat", "rename", "fchmod", "fsync:when=2"}) {
        SCOPED_TRACE(step);
        WriteFile(dir / "out", "old");
        ASSERT_EQ(Shell("chmod 644 out && " + kTraced +
                        " -f -o /dev/null -e trace=fsync,fchown,linkat,"
                        "rename,fchmod -e inject=" +
                        std::string(step) +
                        ":signal=SIGKILL $Z decrypt-file --key-file key c.dvp out; true"),
                  0);
        const std::string out = ReadFile(dir / "out");
        EXPECT_TRUE(out == "old" || out == plain) << out;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".zelvora-", 0) != 0) continue;
            EXPECT_EQ(fs::status(entry.path()).permissions() &
                          (fs::perms::group_all | fs::perms::others_all),
                      fs::perms::none)
                << name << " is left readable";
            fs::remove(entry.path());
        }
    }
}

// After the rename, the folder itself goes to the disk: the new name is in it.
TEST_F(CliProgram, TheFolderIsSyncedAfterTheNameIsPlaced) {
    if (!HaveStrace()) GTEST_SKIP() << "strace cannot trace here";
    WriteFile(dir / "doc", "some text");
    // A new file is linked in under its name; an existing one is renamed over.
    for (const char* placing : {"linkat(", "rename("}) {
        SCOPED_TRACE(placing);
        ASSERT_EQ(Shell(kTraced +
                        " -o trace -e trace=openat,linkat,rename,fsync $Z encrypt-file --key-file "
                        "key doc doc.dvp"),
                  0)
            << Err();
        const std::string trace = ReadFile(dir / "trace");
        const size_t placed = trace.find(placing);
        ASSERT_NE(placed, std::string::npos) << trace;
        const size_t folder = trace.find("O_DIRECTORY", placed);
        ASSERT_NE(folder, std::string::npos) << trace;
        EXPECT_NE(trace.find("fsync(", folder), std::string::npos) << trace;
    }
}

// ---- The program's own inputs and outputs ----

// OUT that is the key file, by any name, would take the key with it.
TEST_F(CliProgram, TheKeyFileAsOutputIsRefused) {
    WriteFile(dir / "doc", "text");
    ASSERT_EQ(Shell("$Z encrypt-file --key-file key doc c.dvp"), 0) << Err();
    for (const char* out : {"key", "./key", "keylink", "keyhard"}) {
        SCOPED_TRACE(out);
        EXPECT_EQ(Shell("ln -sf key keylink && ln -f key keyhard && "
                        "$Z encrypt-file --key-file key doc " +
                        std::string(out)),
                  3);
        EXPECT_EQ(Err(), "zelvora-cli: " + std::string(out) +
                             " is the key file: writing it would lose the key, and every file "
                             "encrypted under it\n");
        EXPECT_EQ(Shell("$Z decrypt-file --key-file key c.dvp " + std::string(out)), 3);
        EXPECT_EQ(ReadFile(dir / "key"), "correct horse\n");
    }
}

// Standard output that cannot take the text, or that is not there at all, is
// a failure with its reason; standard output by name appends as "-" does.
TEST_F(CliProgram, StandardOutputFailuresAreSaid) {
    WriteFile(dir / "doc", "text");
    struct Case {
        const char* script;
        int code;
        const char* err;
    };
    const Case cases[] = {
        {"echo hi | $Z encrypt-text --key-file key > /dev/full", 4,
         "zelvora-cli: cannot write to standard output: No space left on device\n"},
        {"echo hi | $Z encrypt-text --key-file key | $Z decrypt-text --key-file key > /dev/full", 4,
         "zelvora-cli: cannot write to standard output: No space left on device\n"},
        {"echo hi | $Z encrypt-text --key-file key >&-", 4,
         "zelvora-cli: cannot write to standard output: it is closed\n"},
        {"$Z encrypt-file --key-file key doc - >&-", 4,
         "zelvora-cli: cannot write to standard output: it is closed\n"},
        {"$Z encrypt-file --key-file key - c.dvp <&-", 4,
         "zelvora-cli: cannot read standard input: it is closed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Shell(c.script), c.code);
        EXPECT_EQ(Err(), c.err);
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"key", "doc", "err"}));
}

// --help and --version are output like any other: a script that reads them
// must learn when they did not arrive.
TEST_F(CliProgram, HelpAndVersionThatCannotBeWrittenFail) {
    struct Case {
        const char* script;
        const char* err;
    };
    const Case cases[] = {
        {"$Z --help > /dev/full",
         "zelvora-cli: cannot write to standard output: No space left on device\n"},
        {"$Z --version > /dev/full",
         "zelvora-cli: cannot write to standard output: No space left on device\n"},
        {"$Z --help >&-", "zelvora-cli: cannot write to standard output: it is closed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Shell(c.script), 4);
        EXPECT_EQ(Err(), c.err);
    }
    EXPECT_EQ(Shell("$Z --version > v"), 0) << Err();
    EXPECT_EQ(ReadFile(dir / "v").rfind("zelvora-cli ", 0), 0u);
}

// ---- OUT that names one of the program's own open streams ----

// However OUT spells standard output (or names the file the shell opened for
// it), the bytes go out as a stream, appended where it was opened so: the log
// keeps its first line. Standard error or another descriptor open for writing
// is refused, and the file behind it keeps what it had. Before, each of these
// replaced the log by the ciphertext.
TEST_F(CliProgram, NamesOfOpenStreamsAreNeverReplaced) {
    WriteFile(dir / "doc", "text");
    ASSERT_EQ(Shell("$Z encrypt-file --key-file key doc c.dvp"), 0) << Err();
    const std::string first = "line 1 of an important log\n";
    const auto refused = [](const std::string& out, const std::string& what, int number) {
        return "zelvora-cli: " + out + " is open as " + what +
               ": it is neither replaced nor written into (give - as OUT and send standard "
               "output there instead, as with 1>&" +
               std::to_string(number) + " or >> FILE)\n";
    };
    const std::string stderrOpen = "this program's standard error";
    struct Case {
        std::string script;  // after "$Z encrypt-file --key-file key doc "
        int code;
        std::string log;  // what the log holds afterwards
        std::string err;  // what the file "err" holds
    };
    const std::string appended = first + Encrypted("text");
    const Case cases[] = {
        // Standard output, by every spelling, and by the log's own name.
        {"/dev/stdout >> log", 0, appended, ""},
        {"//dev/stdout >> log", 0, appended, ""},
        {"/dev/./stdout >> log", 0, appended, ""},
        {"/dev/../dev/stdout >> log", 0, appended, ""},
        {"/dev/fd/1 >> log", 0, appended, ""},
        {"/dev/fd//1 >> log", 0, appended, ""},
        {"/proc/self/fd/1 >> log", 0, appended, ""},
        {"/proc/thread-self/fd/1 >> log", 0, appended, ""},
        {"log >> log", 0, appended, ""},
        {"./log >> log", 0, appended, ""},
        {"loglink >> log", 0, appended, ""},
        {"/dev/stdout | cat >> log", 0, appended, ""},
        {"//dev/stdout | cat >> log", 0, appended, ""},
        {"/proc/thread-self/fd/1 | cat >> log", 0, appended, ""},
        // ">" truncates before the program starts; the result is then all there is.
        {"/dev/./stdout > log", 0, Encrypted("text"), ""},
        // Standard error, where the refusal itself lands.
        {"/dev/stderr 2>> log", 3, first + refused("/dev/stderr", stderrOpen, 2), ""},
        {"/proc/self/fd/2 2>> log", 3, first + refused("/proc/self/fd/2", stderrOpen, 2), ""},
        {"log 2>> log", 3, first + refused("log", stderrOpen, 2), ""},
        // Another descriptor, open for appending or read-write.
        {"/dev/fd/3 3>> log", 3, first, refused("/dev/fd/3", "descriptor 3 of this program", 3)},
        {"/proc/thread-self/fd/7 7<> log", 3, first,
         refused("/proc/thread-self/fd/7", "descriptor 7 of this program", 7)},
        {"log 5>> log", 3, first, refused("log", "descriptor 5 of this program", 5)},
        // Closed, standard output has only its spellings left to be known by.
        {"//dev/stdout >&-", 4, first,
         "zelvora-cli: cannot write to standard output: it is closed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        WriteFile(dir / "log", first);
        EXPECT_EQ(Shell("ln -sf log loglink && $Z encrypt-file --key-file key doc " + c.script),
                  c.code)
            << Err();
        EXPECT_TRUE(ReadFile(dir / "log") == c.log) << ReadFile(dir / "log");
        EXPECT_EQ(Err(), c.err);
        EXPECT_EQ(Names(), (std::set<std::string>{"key", "doc", "c.dvp", "log", "loglink", "err"}))
            << "no temporary file left";
    }

    // On a terminal (a pseudo-terminal made by script(1)), open on 0, 1 and 2
    // alike, standard output's names are standard output.
    for (const char* out : {"//dev/stdout", "/proc/thread-self/fd/1", "/dev/fd/1"}) {
        SCOPED_TRACE(out);
        EXPECT_EQ(Shell("script -qfec \"$Z encrypt-file --key-file key doc " + std::string(out) +
                        "\" /dev/null > tty"),
                  0)
            << Err() << ReadFile(dir / "tty");
        EXPECT_EQ(ReadFile(dir / "tty").find("is open as"), std::string::npos)
            << ReadFile(dir / "tty");
    }
    fs::remove(dir / "tty");

    // Decrypted bytes go the same way.
    WriteFile(dir / "log", first);
    EXPECT_EQ(Shell("$Z decrypt-file --key-file key c.dvp /proc/thread-self/fd/1 >> log"), 0)
        << Err();
    EXPECT_EQ(ReadFile(dir / "log"), first + "text");
    // A descriptor open only for reading goes on reading the old file, and
    // loses nothing: encrypting onto itself the file on standard input is allowed.
    EXPECT_EQ(Shell("$Z encrypt-file --key-file key doc doc < doc"), 0) << Err();
    EXPECT_TRUE(ReadFile(dir / "doc") == Encrypted("text"));
}

// IN that names standard input is read as the stream when that is a pipe or a
// socket (a socket cannot be opened by name at all), and by its name when it is
// an ordinary file.
TEST_F(CliProgram, NamesOfStandardInputAreReadAsIt) {
    WriteFile(dir / "doc", "text");
    for (const char* in : {"/dev/stdin", "//dev/./stdin", "/dev/fd/0", "/proc/thread-self/fd/0"}) {
        SCOPED_TRACE(in);
        fs::remove(dir / "out");
        EXPECT_EQ(Shell("cat doc | $Z encrypt-file --key-file key " + std::string(in) + " out"), 0)
            << Err();
        EXPECT_TRUE(ReadFile(dir / "out") == Encrypted("text"));
        EXPECT_EQ(Shell("$Z encrypt-file --key-file key " + std::string(in) + " out < doc"), 0)
            << Err();
        EXPECT_TRUE(ReadFile(dir / "out") == Encrypted("text"));
        EXPECT_EQ(Shell("$Z encrypt-file --key-file key " + std::string(in) + " out <&-"), 4);
        EXPECT_EQ(Err(), "zelvora-cli: cannot read standard input: it is closed\n");
    }

    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(pair[0], STDIN_FILENO);
        close(pair[0]);
        close(pair[1]);
        const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        if (chdir(dir.c_str()) != 0) _exit(99);
        execl(ZELVORA_CLI_PATH, "zelvora-cli", "encrypt-file", "--key-file", "key", "/dev/stdin",
              "sock.dvp", static_cast<char*>(nullptr));
        _exit(98);
    }
    close(pair[0]);
    ASSERT_EQ(write(pair[1], "text", 4), 4);
    close(pair[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Err();
    EXPECT_TRUE(ReadFile(dir / "sock.dvp") == Encrypted("text")) << Err();
}

// A disk or partition ends, and is read like a file; a character device
// other than a terminal is refused with the reason, which says which is which.
TEST_F(CliProgram, BlockDevicesAreReadCharacterDevicesRefused) {
    EXPECT_EQ(Shell("$Z encrypt-file --key-file key /dev/zero out"), 4);
    EXPECT_EQ(Err(), "zelvora-cli: cannot read /dev/zero: " +
                         FileProblemWords(FileProblem::Device, {}) + "\n");
    EXPECT_FALSE(fs::exists(dir / "out"));

    std::string image(65536, '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 40503) >> 5);
    WriteFile(dir / "image", image);
    if (Shell("losetup -f --show image > device") != 0)
        GTEST_SKIP() << "no loop device can be made here: " << Err();
    std::string device = ReadFile(dir / "device");
    device.erase(device.find_last_not_of('\n') + 1);
    const int code = Shell("$Z encrypt-file --key-file key " + device + " out");
    Shell("losetup -d " + device);
    EXPECT_EQ(code, 0) << Err();
    EXPECT_TRUE(ReadFile(dir / "out") == Encrypted(image));
}

// The key is the first line, read no further: a pipe that stays open after it
// is not waited on, an endless one is cut off, and bytes nobody can type are
// refused. UTF-16 with its byte-order mark is the same key as UTF-8.
TEST_F(CliProgram, KeyFileIsReadToItsFirstLineOnly) {
    WriteFile(dir / "doc", "text");
    ASSERT_EQ(Shell("$Z encrypt-file --key-file key doc expected.dvp"), 0) << Err();
    struct Case {
        const char* name;
        std::string key;  // a shell command writing the key file's bytes
        int code;
        const char* err;
    };
    const Case cases[] = {
        {"pipe held open", "printf 'correct horse\\n'; exec sleep 600", 0, ""},
        {"UTF-16 little-endian",
         "printf '\\377\\376c\\0o\\0r\\0r\\0e\\0c\\0t\\0 \\0h\\0o\\0r\\0s\\0e\\0\\r\\0\\n\\0'", 0,
         ""},
        {"UTF-16 big-endian",
         "printf '\\376\\377\\0c\\0o\\0r\\0r\\0e\\0c\\0t\\0 \\0h\\0o\\0r\\0s\\0e\\0\\n'", 0, ""},
        {"endless", "yes x | tr -d '\\n'", 3,
         "zelvora-cli: the key file's first line is longer than 4,096 bytes: kp is not a key "
         "file\n"},
        {"NUL inside", "printf 'corr\\0ect\\n'", 3,
         "zelvora-cli: the key file's first line holds the control character U+0000 at character "
         "5: a key is text as it is typed (UTF-16 needs its byte-order mark)\n"},
        {"UTF-16 without its mark", "printf 'c\\0o\\0r\\0\\n\\0'", 3,
         "zelvora-cli: the key file's first line holds the control character U+0000 at character "
         "2: a key is text as it is typed (UTF-16 needs its byte-order mark)\n"},
        {"escape", "printf 'key\\033[A\\n'", 3,
         "zelvora-cli: the key file's first line holds the control character U+001B at character "
         "4: a key is text as it is typed (UTF-16 needs its byte-order mark)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "c.dvp");
        // A named pipe, so that the writer can be ended when the program is done
        // with it; timeout only bounds a failure (a wait for the pipe's end).
        EXPECT_EQ(Shell("rm -f kp && mkfifo kp && { (" + c.key +
                        ") > kp & } && timeout 60 $Z encrypt-file --key-file kp doc c.dvp; "
                        "code=$?; kill $! 2>/dev/null; exit $code"),
                  c.code);
        EXPECT_EQ(Err(), c.err);
        if (c.code == 0) {
            EXPECT_EQ(ReadFile(dir / "c.dvp"), ReadFile(dir / "expected.dvp"));
        }
    }
}

// A terminal named as the key file is the user typing there: asked for with
// the prompt, without echo, and the same key as from a file. Driven through a
// pseudo-terminal, answering once the prompt has appeared.
TEST_F(CliProgram, KeyFileOnATerminalIsAskedWithoutEcho) {
    WriteFile(dir / "doc", "text");
    ASSERT_EQ(Shell("$Z encrypt-file --key-file key doc expected.dvp"), 0) << Err();
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(99);
        execl(ZELVORA_CLI_PATH, "zelvora-cli", "encrypt-file", "--key-file", "/dev/stdin", "doc",
              "c.dvp", static_cast<char*>(nullptr));
        _exit(98);
    }
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(ReadUntil(terminal, "Key: ", seen));
    char piece[256];
    const std::string typed = "correct horse\n";
    ASSERT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    for (ssize_t got; (got = read(terminal, piece, sizeof piece)) > 0;)
        seen.append(piece, static_cast<size_t>(got));
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_EQ(seen.find("correct"), std::string::npos) << seen;
    EXPECT_EQ(ReadFile(dir / "c.dvp"), ReadFile(dir / "expected.dvp"));
}

// What a replacement cannot keep is said: other names of the old file keep
// its old content, and another user's file becomes the caller's.
TEST_F(CliProgram, WhatTheReplacementCouldNotKeepIsSaid) {
    WriteFile(dir / "d2", "plaintext");
    ASSERT_EQ(Shell("ln d2 d2.bak && $Z encrypt-file --key-file key d2 d2"), 0) << Err();
    EXPECT_EQ(Err(),
              "zelvora-cli: note: d2 had 1 other name (hard links), which still show the "
              "old content\n");
    EXPECT_EQ(ReadFile(dir / "d2.bak"), "plaintext");
    EXPECT_EQ(ReadFile(dir / "d2"), Encrypted("plaintext"));

    // A user other than the file's owner, allowed to replace it by the folder.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    WriteFile(dir / "theirs", "their text");
    ASSERT_EQ(Shell("chmod 777 . && chmod 644 key theirs && chown 12345:12345 theirs && "
                    "setpriv --reuid=65534 --regid=65534 --clear-groups "
                    "$Z encrypt-file --key-file key theirs theirs"),
              0)
        << Err();
    EXPECT_EQ(Err(),
              "zelvora-cli: note: theirs belonged to another user or group; the new file "
              "is yours\n");
    struct stat st {};
    ASSERT_EQ(stat((dir / "theirs").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
}

}  // namespace
