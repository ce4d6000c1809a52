// The real zelvora-cli's text commands on the standard streams a script or
// another program may hand it: pipes left non-blocking, read or written only
// when the program has had to wait, and a text far larger than memory should
// hold at once.

#include "cipher/cRijndael.h"
#include "cli/LossRefusal.h"
#include "common/AnsiText.h"
#include "common/Utf8.h"
#include "native/cli/CliProgramTest_posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVORA_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZELVORA_TEST_UNDER_ASAN 1
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// What encrypt-text gives for text, from the engine and the text form directly.
std::string EncryptedText(const std::string& text) {
    cRijndael engine = Keyed(u"correct horse", 128);
    Bytes ciphertext;
    engine.ArrayEncrypt(TextToAnsi(*Utf8ToText(text)), ciphertext, 0);
    return TextToUtf8(BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()), 16)) + "\n";
}

// A text of some size with characters of one, two and three UTF-8 bytes.
std::string SomeText(size_t lines) {
    std::string text;
    for (size_t i = 0; i < lines; ++i)
        text += "line " + std::to_string(i) + ": \xE4\xB8\xAD\xE6\x96\x87 and \xC3\xA9\n";
    return text;
}

// zelvora-cli started on the given descriptors for standard input and output.
class Program {
public:
    Program(const std::vector<std::string>& args, int in, int out, const fs::path& err) {
        pid_ = fork();
        if (pid_ != 0) return;
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(errFd, 2) < 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(ZELVORA_CLI_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(ZELVORA_CLI_PATH, argv.data());
        _exit(127);
    }

    // Waits until the program sits in poll (it found a stream not ready and
    // waits for it, rather than taking it as ended or failed), or has ended:
    // true for the first. The short pause only spaces the looks.
    bool WaitsInPoll() {
        for (;;) {
            if (Ended()) return false;
            std::ifstream syscall("/proc/" + std::to_string(pid_) + "/syscall");
            long number = -1;
            if (syscall >> number && (number == SYS_poll || number == SYS_ppoll)) return true;
            usleep(1000);
        }
    }

    // The exit code once the program has ended; -1 for a signal.
    int ExitCode() {
        while (!Ended()) usleep(1000);
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    bool Ended() {
        if (ended_) return true;
        ended_ = waitpid(pid_, &status_, WNOHANG) == pid_;
        return ended_;
    }

    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

class TextStreamProgram : public CliProgramTest {
protected:
    TextStreamProgram() : CliProgramTest("zelvora-text-stream-") {}

    std::vector<std::string> Args(const std::string& command) const {
        return {command, "--key-file", P("key")};
    }
};

void WriteAll(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A non-blocking standard input that is empty for a while has not ended: the
// second part, written only once the program has taken the first and found
// the pipe empty, is in the result.
TEST_F(TextStreamProgram, NonBlockingStandardInputIsWaitedFor) {
    const std::string hex = EncryptedText("first part, second part");
    struct Case {
        const char* command;
        std::string first;
        std::string second;
        std::string expected;
    };
    const Case cases[] = {
        {"encrypt-text", "first part, ", "second part", hex},
        {"decrypt-text", hex.substr(0, 40), hex.substr(40), "first part, second part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        ASSERT_EQ(fcntl(pipeFds[0], F_SETFL, O_NONBLOCK), 0);
        const int out = open(P("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        WriteAll(pipeFds[1], c.first);
        Program program(Args(c.command), pipeFds[0], out, dir / "err");
        close(pipeFds[0]);
        close(out);

        // The first part taken, the pipe empty, and the program waiting.
        bool waiting = false;
        for (int unread = 1; unread > 0;) {
            waiting = program.WaitsInPoll();
            if (!waiting || ioctl(pipeFds[1], FIONREAD, &unread) != 0) break;
        }
        EXPECT_TRUE(waiting) << "ended without waiting: " << Err();
        if (waiting) WriteAll(pipeFds[1], c.second);
        close(pipeFds[1]);
        EXPECT_EQ(program.ExitCode(), 0) << Err();
        EXPECT_EQ(ReadFile(dir / "out"), c.expected);
        EXPECT_EQ(Err(), "");
    }
}

// A non-blocking standard output that is full is waited on: its reader here
// takes a little only each time the program has had to wait, and gets all of
// it, well past the pipe's 64 KiB.
TEST_F(TextStreamProgram, NonBlockingStandardOutputReadSlowly) {
    const std::string text = SomeText(20'000);  // 600 KB; 1.1 MB of hexadecimal
    const std::string hex = EncryptedText(text);
    WriteFile(dir / "text", text);
    WriteFile(dir / "hex", hex);
    struct Case {
        const char* command;
        const char* input;
        const std::string& expected;
    };
    const Case cases[] = {{"encrypt-text", "text", hex}, {"decrypt-text", "hex", text}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
        ASSERT_EQ(fcntl(pipeFds[1], F_SETFL, O_NONBLOCK), 0);
        const int in = open(P(c.input).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(in, 0);
        Program program(Args(c.command), in, pipeFds[1], dir / "err");
        close(in);
        close(pipeFds[1]);

        std::string got;
        int waits = 0;
        char buffer[16384];
        for (;;) {
            if (program.WaitsInPoll()) ++waits;
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        close(pipeFds[0]);
        EXPECT_EQ(program.ExitCode(), 0) << Err();
        EXPECT_GT(waits, 0) << "the pipe never filled: the test proves nothing";
        EXPECT_TRUE(got == c.expected) << got.size() << " bytes of " << c.expected.size();
        EXPECT_EQ(Err(), "");
    }
}

// A refusal found far into the text, once output has gone: the same message
// as for a short text, then how much went out, which is what stdout holds.
TEST_F(TextStreamProgram, LateRefusalSaysWhatHadGone) {
    const std::string text = SomeText(40'000);
    const std::string emoji = "\xF0\x9F\x98\x80";
    WriteFile(dir / "text", text + emoji + "\n");
    EXPECT_EQ(Shell("$Z encrypt-text --key-file key < text > out"), 3);
    const size_t sent = fs::file_size(dir / "out");
    EXPECT_GT(sent, 0u);
    EXPECT_EQ(ReadFile(dir / "out"), EncryptedText(text).substr(0, sent));
    const std::u16string whole = *Utf8ToText(text + emoji + "\n");
    EXPECT_EQ(Err(), "zelvora-cli: " + *LossRefusal(whole, LossyInput::Text) +
                         "\nzelvora-cli: the output stopped there, but the " +
                         std::to_string(sent) +
                         " bytes before it had already gone to standard output\n");
}

// 200 MB through both commands in one pipeline, each under a ceiling that the
// whole-buffer reading (10 to 13 bytes of memory per byte of text) would pass
// several hundred times over; and the text comes back whole.
TEST_F(TextStreamProgram, LargeTextInConstantMemory) {
#ifdef ZELVORA_TEST_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: no ceiling holds";
#endif
    const std::string make =
        "yes 'Zelvora \xE4\xB8\xAD\xE6\x96\x87 line of streamed text 0123456789' | "
        "head -n 4000000";
    ASSERT_EQ(Shell(make +
                    " | /usr/bin/time -o enc -f '%x %M' $Z encrypt-text --key-file key | "
                    "/usr/bin/time -o dec -f '%x %M' $Z decrypt-text --key-file key | "
                    "md5sum > back && " +
                    make + " | md5sum > sent"),
              0)
        << Err();
    EXPECT_EQ(ReadFile(dir / "back"), ReadFile(dir / "sent"));
    constexpr long kCeilingKiB = 64 * 1024;
    for (const char* name : {"enc", "dec"}) {
        std::ifstream figures(dir / name);
        int code = -1;
        long peakKiB = 0;
        ASSERT_TRUE(figures >> code >> peakKiB) << name;
        EXPECT_EQ(code, 0) << name;
        EXPECT_LT(peakKiB, kCeilingKiB) << name;
    }
}

}  // namespace
