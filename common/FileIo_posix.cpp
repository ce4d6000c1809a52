#include "common/FileIo.h"

#include "common/StopOnSignal_posix.h"

// POSIX file access: open/read/write on descriptors, fsync before rename(2) so
// that a crash right after the replace cannot leave an empty file where the old
// one was. Used by the native build and its tests.
//
// The temporary file is created with O_TMPFILE where the kernel and the file
// system have it: it has no name until Commit links it in, so a process killed
// even by SIGKILL leaves nothing. Elsewhere it is an ordinary hidden file, mode
// 0600, whose name the signal handlers know so that they can remove it. Only
// SIGKILL (or a power cut) leaves such a named file behind; it stays owner-only.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <system_error>
#include <vector>

#include "common/FilePolicy.h"

namespace {

[[noreturn]] void Fail(FileError::Action action, const std::filesystem::path& path, int error) {
    if (error == EFBIG)
        throw FileError(action, path, FileProblem::FileTooLarge, SystemErrorOf(EFBIG));
    throw FileError(action, path, FileProblem::System, SystemErrorOf(static_cast<uint32_t>(error)));
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
}

// A name nobody else is using right now; O_EXCL (or linkat's EEXIST) makes sure of it.
std::filesystem::path TemporaryName(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string name = ".zelvora-" + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + "-" + std::to_string(ticks % 1000000) +
                             ".tmp";
    return target.parent_path() / name;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

std::atomic<bool> unnamedAllowed{true};

// What a name holds, for the policy. A symbolic link that took the output's
// name meanwhile (its links were followed at the start) counts as a file: the
// rename would replace the link, never what it leads to.
NameState StateOf(const struct stat& st) {
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return {NameHolds::File, IdentityOf(st)};
    if (S_ISDIR(st.st_mode)) return {NameHolds::Folder, IdentityOf(st)};
    return {NameHolds::Special, IdentityOf(st)};
}

// The mode a new file gets in folder from open(2) with 0666, as a file the
// shell makes there. Where the folder has a default access list, the kernel
// gives the new file that list and leaves the umask out: each of the owner,
// mask (or group, without a mask) and other entries filters 0666. Read from
// the list itself rather than found by making a file to look at, which would
// leave a trace should the process die meanwhile. The new file has inherited
// the list's other entries already; fchmod with this mode sets its owner, mask
// and other entries as open(2) would have.
mode_t NewFileMode(const std::filesystem::path& folder) {
    // The kernel's form (posix_acl_xattr.h): a version word, then per entry a
    // tag and permissions (16 bits each) and an id (32), little-endian.
    uint8_t list[4 + 8 * 256];
    const ssize_t size = getxattr(folder.c_str(), "system.posix_acl_default", list, sizeof list);
    if (size >= 4 && (size - 4) % 8 == 0) {
        const auto word = [&](ssize_t at) {
            return static_cast<unsigned>(list[at] | list[at + 1] << 8);
        };
        unsigned owner = 7, group = 7, other = 7, mask = 0;
        bool masked = false;
        for (ssize_t at = 4; at < size; at += 8) {
            const unsigned permissions = word(at + 2) & 7;
            switch (word(at)) {
            case 0x01:
                owner = permissions;
                break;  // ACL_USER_OBJ
            case 0x04:
                group = permissions;
                break;  // ACL_GROUP_OBJ
            case 0x10:
                mask = permissions;
                masked = true;
                break;  // ACL_MASK
            case 0x20:
                other = permissions;
                break;  // ACL_OTHER
            default:
                break;
            }
        }
        return 0666 & static_cast<mode_t>(owner << 6 | (masked ? mask : group) << 3 | other);
    }
    // /proc tells the umask without changing it; umask(2) can only read it by
    // setting it, which another thread creating a file meanwhile would feel.
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[4096];
        const ssize_t got = read(fd, text, sizeof(text) - 1);
        close(fd);
        if (got > 0) {
            text[got] = '\0';
            if (const char* line = std::strstr(text, "\nUmask:"))
                return 0666 & ~static_cast<mode_t>(std::strtoul(line + 7, nullptr, 8));
        }
    }
    const mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

// The kernel's rule for links in shared folders (fs.protected_symlinks): in a
// folder that is sticky and writable by everyone, a link is followed only when
// it belongs to the follower or to the folder's owner.
void RefuseForeignLink(const std::filesystem::path& target, const std::filesystem::path& link,
                       const struct stat& linkStat) {
    struct stat folder {};
    if (stat(FolderOf(link).c_str(), &folder) != 0) return;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (shared && linkStat.st_uid != geteuid() && linkStat.st_uid != folder.st_uid)
        throw FileError(FileError::Action::Write, target, FileProblem::ForeignLink);
}

// Follows symbolic links in the last part of target to the file they lead to,
// which may not exist yet (a link to a file still to be made). A relative link
// is relative to the link's own folder.
std::filesystem::path FollowLinks(const std::filesystem::path& target) {
    std::filesystem::path path = target;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        if (hops == 40) Fail(FileError::Action::Write, target, ELOOP);
        std::string text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t got = readlink(path.c_str(), text.data(), text.size());
            if (got < 0) Fail(FileError::Action::Write, target, errno);
            if (static_cast<size_t>(got) < text.size()) {
                text.resize(static_cast<size_t>(got));
                break;
            }
            text.resize(text.size() * 2);
        }
        RefuseForeignLink(target, path, st);
        const std::filesystem::path next(text);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
}

bool ProcFdAvailable() { return access("/proc/self/fd", X_OK) == 0; }

// Files the kernel makes up as they are read (/proc, /sys and their kind) give
// a size that means nothing (0 or 4,096 whatever they hold): read as streams.
bool OnKernelFileSystem(int fd) {
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x62656570:  // configfs
    case 0x73636673:  // securityfs
    case 0x63677270:  // cgroup2
    case 0x27e0eb:    // cgroup
        return true;
    default:
        return false;
    }
}

// What tells that a file was written to: its size, modification and change times.
void Stamp(const struct stat& st, uint64_t (&stamp)[5]) {
    stamp[0] = static_cast<uint64_t>(st.st_size);
    stamp[1] = static_cast<uint64_t>(st.st_mtim.tv_sec);
    stamp[2] = static_cast<uint64_t>(st.st_mtim.tv_nsec);
    stamp[3] = static_cast<uint64_t>(st.st_ctim.tv_sec);
    stamp[4] = static_cast<uint64_t>(st.st_ctim.tv_nsec);
}

// The extended attributes of a file by name, POSIX access lists among them
// (system.posix_acl_access); nothing when the file system has none.
std::vector<std::pair<std::string, std::string>> ExtendedAttributes(const char* path,
                                                                    bool& failed) {
    std::vector<std::pair<std::string, std::string>> found;
    ssize_t size = listxattr(path, nullptr, 0);
    if (size <= 0) {
        if (size < 0 && errno != ENOTSUP && errno != ENOSYS) failed = true;
        return found;
    }
    std::string names(static_cast<size_t>(size), '\0');
    size = listxattr(path, names.data(), names.size());
    if (size < 0) {
        failed = true;
        return found;
    }
    names.resize(static_cast<size_t>(size));
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty()) continue;
        const ssize_t length = getxattr(path, name.c_str(), nullptr, 0);
        std::string value(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        if (length < 0 || getxattr(path, name.c_str(), value.data(), value.size()) != length) {
            failed = true;
            continue;
        }
        found.emplace_back(name, std::move(value));
    }
    return found;
}

}  // namespace

FileIdentity IdentityOfName(const std::filesystem::path& path) noexcept {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? IdentityOf(st) : FileIdentity{};
}

bool NameHoldsSomething(const std::filesystem::path& path, bool followLinks) noexcept {
    struct stat st {};
    return (followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0;
}

bool NameIsFolder(const std::filesystem::path& path) noexcept {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct InputFile::PlatformState {
    // A byte taken while finding out whether a pipe has a writer.
    int pending = -1;
    // An ordinary file's size and the seconds and nanoseconds of its
    // modification and change times at opening, looked at again at its end.
    uint64_t stamp[5] = {};
    // Where reading began: standard input may come part read (a shell's
    // `read` took the first line), and only the rest is the input.
    uint64_t start = 0;
};

struct ReplacingFile::PlatformState {
    // The temporary file has no name yet (O_TMPFILE) until Commit links it in.
    bool unnamed = false;
    // Its place in the list of names the signal handler removes; -1 when none.
    int slot = -1;
};

InputFile::InputFile(std::filesystem::path path)
    : path_(std::move(path)), platform_(std::make_unique<PlatformState>()) {
    // Non-blocking, so that opening a named pipe nobody writes into returns at
    // once instead of waiting for ever; Classify waits a while, then blocks again.
    int fd;
    do fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) Fail(FileError::Action::Read, path_, errno);
    handle_ = fd;
    try {
        Classify(true);
    } catch (...) {
        Close();
        throw;
    }
}

InputFile::InputFile(StandardStreamTag, std::filesystem::path shownName)
    : path_(std::move(shownName)),
      handle_(STDIN_FILENO),
      owned_(false),
      platform_(std::make_unique<PlatformState>()) {
    Classify(false);
}

void InputFile::Classify(bool openedByName) {
    const int fd = Descriptor(handle_);
    struct stat st {};
    if (fstat(fd, &st) != 0) Fail(FileError::Action::Read, path_, errno);
    identity_ = IdentityOf(st);

    if (S_ISDIR(st.st_mode)) throw FileError(FileError::Action::Read, path_, FileProblem::Folder);
    // A terminal ends when the user says so (Ctrl+D); /dev/zero and the random
    // devices never do, and would fill the disk.
    if (S_ISCHR(st.st_mode) && !isatty(fd))
        throw FileError(FileError::Action::Read, path_, FileProblem::Device);
    if (S_ISREG(st.st_mode) && !OnKernelFileSystem(fd)) {
        const off_t at = openedByName ? 0 : lseek(fd, 0, SEEK_CUR);
        const auto whole = static_cast<uint64_t>(st.st_size);
        platform_->start = at > 0 ? static_cast<uint64_t>(at) : 0;
        size_ = whole > platform_->start ? whole - platform_->start : 0;
        Stamp(st, platform_->stamp);
    }

    if (!openedByName)
        return;  // standard input's flags are shared with other processes: left alone
    if (S_ISFIFO(st.st_mode)) {
        // Linux reports nothing on a pipe nobody has opened for writing yet, so
        // poll waits for the writer, its first bytes, or its leaving.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::seconds(kPipeWriterWaitSeconds);
        pollfd watch{fd, POLLIN, 0};
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            const int ready = poll(&watch, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
            if (ready > 0) break;
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) Fail(FileError::Action::Read, path_, errno);
            // Still nothing: a writer that is there but quiet makes read say
            // "try again"; with none, read says the pipe has ended.
            uint8_t byte = 0;
            const ssize_t got = read(fd, &byte, 1);
            if (got == 1) {
                platform_->pending = byte;
                break;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            throw FileError(FileError::Action::Read, path_, FileProblem::NoPipeWriter);
        }
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

InputFile::~InputFile() { Close(); }

size_t InputFile::Read(uint8_t* buffer, size_t count) {
    size_t total = 0;
    if (platform_->pending >= 0 && count > 0) {
        buffer[0] = static_cast<uint8_t>(platform_->pending);
        platform_->pending = -1;
        total = 1;
    }
    while (total < count && !ended_) {
        // Only a stream can keep a read waiting; a file's reads always return.
        if (!size_ && StopArmed()) WaitForInputOrStop(Descriptor(handle_), path_);
        const ssize_t got = read(Descriptor(handle_), buffer + total, count - total);
        if (got < 0) {
            if (errno == EINTR) {
                GiveUpIfStopped(FileError::Action::Read, path_);
                continue;
            }
            // A standard input left non-blocking by whoever started us.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd watch{Descriptor(handle_), POLLIN, 0};
                if (poll(&watch, 1, -1) < 0 && errno == EINTR)
                    GiveUpIfStopped(FileError::Action::Read, path_);
                continue;
            }
            Fail(FileError::Action::Read, path_, errno);
        }
        if (got == 0) ended_ = true;
        total += static_cast<size_t>(got);
    }
    delivered_ += total;
    if (ended_ && size_) {
        struct stat st {};
        uint64_t now[5] = {};
        if (fstat(Descriptor(handle_), &st) == 0) Stamp(st, now);
        const bool sameStamp = std::memcmp(now, platform_->stamp, sizeof now) == 0;
        if (const auto refusal = ReadEndRefusal(*size_, delivered_, sameStamp))
            throw FileError(FileError::Action::Read, path_, *refusal);
    }
    return total;
}

bool InputFile::ReadLast(uint8_t* buffer, size_t count) {
    if (!size_ || *size_ < count || handle_ < 0) return false;
    size_t got = 0;
    while (got < count) {
        const ssize_t n = pread(Descriptor(handle_), buffer + got, count - got,
                                static_cast<off_t>(platform_->start + *size_ - count + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(FileError::Action::Read, path_, errno);
        // Shorter than at opening: the reading proper will say so.
        if (n == 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

void InputFile::Close() noexcept {
    if (handle_ >= 0 && owned_) close(Descriptor(handle_));
    handle_ = -1;
}

ReplacingFile::ReplacingFile(std::filesystem::path target, ReplaceChoice choice)
    : OutputFile(std::move(target)), choice_(choice), platform_(std::make_unique<PlatformState>()) {
    // "outdir/" names a folder whether or not one is there.
    if (!name_.empty() && !name_.has_filename())
        throw FileError(FileError::Action::Write, name_, FileProblem::Folder);
    destination_ = FollowLinks(name_);

    struct stat st {};
    if (stat(destination_.c_str(), &st) == 0) {
        const NameState state = StateOf(st);
        if (const auto refusal = RefusalOfName(state.holds))
            throw FileError(FileError::Action::Write, name_, *refusal);
        existing_ = state.identity;
    } else if (errno != ENOENT) {
        Fail(FileError::Action::Write, name_, errno);
    }

    // Owner only while the bytes go in: a decrypted file is the user's plaintext.
    if (unnamedAllowed.load() && ProcFdAvailable()) {
        const int fd = open(FolderOf(destination_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            handle_ = fd;
            platform_->unnamed = true;
            return;
        }
        // Not on this file system or kernel: a named file says why it cannot be made, if so.
    }
    for (int attempt = 0;; ++attempt) {
        temporary_ = TemporaryName(destination_);
        const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            handle_ = fd;
            platform_->slot = RememberTemporaryName(temporary_);
            return;
        }
        if ((errno != EEXIST && errno != EINTR) || attempt == 100) {
            const int error = errno;
            temporary_.clear();
            Fail(FileError::Action::Write, name_, error);
        }
    }
}

ReplacingFile::~ReplacingFile() {
    if (!committed_) Discard();
}

void ReplacingFile::Write(const uint8_t* data, size_t count) {
    while (count > 0) {
        // A write that stops short (a file-size limit, the last free block) is
        // followed by one that names the reason.
        const ssize_t put = write(Descriptor(handle_), data, count);
        if (put < 0) {
            if (errno == EINTR) continue;
            Fail(FileError::Action::Write, name_, errno);
        }
        data += put;
        count -= static_cast<size_t>(put);
    }
}

void ReplacingFile::Flush() {
    if (fsync(Descriptor(handle_)) != 0) Fail(FileError::Action::Write, name_, errno);
    flushed_ = true;
}

namespace {

// The POSIX steps of a commit. The destination's links were followed when the
// output was made; what its name holds now is looked at as it is.
class PosixPlacement final : public PlacementSteps {
public:
    PosixPlacement(int fd, const std::filesystem::path& destination,
                   const std::filesystem::path& shown, std::filesystem::path& temporary, int& slot,
                   bool unnamed)
        : fd_(fd),
          destination_(destination),
          shown_(shown),
          temporary_(temporary),
          slot_(slot),
          unnamed_(unnamed) {}

    NameState LookAtName() override {
        if (lstat(destination_.c_str(), &seen_) == 0) return StateOf(seen_);
        if (errno != ENOENT) Fail(FileError::Action::Write, shown_, errno);
        return {};
    }

    void PlaceReplacing() override {
        const struct stat old = seen_;
        // Read now, while the old file still has its name, and given to the new
        // one once that has its final name.
        extras_ = ExtendedAttributes(destination_.c_str(), extrasFailed_);
        // The replaced file's owner and group, so that the file stays whose it
        // was. The owner comes first: changing it clears set-id bits. Without
        // the right to give the owner, the group alone may still be ours to
        // give. The mode stays 0600 until the file has its final name: until
        // then a process killed would leave it under the temporary one.
        if (fchown(fd_, old.st_uid, old.st_gid) != 0 &&
            fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // The new file stays ours, and the user is told.
        }
        struct stat now {};
        remarks.ownerNotKept =
            fstat(fd_, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid);
        remarks.otherNames = old.st_nlink > 1 ? static_cast<uint32_t>(old.st_nlink - 1) : 0;

        // linkat cannot replace: a temporary name first, then renamed over.
        if (unnamed_) LinkIn(true);
        if (rename(temporary_.c_str(), destination_.c_str()) != 0)
            Fail(FileError::Action::Write, shown_, errno);
        mode_ = old.st_mode & 0777;
    }

    bool PlaceWhereNothingIs() override {
        mode_ = NewFileMode(FolderOf(destination_));
        // The unnamed file gets its final name straight away; linkat never
        // replaces a name that is taken.
        if (unnamed_ && temporary_.empty()) return LinkIn(false);
        if (renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, destination_.c_str(),
                      RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS) Fail(FileError::Action::Write, shown_, errno);
        // A file system (or kernel) without a rename that refuses to replace: a
        // second name, which link(2) never puts over a file, then the first goes.
        if (link(temporary_.c_str(), destination_.c_str()) == 0) {
            // Should the temporary name stay, it is the same file, already complete.
            unlink(temporary_.c_str());
            return true;
        }
        if (errno == EEXIST) return false;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
            Fail(FileError::Action::Write, shown_, errno);
        // Nor hard links (FAT and its kind): a rename straight after one more
        // look, the narrowest gap such a file system leaves.
        struct stat st {};
        if (lstat(destination_.c_str(), &st) == 0) return false;
        if (rename(temporary_.c_str(), destination_.c_str()) != 0)
            Fail(FileError::Action::Write, shown_, errno);
        return true;
    }

    // The mode the placed file is to have: the old file's, or a new file's there.
    mode_t Mode() const { return mode_; }
    const std::vector<std::pair<std::string, std::string>>& Extras() const { return extras_; }
    bool ExtrasFailed() const { return extrasFailed_; }

    ReplaceRemarks remarks;

private:
    // Links the unnamed file in under its final name (false when that is
    // taken) or, with temporary, under a free temporary name, which the signal
    // handlers know until the rename.
    bool LinkIn(bool temporary) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0;; ++attempt) {
            const std::filesystem::path name =
                temporary ? TemporaryName(destination_) : destination_;
            if (temporary) {
                temporary_ = name;
                slot_ = RememberTemporaryName(temporary_);
            }
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return true;
            const int error = errno;
            if (temporary) {
                ForgetTemporaryName(slot_);
                slot_ = -1;
                temporary_.clear();
            }
            if (error == EEXIST && !temporary) return false;
            if (error != EEXIST || attempt == 100) Fail(FileError::Action::Write, shown_, error);
        }
    }

    int fd_;
    const std::filesystem::path& destination_;
    const std::filesystem::path& shown_;
    std::filesystem::path& temporary_;
    int& slot_;
    bool unnamed_;
    struct stat seen_ {};
    mode_t mode_ = 0600;
    std::vector<std::pair<std::string, std::string>> extras_;
    bool extrasFailed_ = false;
};

}  // namespace

void ReplacingFile::Commit() {
    const int fd = Descriptor(handle_);
    if (!flushed_) Flush();
    const StopsHeldBack held;

    // Where the result goes, and whether at all, is the policy's (FilePolicy.h).
    PosixPlacement steps(fd, destination_, name_, temporary_, platform_->slot, platform_->unnamed);
    const NameState atStart = existing_.known ? NameState{NameHolds::File, existing_} : NameState{};
    PlaceByPolicy(steps, atStart, choice_, name_);
    committed_ = true;
    ForgetTemporaryName(platform_->slot);
    platform_->slot = -1;
    handle_ = -1;
    remarks_ = steps.remarks;

    // In place. What follows cannot take it back: failures are remarks, not errors.
    // The mode first, then the access list, which sets the group bits to its mask.
    struct stat now {};
    if (fstat(fd, &now) != 0 || (now.st_mode & 07777) != steps.Mode())
        remarks_.modeNotKept = fchmod(fd, steps.Mode()) != 0;
    bool extrasFailed = steps.ExtrasFailed();
    for (const auto& [attribute, value] : steps.Extras()) {
        // One the new file already has as it was (a security label the folder
        // gave it) needs no setting, which an ordinary user may not be allowed.
        std::string present(value.size(), '\0');
        if (fgetxattr(fd, attribute.c_str(), present.data(), present.size()) ==
                static_cast<ssize_t>(value.size()) &&
            present == value)
            continue;
        if (fsetxattr(fd, attribute.c_str(), value.data(), value.size(), 0) != 0)
            extrasFailed = true;
    }
    remarks_.extrasNotKept = extrasFailed;
    // fsync has already said whether the bytes reached the disk.
    close(fd);
    // The new name itself is in the folder: without this a power cut may lose it.
    const int folder = open(FolderOf(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

void ReplacingFile::Discard() noexcept {
    if (handle_ >= 0) close(Descriptor(handle_));
    handle_ = -1;
    if (!temporary_.empty() && !committed_) unlink(temporary_.c_str());
    temporary_.clear();
    ForgetTemporaryName(platform_->slot);
    platform_->slot = -1;
}

StandardOutput::StandardOutput(std::filesystem::path shownName)
    : OutputFile(std::move(shownName)), handle_(STDOUT_FILENO) {
    struct stat st {};
    if (fstat(STDOUT_FILENO, &st) != 0) Fail(FileError::Action::Write, name_, errno);
    identity_ = IdentityOf(st);
}

void StandardOutput::Write(const uint8_t* data, size_t count) {
    while (count > 0) {
        const ssize_t put = write(Descriptor(handle_), data, count);
        if (put < 0) {
            if (errno == EINTR) {
                GiveUpIfStopped(FileError::Action::Write, name_);
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd watch{Descriptor(handle_), POLLOUT, 0};
                if (poll(&watch, 1, -1) < 0 && errno == EINTR)
                    GiveUpIfStopped(FileError::Action::Write, name_);
                continue;
            }
            Fail(FileError::Action::Write, name_, errno);
        }
        data += put;
        count -= static_cast<size_t>(put);
    }
}

void StandardOutput::Commit() {
    // Every byte has been handed to the system; a pipe or terminal has nothing to flush.
}

void AllowUnnamedTemporaryFiles(bool allowed) { unnamedAllowed.store(allowed); }
