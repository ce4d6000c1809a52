#include "cli/Terminal.h"

#include "common/AnsiText.h"
#include "common/FileIo.h"
#include "common/Utf8.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The character set the terminal's locale says it sends, from the environment
// (LANG, LC_ALL, LC_CTYPE), without setting the process's own locale.
std::string TerminalCharacterSet() {
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return "UTF-8";
    std::string name = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return name;
}

bool IsChineseCharacterSet(const std::string& name) {
    return name == "GBK" || name == "GB2312" || name == "GB18030";
}

// The bytes typed as text. A GBK terminal sends the very bytes the key rule
// makes of the text, read here as code page 936; they must come back the same,
// or they were no GBK (a GB18030 four-byte character, a stray byte). Any other
// locale is taken for UTF-8, which Linux terminals speak: a "C" locale too,
// since its ASCII is UTF-8's.
std::optional<std::u16string> TypedText(const std::string& bytes, const std::string& set) {
    if (!IsChineseCharacterSet(set)) return Utf8ToText(bytes);
    const std::vector<uint8_t> raw(bytes.begin(), bytes.end());
    std::u16string text = AnsiToText(raw);
    if (TextToAnsi(text) != raw) return std::nullopt;
    return text;
}

enum class LineEnd { Line, Ended, Stopped };

// One line from the terminal. While a stop is armed the wait is a ppoll that
// only a stop signal interrupts, with the signals blocked between looking at
// the flag and waiting: a signal that comes just before the wait still cuts it
// short, rather than leaving the prompt waiting with echo off.
LineEnd ReadLine(int fd, bool watchStop, std::string& line) {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    for (;;) {
        if (watchStop) {
            sigset_t previous;
            pthread_sigmask(SIG_BLOCK, &stops, &previous);
            if (SignalStopFlag()) {
                pthread_sigmask(SIG_SETMASK, &previous, nullptr);
                return LineEnd::Stopped;
            }
            pollfd watch{fd, POLLIN, 0};
            const int ready = ppoll(&watch, 1, nullptr, &previous);
            const int error = errno;
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
            if (ready < 0 && error == EINTR) continue;
        }
        char piece[256];
        const ssize_t got = read(fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR) {
            if (watchStop && SignalStopFlag()) return LineEnd::Stopped;
            continue;
        }
        // A key typed and ended by Ctrl+D without Enter is still that key.
        if (got <= 0) return line.empty() ? LineEnd::Ended : LineEnd::Line;
        // A terminal in its usual (canonical) mode gives no more than one line.
        const std::string_view text(piece, static_cast<size_t>(got));
        const size_t end = text.find('\n');
        line.append(text.substr(0, end));
        if (end != std::string_view::npos) return LineEnd::Line;
    }
}

}  // namespace

TypedKey AskKeyOnTerminal(const char* prompt, bool stopOnSignal) {
    // The terminal itself rather than stdin: stdin may carry the text to encrypt.
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0) return {};

    // Armed before echo goes off: from here until the mode is back, a stop
    // signal must come back to us rather than end the process.
    if (stopOnSignal) ArmStopOnSignal(true);
    termios old{};
    const bool haveMode = tcgetattr(fd, &old) == 0;
    if (haveMode) {
        // A signal that is no stop (Ctrl+\, SIGQUIT) still ends the process at
        // once: echo comes back on its way out.
        RestoreTerminalModeAtEnd(fd);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    if (write(fd, prompt, std::strlen(prompt)) < 0) {
        // Asking without showing the question still works; carry on.
    }

    std::string line;
    const LineEnd end = ReadLine(fd, stopOnSignal, line);
    if (haveMode) {
        tcsetattr(fd, TCSAFLUSH, &old);
        ForgetTerminalMode();
    }
    // The next line (the shell's prompt, our message) starts at the left, as
    // it does after Enter.
    if (end != LineEnd::Line && write(fd, "\n", 1) < 0) {
        // Only the layout of the screen is at stake.
    }
    close(fd);
    // A stop that came just after the line was read is a stop all the same.
    const bool stopped = end == LineEnd::Stopped || (stopOnSignal && SignalStopFlag());
    if (stopOnSignal) ArmStopOnSignal(false);

    TypedKey typed;
    typed.characterSet = TerminalCharacterSet();
    if (stopped) {
        typed.outcome = TypedKey::Outcome::Stopped;
        typed.signal = StopSignal();
        return typed;
    }
    if (end == LineEnd::Ended) {
        typed.outcome = TypedKey::Outcome::Ended;
        return typed;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::optional<std::u16string> text = TypedText(line, typed.characterSet);
    typed.outcome = text ? TypedKey::Outcome::Typed : TypedKey::Outcome::NotText;
    if (text) typed.text = *text;
    return typed;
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
