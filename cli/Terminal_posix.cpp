#include "cli/Terminal.h"

#include "common/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

std::optional<std::u16string> AskKeyOnTerminal(const char* prompt) {
    // The terminal itself rather than stdin: stdin may carry the text to encrypt.
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return std::nullopt;

    termios old{};
    const bool haveMode = tcgetattr(fd, &old) == 0;
    if (haveMode) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    if (write(fd, prompt, std::strlen(prompt)) < 0) {
        // Asking without showing the question still works; carry on.
    }

    std::string line;
    bool ended = false;
    for (;;) {
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0) {
            ended = line.empty();
            break;
        }
        if (c == '\n') break;
        line.push_back(c);
    }
    if (haveMode) tcsetattr(fd, TCSAFLUSH, &old);
    close(fd);

    if (ended) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Terminals here speak UTF-8; bytes that are not UTF-8 give no key.
    return Utf8ToText(line);
}

bool NameIsTerminal(const std::filesystem::path& path) {
    // Only a character device is opened to ask: opening a named pipe, even for a
    // moment, would meet its writer and leave it writing into nothing.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // Non-blocking and without becoming our controlling terminal: only looked at.
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool terminal = isatty(fd) == 1;
    close(fd);
    return terminal;
}

ClosedStandardStreams ReserveClosedStandardStreams() {
    ClosedStandardStreams closed;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open gives the lowest free number: this one.
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) close(null);
        if (fd == STDIN_FILENO) closed.in = true;
        if (fd == STDOUT_FILENO) closed.out = true;
    }
    return closed;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::filesystem::path PathFromArgument(const std::string& argument) {
    // POSIX file names are bytes; kept as given.
    return std::filesystem::path(argument);
}

void UseBinaryStandardStreams() {
    // POSIX streams never translate line endings.
}
