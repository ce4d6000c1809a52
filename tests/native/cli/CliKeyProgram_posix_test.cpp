// The real zelvora-cli's key where the process around it matters: a key file
// that is the data's own stream (standard input by any name, or IN), and the
// key prompt on a pseudo-terminal stopped by Ctrl+C, SIGTERM or SIGHUP, ended
// by Ctrl+D, or answered in another character set.

#include "native/cli/CliProgramTest_posix.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CliKeyProgram : public CliProgramTest {
protected:
    CliKeyProgram() : CliProgramTest("zelvora-cli-key-program-") {
        WriteFile(dir / "doc", "some plain text");
    }
};

// The key file must not be the stream the data comes from: from a pipe the key
// line would be eaten out of the data, from a redirected file it would be
// encrypted as part of it. Asked by identity, so every name of the stream
// counts, and before the key file is read, so nothing is taken.
TEST_F(CliKeyProgram, KeyFileThatIsTheDataIsRefused) {
    const std::string kStdin =
        " is standard input, which carries the data: its first line would be taken from the "
        "data; give the key in a file of its own\n";
    struct Case {
        const char* script;
        std::string err;  // after "zelvora-cli: the key file "
    } cases[] = {
        {"$Z encrypt-text --key-file /dev/stdin < key", "/dev/stdin" + kStdin},
        {"cat key | $Z encrypt-text --key-file /dev/stdin", "/dev/stdin" + kStdin},
        {"$Z decrypt-text --key-file /dev/fd/0 < key", "/dev/fd/0" + kStdin},
        {"cat key | $Z encrypt-text --key-file /proc/self/fd/0", "/proc/self/fd/0" + kStdin},
        {"$Z encrypt-file --key-file /dev/stdin - c.dvp < key", "/dev/stdin" + kStdin},
        {"cat key | $Z encrypt-file --key-file /dev/stdin - c.dvp", "/dev/stdin" + kStdin},
        // The same file by its own name, redirected as the data.
        {"$Z encrypt-file --key-file key - c.dvp < key", "key" + kStdin},
        {"$Z encrypt-text --key-file ./key < key", "./key" + kStdin},
        // IN by name is the key file.
        {"$Z encrypt-file --key-file key ./key c.dvp",
         "key is IN itself (./key): its first line would be taken from the data; give the key "
         "in a file of its own\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Shell(c.script + std::string(" > out")), CliExit::kRefused);
        EXPECT_EQ(Err(), "zelvora-cli: the key file " + c.err);
        EXPECT_EQ(ReadFile(dir / "out"), "");
        EXPECT_FALSE(fs::exists(dir / "c.dvp"));
    }
    EXPECT_EQ(ReadFile(dir / "key"), "correct horse\n");

    // Standard input as the key file is fine when the data comes from elsewhere.
    ASSERT_EQ(Shell("$Z encrypt-file --key-file key doc expected.dvp"), 0) << Err();
    for (const char* script : {"$Z encrypt-file --key-file /dev/stdin doc c.dvp < key",
                               "cat key | $Z encrypt-file --key-file /dev/stdin doc c.dvp"}) {
        SCOPED_TRACE(script);
        fs::remove(dir / "c.dvp");
        EXPECT_EQ(Shell(script), 0) << Err();
        EXPECT_EQ(ReadFile(dir / "c.dvp"), ReadFile(dir / "expected.dvp"));
    }
}

// ---- The key prompt on a terminal ----

struct PromptCase {
    const char* name;
    std::vector<std::string> args;  // after the program's name
    std::vector<std::string> env;   // NAME=VALUE set for the program
    // What happens once "Key: " is shown: bytes typed, or a signal sent.
    std::string typed;
    int signal;
    int code;          // negative: ended by that signal, as a signal that is no stop ends it
    std::string says;  // in what the terminal shows after the prompt
};

// Named in test output by its name, not its bytes.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class CliKeyPrompt : public CliKeyProgram, public ::testing::WithParamInterface<PromptCase> {
protected:
    // A GBK locale of our own (LOCPATH), since systems seldom have one made;
    // empty when localedef cannot make it.
    std::string GbkLocalePath() {
        const fs::path locales = dir / "locales";
        fs::create_directories(locales);
        const std::string command =
            "localedef -i zh_CN -f GBK '" + (locales / "zh_CN.GBK").string() + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? locales.string() : "";
    }
};

// Whatever ends the prompt, the terminal has its echo back, and the exit code
// and message say what ended it; the typed key never shows.
TEST_P(CliKeyPrompt, LeavesTheTerminalAsItWas) {
    const PromptCase& c = GetParam();
    std::vector<std::string> env = c.env;
    if (c.name == std::string("GbkKeyOnAGbkTerminal")) {
        const std::string locales = GbkLocalePath();
        if (locales.empty()) GTEST_SKIP() << "localedef cannot make zh_CN.GBK here";
        env.push_back("LOCPATH=" + locales);
        // glibc keeps a little of a locale loaded from LOCPATH for good, which a
        // sanitizer build's leak check would take for the program's own leak.
        env.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    // The same key from a file, for the answered case.
    WriteFile(dir / "key-utf8", "\xE5\xAF\x86\xE7\xA0\x81\n");  // 密码
    ASSERT_EQ(Shell("$Z encrypt-file --key-file key-utf8 doc expected.dvp"), 0) << Err();

    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(99);
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) unsetenv(name);
        setenv("LANG", "C.UTF-8", 1);
        for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(s, SIG_DFL);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        std::vector<char*> argv = {const_cast<char*>("zelvora-cli")};
        for (const std::string& arg : c.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(ZELVORA_CLI_PATH, argv.data());
        _exit(98);
    }
    std::string seen;
    ASSERT_NO_FATAL_FAILURE(ReadUntil(terminal, "Key: ", seen));
    char piece[256];
    // The prompt is shown once echo is off: what the test looks at afterwards
    // is what the program put back, not what was there all along.
    termios mode{};
    ASSERT_EQ(tcgetattr(terminal, &mode), 0);
    EXPECT_EQ(mode.c_lflag & ECHO, 0u);
    const size_t prompt = seen.size();

    if (c.signal != 0)
        kill(pid, c.signal);
    else
        ASSERT_EQ(write(terminal, c.typed.data(), c.typed.size()),
                  static_cast<ssize_t>(c.typed.size()));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    for (ssize_t got; (got = read(terminal, piece, sizeof piece)) > 0;)
        seen.append(piece, static_cast<size_t>(got));
    ASSERT_EQ(tcgetattr(terminal, &mode), 0);
    close(terminal);

    EXPECT_NE(mode.c_lflag & ECHO, 0u) << "echo left off";
    if (c.code < 0) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == -c.code) << "status " << status;
        EXPECT_FALSE(fs::exists(dir / "c.dvp"));
        return;
    }
    ASSERT_TRUE(WIFEXITED(status))
        << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), c.code) << seen;
    const std::string after = seen.substr(prompt);
    EXPECT_NE(after.find(c.says), std::string::npos) << after;
    if (c.code == 0) {
        EXPECT_EQ(ReadFile(dir / "c.dvp"), ReadFile(dir / "expected.dvp"));
        EXPECT_EQ(after.find("\xC3\xDC"), std::string::npos) << "the key was echoed";
    } else {
        EXPECT_FALSE(fs::exists(dir / "c.dvp"));
    }
}

const std::vector<std::string> kAsked = {"encrypt-file", "doc", "c.dvp"};
const std::string kStopped = "zelvora-cli: stopped at the key prompt: nothing was done";
// 密码 in GBK.
const std::string kGbkKey = "\xC3\xDC\xC2\xEB\n";

INSTANTIATE_TEST_SUITE_P(
    Endings, CliKeyPrompt,
    ::testing::Values(
        PromptCase{"CtrlC", kAsked, {}, "\x03", 0, 128 + SIGINT, kStopped},
        PromptCase{"SIGTERM", kAsked, {}, "", SIGTERM, 128 + SIGTERM, kStopped},
        PromptCase{"SIGHUP", kAsked, {}, "", SIGHUP, 128 + SIGHUP, kStopped},
        // Ctrl+\ is no stop: the process ends at once, its echo given back first.
        PromptCase{"CtrlBackslash", kAsked, {}, "\x1c", 0, -SIGQUIT, ""},
        PromptCase{"CtrlCWithTheTerminalAsKeyFile",
                   {"encrypt-file", "--key-file", "/dev/tty", "doc", "c.dvp"},
                   {},
                   "\x03",
                   0,
                   128 + SIGINT,
                   kStopped},
        PromptCase{"CtrlD",
                   kAsked,
                   {},
                   "\x04",
                   0,
                   CliExit::kRefused,
                   "zelvora-cli: no key: the input ended before a key was typed"},
        PromptCase{"GbkKeyOnAUtf8Terminal",
                   kAsked,
                   {},
                   kGbkKey,
                   0,
                   CliExit::kRefused,
                   "zelvora-cli: the key typed is not UTF-8 text, which the terminal's locale "
                   "(LANG) says it sends"},
        PromptCase{"GbkKeyOnAGbkTerminal", kAsked, {"LANG=zh_CN.GBK"}, kGbkKey, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
