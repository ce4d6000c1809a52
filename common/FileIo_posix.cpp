#include "common/FileIo.h"

// POSIX file access: open/read/write on descriptors, fsync before rename(2) so
// that a crash right after the replace cannot leave an empty file where the old
// one was. Used by the native build and its tests.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace {

// The C library's message for an error number, as UTF-16. It is English in the
// "C" locale; anything that is not valid UTF-8 keeps its ASCII and loses the rest.
std::u16string Reason(int error)
{
    const std::string text = std::system_category().message(error);
    try {
        return std::filesystem::path(text).u16string();
    } catch (...) {
        std::u16string ascii;
        for (const char c : text)
            ascii.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?');
        return ascii;
    }
}

[[noreturn]] void Fail(FileError::Action action, const std::filesystem::path& path, int error)
{
    throw FileError(action, path, Reason(error));
}

int Descriptor(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

// A name nobody else is using right now; O_EXCL at creation makes sure of it.
std::filesystem::path TemporaryName(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string name = ".zelvora-" + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + "-" + std::to_string(ticks % 1000000) + ".tmp";
    return target.parent_path() / name;
}

} // namespace

uint64_t FileLength(const std::filesystem::path& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        Fail(FileError::Action::Read, path, errno);
    if (S_ISDIR(st.st_mode))
        Fail(FileError::Action::Read, path, EISDIR);
    return static_cast<uint64_t>(st.st_size);
}

InputFile::InputFile(std::filesystem::path path) : path_(std::move(path))
{
    int fd;
    do
        fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        Fail(FileError::Action::Read, path_, errno);
    handle_ = fd;

    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        Close();
        Fail(FileError::Action::Read, path_, error);
    }
    // A folder opens for reading here, but has no bytes to give.
    if (S_ISDIR(st.st_mode)) {
        Close();
        Fail(FileError::Action::Read, path_, EISDIR);
    }
    size_ = static_cast<uint64_t>(st.st_size);
}

InputFile::~InputFile()
{
    Close();
}

void InputFile::Read(uint8_t* buffer, size_t count)
{
    while (count > 0) {
        const ssize_t got = read(Descriptor(handle_), buffer, count);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            Fail(FileError::Action::Read, path_, errno);
        }
        if (got == 0)
            throw FileError(FileError::Action::Read, path_, FileShrankReason);
        buffer += got;
        count -= static_cast<size_t>(got);
    }
}

void InputFile::Close() noexcept
{
    if (handle_ >= 0)
        close(Descriptor(handle_));
    handle_ = -1;
}

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target))
{
    // 0666 and the umask, as for any new file: the result should look like a file
    // the user made, not like a private temporary one.
    for (int attempt = 0;; ++attempt) {
        temporary_ = TemporaryName(target_);
        const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            handle_ = fd;
            return;
        }
        if ((errno != EEXIST && errno != EINTR) || attempt == 100) {
            const int error = errno;
            temporary_.clear();
            Fail(FileError::Action::Write, target_, error);
        }
    }
}

ReplacingFile::~ReplacingFile()
{
    if (!committed_)
        Discard();
}

void ReplacingFile::Write(const uint8_t* data, size_t count)
{
    while (count > 0) {
        // A write that stops short (a file-size limit, the last free block) is
        // followed by one that names the reason.
        const ssize_t put = write(Descriptor(handle_), data, count);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Fail(FileError::Action::Write, target_, errno);
        }
        data += put;
        count -= static_cast<size_t>(put);
    }
}

void ReplacingFile::Commit()
{
    const int fd = Descriptor(handle_);
    if (fsync(fd) != 0)
        Fail(FileError::Action::Write, target_, errno);
    handle_ = -1;
    // Some file systems report a failed write only when the file is closed.
    if (close(fd) != 0 && errno != EINTR)
        Fail(FileError::Action::Write, target_, errno);
    if (rename(temporary_.c_str(), target_.c_str()) != 0)
        Fail(FileError::Action::Write, target_, errno);
    committed_ = true;
}

void ReplacingFile::Discard() noexcept
{
    if (handle_ >= 0)
        close(Descriptor(handle_));
    handle_ = -1;
    if (!temporary_.empty())
        unlink(temporary_.c_str());
}
