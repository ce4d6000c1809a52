// File failures only a POSIX system lets a test bring about: folders nobody may
// create files in, a full disk through the file-size limit, a file that is
// shorter than its size says, symbolic links, pipes, sockets and device nodes
// as outputs, pipes and devices as inputs, permissions, and processes killed
// halfway. Each must leave no partial or temporary file and lose nothing.

#include "cipher/CipherTestHooks.h"
#include "native/cipher/FileTestSupport.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>

namespace {

// A result larger than the 100,000-byte file size limit of the full-disk test.
class PosixFileFault : public OperationFiles {
protected:
    PosixFileFault() : OperationFiles(Noise(300'005, 4), Counting(1000, 8)) {}
};

// Places where no file can be created, even by root.
TEST_P(PosixFileFault, OutputWhereNoFileCanBeCreatedIsAWriteError) {
    for (const char* folder : {"/proc", "/sys"}) {
        if (!fs::is_directory(folder)) continue;
        const fs::path chosen = fs::path(folder) / "zelvora-test.dvp";
        const FileError e = CatchFileError([&] { Run(input, chosen); });
        EXPECT_EQ(e.GetAction(), FileError::Action::Write) << folder;
        EXPECT_EQ(e.Path(), chosen);
        EXPECT_EQ(e.Problem(), FileProblem::System);
        EXPECT_NE(e.System().code, 0u);
        EXPECT_FALSE(fs::exists(chosen));
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

TEST_P(PosixFileFault, OutputInReadOnlyFolderIsAWriteErrorKeepingTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes through permission bits";
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const FileError e = CatchFileError([&] { Run(input, output); });
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), output);
    EXPECT_EQ(e.Problem(), FileProblem::System);
    EXPECT_EQ(e.System(), (SystemError{EACCES, SystemErrorKind::NoAccess}));
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// Lowers the file-size limit for the life of the object, with SIGXFSZ ignored so
// that a write past it fails with EFBIG, as on a full disk, instead of ending
// the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    bool Ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool ok_ = false;
};

// The disk fills up partway through the output.
TEST_P(PosixFileFault, FullDiskIsAWriteErrorLeavingNoPartialFile) {
    FileError e(FileError::Action::Read, {}, FileProblem::System);
    {
        FileSizeLimit limit(100'000);
        ASSERT_TRUE(limit.Ok());
        e = CatchFileError([&] { Run(input, output); });
    }
    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), output);
    EXPECT_EQ(e.Problem(), FileProblem::FileTooLarge);
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// The input in place of the output, with no room for the result: the input
// itself must survive. (Only encryption may write onto its input.)
TEST_F(FileCipher, FullDiskWithInputAsOutputKeepsTheInput) {
    const fs::path input = dir / "input";
    const Bytes before = Noise(300'005, 4);
    WriteBytes(input, before);
    FileError e(FileError::Action::Read, {}, FileProblem::System);
    {
        FileSizeLimit limit(100'000);
        ASSERT_TRUE(limit.Ok());
        e = CatchFileError([&] { cipher.FileEncrypt(input, input); });
    }
    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), input);
    EXPECT_EQ(e.Problem(), FileProblem::FileTooLarge);
    EXPECT_TRUE(ReadBytes(input) == before);
    EXPECT_EQ(Names(), std::set<std::string>{"input"});
}

// A sysfs file says 4096 bytes and holds a few: the kernel's files are read as
// streams, to their real end, instead of failing as a file that shrank.
TEST_F(FileCipher, KernelFileIsReadToItsRealEnd) {
    const fs::path made = "/sys/kernel/uevent_seqnum";
    std::error_code error;
    if (fs::file_size(made, error) != 4096 || error)
        GTEST_SKIP() << made << " is not there with its made-up size";
    ASSERT_EQ(cipher.FileEncryptOutcome(made, dir / "out"), cRijndael::FileOutcome::Written);
    ASSERT_EQ(cipher.FileDecryptOutcome(dir / "back", dir / "out"),
              cRijndael::FileOutcome::Written);
    const Bytes back = ReadBytes(dir / "back");
    EXPECT_FALSE(back.empty());
    EXPECT_LT(back.size(), 4096u);
}

// Another program writes into the input while it is read: shortened, grown,
// or rewritten at the same size. The result would mix old bytes and new; it is
// refused, the old output kept and no temporary file left. Held at the end of
// the first chunk by the engine's hook, so the write lands mid-run every time.
struct ChangeCase {
    const char* name;
    std::function<void(const fs::path&)> change;
    FileProblem reason;
};

class InputChangedMidRun : public FileCipher, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(InputChangedMidRun, IsARefusalKeepingTheOldOutput) {
    const Bytes plain = Noise(9'000'000, 31);
    WriteBytes(dir / "in", plain);
    // Times from long ago, so that a rewrite within the same clock tick as the
    // file's making still moves them.
    const timespec past[2] = {{1'000'000, 0}, {1'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "in").c_str(), past, 0), 0);
    const Bytes old = Counting(100, 3);
    WriteBytes(dir / "out", old);

    cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t chunks) {
        if (chunks == 1) GetParam().change(dir / "in");
    });
    const FileError e = CatchFileError([&] { cipher.FileEncryptOutcome(dir / "in", dir / "out"); });
    cipher_test_hooks::SetRijndaelChunkHook(nullptr);
    EXPECT_EQ(e.GetAction(), FileError::Action::Read);
    EXPECT_EQ(e.Path(), dir / "in");
    EXPECT_EQ(e.Problem(), GetParam().reason);
    EXPECT_EQ(ReadBytes(dir / "out"), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
}

void Overwrite(const fs::path& file, off_t at, const Bytes& bytes) {
    const int fd = open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputChangedMidRun,
    ::testing::Values(
        ChangeCase{"Shortened", [](const fs::path& f) { fs::resize_file(f, 5'000'000); },
                   FileProblem::FileShrank},
        ChangeCase{"Grown", [](const fs::path& f) { Overwrite(f, 9'000'000, Counting(10, 1)); },
                   FileProblem::FileChanged},
        // Behind the reading, so only the times tell.
        ChangeCase{"RewrittenBehind", [](const fs::path& f) { Overwrite(f, 10, Counting(10, 1)); },
                   FileProblem::FileChanged},
        ChangeCase{"RewrittenAhead",
                   [](const fs::path& f) { Overwrite(f, 8'000'000, Counting(10, 1)); },
                   FileProblem::FileChanged}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What the output name holds ----

// Every name in a folder, the temporary ones included.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A symbolic link as the output is written through: the file it leads to gets
// the result (its temporary file made in that file's folder), and the link stays.
struct LinkCase {
    const char* name;
    const char* linkText;  // the link dir/output, possibly through dir/hop
    bool targetExists;
};

TEST_P(PosixFileFault, SymbolicLinkOutputIsWrittenThrough) {
    const LinkCase cases[] = {
        {"relative, into another folder", "elsewhere/target", true},
        {"absolute", nullptr, true},
        {"through a second link", "hop", true},
        {"to a file still to be made", "elsewhere/target", false},
    };
    fs::create_directory(dir / "elsewhere");
    fs::create_symlink("elsewhere/target", dir / "hop");
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(output);
        fs::remove(dir / "elsewhere" / "target");
        if (c.targetExists) WriteBytes(dir / "elsewhere" / "target", old);
        const fs::path linkText = c.linkText ? fs::path(c.linkText) : dir / "elsewhere" / "target";
        fs::create_symlink(linkText, output);

        EXPECT_EQ(Run(input, output), 0);
        EXPECT_TRUE(fs::is_symlink(output));
        EXPECT_EQ(fs::read_symlink(output), linkText);
        EXPECT_TRUE(ReadBytes(dir / "elsewhere" / "target") == Result());
        EXPECT_EQ(NamesIn(dir / "elsewhere"), std::set<std::string>{"target"});
        EXPECT_EQ(Names(), (std::set<std::string>{"input", "output", "elsewhere", "hop"}));
    }
}

// A link in a sticky folder that everyone may write in (as /tmp) is followed
// only when it is the caller's or the folder owner's, as the kernel rules for
// its own opens: another user's link must not choose which file is written.
TEST_P(PosixFileFault, ForeignLinkInASharedStickyFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make links that belong to others";
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"another user's, sticky and shared", 01777, 0, 12345, false},
        {"the caller's own", 01777, 0, 0, true},
        {"the folder owner's", 01777, 12345, 12345, true},
        {"another user's, not sticky", 0777, 0, 12345, true},
        {"another user's, sticky, not writable by all", 01775, 0, 12345, true},
    };
    const fs::path shared = dir / "shared";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(shared);
        fs::create_directory(shared);
        ASSERT_EQ(chown(shared.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        WriteBytes(dir / "victim", old);
        const fs::path link = shared / "out";
        fs::create_symlink(dir / "victim", link);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, 0), 0);
        if (c.followed) {
            EXPECT_EQ(Run(input, link), 0);
            EXPECT_TRUE(ReadBytes(dir / "victim") == Result());
        } else {
            const FileError e = CatchFileError([&] { Run(input, link); });
            EXPECT_EQ(e.GetAction(), FileError::Action::Write);
            EXPECT_EQ(e.Path(), link);
            EXPECT_EQ(e.Problem(), FileProblem::ForeignLink);
            EXPECT_EQ(ReadBytes(dir / "victim"), old);
        }
        EXPECT_EQ(NamesIn(shared), std::set<std::string>{"out"});
    }
}

// An access list and extended attributes of the replaced file come over to the
// new one: a user the list lets read still can, and a group it shuts out stays
// shut out (the mask is not widened into the group bits).
TEST_P(PosixFileFault, ReplacedFileKeepsItsAccessListAndExtendedAttributes) {
    if (std::system(("setfacl -m u:nobody:r '" + output.string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no access lists on this file system (or no setfacl)";
    ASSERT_EQ(chmod(output.c_str(), 0600), 0);
    const bool userAttributes = setxattr(output.c_str(), "user.zelvora-test", "kept", 4, 0) == 0;
    const auto acl = [](const fs::path& f) {
        const std::string command = "getfacl -cp '" + f.string() + "' > '" + f.string() + ".acl'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        const Bytes text = ReadBytes(f.string() + ".acl");
        fs::remove(f.string() + ".acl");
        return std::string(text.begin(), text.end());
    };
    struct stat was {};
    ASSERT_EQ(stat(output.c_str(), &was), 0);
    ASSERT_EQ(was.st_mode & 0777, 0600u);
    const std::string before = acl(output);
    ASSERT_NE(before.find("user:nobody:r--"), std::string::npos) << before;

    EXPECT_EQ(Run(input, output), 0);
    EXPECT_TRUE(ReadBytes(output) == Result());
    EXPECT_EQ(acl(output), before);
    struct stat st {};
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the group bits are the list's mask, as before";
    if (userAttributes) {
        char value[16] = {};
        EXPECT_EQ(getxattr(output.c_str(), "user.zelvora-test", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
    EXPECT_FALSE(cipher.LastReplaceRemarks().Any());
}

// A pipe or a socket under the output's name is not a file to replace: refused
// before any work, naming the file, and left as it was.
TEST_P(PosixFileFault, PipeOrSocketAsOutputIsRefused) {
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path socketName = dir / "socket";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketName.native().size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, socketName.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    for (const fs::path& chosen : {pipe, socketName}) {
        SCOPED_TRACE(chosen.string());
        const FileError e = CatchFileError([&] { Run(input, chosen); });
        EXPECT_EQ(e.GetAction(), FileError::Action::Write);
        EXPECT_EQ(e.Path(), chosen);
        EXPECT_EQ(e.Problem(), FileProblem::SpecialFile);
    }
    close(sock);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_socket(socketName));
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output", "pipe", "socket"}));
}

// ---- Permissions ----

// The replaced file's mode comes back as it was: a private file stays private.
TEST_P(PosixFileFault, ReplacedFileKeepsItsMode) {
    for (const mode_t mode : {0600, 0640, 0604, 0444, 0750}) {
        SCOPED_TRACE(mode);
        WriteBytes(output, old);
        ASSERT_EQ(chmod(output.c_str(), mode), 0);
        EXPECT_EQ(Run(input, output), 0);
        struct stat st {};
        ASSERT_EQ(stat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_TRUE(ReadBytes(output) == Result());
        fs::remove(output);
    }
}

// Owner and group too, where the process may give them (root may).
TEST_P(PosixFileFault, ReplacedFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    ASSERT_EQ(chown(output.c_str(), 4321, 4322), 0);
    EXPECT_EQ(Run(input, output), 0);
    struct stat st {};
    ASSERT_EQ(stat(output.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
}

// A new file gets what any new file of the user gets: 0666 less the umask.
TEST_P(PosixFileFault, NewFileGetsTheUsualMode) {
    for (const mode_t mask : {022, 027, 077}) {
        SCOPED_TRACE(mask);
        fs::remove(output);
        const mode_t saved = umask(mask);
        const int32_t result = Run(input, output);
        umask(saved);
        EXPECT_EQ(result, 0);
        struct stat st {};
        ASSERT_EQ(stat(output.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    }
}

// ---- Inputs that are not ordinary files ----

// Feeds bytes into a named pipe from a thread, as a program writing into it would.
class PipeWriter {
public:
    PipeWriter(fs::path pipe, Bytes bytes) : pipe_(std::move(pipe)) {
        previous_ = std::signal(SIGPIPE, SIG_IGN);
        thread_ = std::thread([this, bytes = std::move(bytes)] {
            const int fd = open(pipe_.c_str(), O_WRONLY | O_CLOEXEC);
            for (size_t at = 0; fd >= 0 && at < bytes.size();) {
                const ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
                if (put <= 0) break;
                at += static_cast<size_t>(put);
            }
            if (fd >= 0) close(fd);
        });
    }
    ~PipeWriter() {
        // A reader that never came, or left early, must not keep the writer waiting.
        const int fd = open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
        thread_.join();
        std::signal(SIGPIPE, previous_);
    }

private:
    fs::path pipe_;
    std::thread thread_;
    void (*previous_)(int) = SIG_DFL;
};

// A named pipe is read to its end, across chunk boundaries: decryption has to
// find the last block without knowing the length in advance.
TEST_P(PosixFileFault, NamedPipeInputIsReadToItsEnd) {
    const fs::path pipe = dir / "pipe";
    for (const size_t n : {0, 17, 3'999'999, 4'000'000, 4'000'017, 8'000'005}) {
        SCOPED_TRACE(n);
        const Bytes plain = Noise(n, n);
        Bytes encrypted;
        cipher.ArrayEncrypt(plain, encrypted, 1);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        {
            PipeWriter writer(pipe, GetParam().encrypt ? plain : encrypted);
            EXPECT_EQ(Run(pipe, output), 0);
        }
        EXPECT_TRUE(ReadBytes(output) == (GetParam().encrypt ? encrypted : plain));
        fs::remove(pipe);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// A stream's length is known only at its end; a bad one is refused then, and
// the old output stays.
TEST_F(FileCipher, NamedPipeOfBadLengthIsRefusedAtItsEnd) {
    const fs::path pipe = dir / "pipe";
    const Bytes old = Counting(1000, 8);
    WriteBytes(dir / "output", old);
    for (const size_t n : {0, 17, 4'000'008, 4'000'015}) {
        SCOPED_TRACE(n);
        messages.clear();
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        {
            PipeWriter writer(pipe, Noise(n, 3));
            EXPECT_EQ(cipher.FileDecrypt(dir / "output", pipe), 1);
        }
        EXPECT_EQ(messages, std::vector<std::string>{
                                "File Size Error - ciphertext file not a multiple of block size"});
        EXPECT_EQ(ReadBytes(dir / "output"), old);
        fs::remove(pipe);
    }
    EXPECT_EQ(Names(), std::set<std::string>{"output"});
}

// Nobody opens the pipe for writing: after a while, a clear failure instead of
// waiting for ever.
TEST_P(PosixFileFault, NamedPipeWithoutWriterIsAReadError) {
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const FileError e = CatchFileError([&] { Run(pipe, output); });
    EXPECT_EQ(e.GetAction(), FileError::Action::Read);
    EXPECT_EQ(e.Path(), pipe);
    EXPECT_EQ(e.Problem(), FileProblem::NoPipeWriter);
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output", "pipe"}));
}

// /proc files say they are empty and are not; all their bytes are read, as for
// a file that grows while it is read.
TEST_F(FileCipher, FileLongerThanItsSizeIsReadToItsEnd) {
    const fs::path proc = "/proc/self/cmdline";
    std::error_code error;
    if (fs::file_size(proc, error) != 0 || error)
        GTEST_SKIP() << proc << " is not there to stand in for a growing file";
    const Bytes text = ReadBytes(proc);
    ASSERT_FALSE(text.empty());
    Bytes expected;
    cipher.ArrayEncrypt(text, expected, 1);
    EXPECT_EQ(cipher.FileEncrypt(proc, dir / "output"), 0);
    EXPECT_TRUE(ReadBytes(dir / "output") == expected);
}

// Devices that never end are refused, not read until the disk is full.
TEST_P(PosixFileFault, EndlessDeviceInputIsRefused) {
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        const FileError e = CatchFileError([&] { Run(device, output); });
        EXPECT_EQ(e.GetAction(), FileError::Action::Read);
        EXPECT_EQ(e.Path(), fs::path(device));
        EXPECT_EQ(e.Problem(), FileProblem::Device);
    }
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

INSTANTIATE_TEST_SUITE_P(Both, PosixFileFault,
                         ::testing::Values(Operation{"FileEncrypt", true},
                                           Operation{"FileDecrypt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- In a child process: private mounts, signals, processes killed halfway ----

// What a child reports through its exit code: gtest's checks do not reach the
// parent from there.
constexpr int kChildDone = 0;
constexpr int kChildFailed = 1;
constexpr int kChildNotPermitted = 77;

template <typename F>
pid_t StartChild(F&& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = kChildFailed;
        try {
            code = body();
        } catch (...) {}
        _exit(code);
    }
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

// A device node under the output's name: replacing it would break the system
// when run as root against a real device. The node is made on a tmpfs in a
// mount namespace of the child's own, so that nothing of it outlives the test
// and the test's folder may be on a file system that forbids devices.
TEST_F(FileCipher, DeviceNodeAsOutputIsRefusedAndKept) {
    const pid_t pid = StartChild([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("zelvora-test", dir.c_str(), "tmpfs", 0, "mode=0700") != 0)
            return kChildNotPermitted;
        const fs::path device = dir / "null";
        if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return kChildNotPermitted;
        WriteBytes(dir / "input", Counting(100));
        Bytes encrypted;
        cipher.ArrayEncrypt(Counting(100), encrypted, 1);
        WriteBytes(dir / "input.dvp", encrypted);
        for (const bool encrypt : {true, false}) {
            try {
                encrypt ? cipher.FileEncrypt(dir / "input", device)
                        : cipher.FileDecrypt(device, dir / "input.dvp");
                return kChildFailed;
            } catch (const FileError& e) {
                if (e.Path() != device || e.Problem() != FileProblem::SpecialFile)
                    return kChildFailed;
            }
        }
        struct stat st {};
        if (stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode) || st.st_rdev != makedev(1, 3))
            return kChildFailed;
        return NamesIn(dir) == std::set<std::string>{"input", "input.dvp", "null"} ? kChildDone
                                                                                   : kChildFailed;
    });
    const int status = WaitFor(pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kChildNotPermitted)
        GTEST_SKIP() << "no private mount namespace or device node allowed here";
    EXPECT_EQ(WEXITSTATUS(status), kChildDone);
    EXPECT_TRUE(Names().empty()) << "the node was on the child's own tmpfs";
}

// The temporary file holds the user's plaintext while a decryption runs: it has
// no name at all where the system allows, or else one only its owner may open,
// whatever the umask.
TEST_F(FileCipher, TemporaryFileIsUnnamedOrPrivate) {
    const int probe = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe >= 0) {
        close(probe);
        ReplacingFile unnamed(dir / "out");
        unnamed.Write(Counting(100).data(), 100);
        EXPECT_TRUE(Names().empty());
    }

    AllowUnnamedTemporaryFiles(false);
    const mode_t saved = umask(0);
    {
        ReplacingFile named(dir / "out");
        named.Write(Counting(100).data(), 100);
        const std::set<std::string> names = Names();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names.begin()->rfind(".zelvora-", 0), 0u) << *names.begin();
        struct stat st {};
        ASSERT_EQ(stat((dir / *names.begin()).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    umask(saved);
    AllowUnnamedTemporaryFiles(true);
    EXPECT_TRUE(Names().empty());
}

// A child encrypts from a pipe into an existing output and is ended halfway,
// once more than a chunk has gone through: the old output survives byte for
// byte, and no temporary file is left.
struct KillCase {
    const char* name;
    int signal;
    bool unnamed;   // O_TMPFILE allowed
    bool leftOver;  // a named temporary file that SIGKILL gives no chance to remove
};

std::ostream& operator<<(std::ostream& os, const KillCase& c) { return os << c.name; }

class KilledMidFile : public FileCipher, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledMidFile, LeavesTheOldOutputAndNoTemporaryFile) {
    const KillCase& c = GetParam();
    const fs::path pipe = dir / "pipe";
    const fs::path output = dir / "output";
    const Bytes old = Counting(1000, 8);
    WriteBytes(output, old);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    const pid_t pid = StartChild([&] {
        AllowUnnamedTemporaryFiles(c.unnamed);
        // SIGQUIT and SIGABRT would leave a core file where the tests run.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        InstallFileSignalHandling();
        cipher.FileEncrypt(pipe, output);
        return kChildDone;  // the pipe never ends, so this is not reached
    });
    // Once the pipe has taken more than a chunk and a pipe's buffer, the child
    // has written its first chunk and waits for the rest.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const int fd = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const Bytes data = Noise(4'000'000 + 1'000'000, 21);
    size_t at = 0;
    while (at < data.size()) {
        const ssize_t put = write(fd, data.data() + at, data.size() - at);
        if (put <= 0) break;
        at += static_cast<size_t>(put);
    }
    EXPECT_EQ(at, data.size()) << "the child stopped reading";

    kill(pid, c.signal);
    const int status = WaitFor(pid);
    close(fd);
    std::signal(SIGPIPE, previous);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;

    EXPECT_EQ(ReadBytes(output), old);
    std::set<std::string> names = Names();
    if (c.leftOver) {
        // All that remains possible: owner-only, so nobody else reads it.
        ASSERT_EQ(names.size(), 3u);
        for (const std::string& name : names) {
            if (name.rfind(".zelvora-", 0) != 0) continue;
            struct stat st {};
            ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            EXPECT_GE(st.st_size, 4'000'000);
            names.erase(name);
            break;
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"output", "pipe"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledMidFile,
                         ::testing::Values(KillCase{"KillUnnamed", SIGKILL, true, false},
                                           KillCase{"TermUnnamed", SIGTERM, true, false},
                                           KillCase{"TermNamed", SIGTERM, false, false},
                                           KillCase{"IntNamed", SIGINT, false, false},
                                           KillCase{"HupNamed", SIGHUP, false, false},
                                           // Every other signal that ends a process cleans up too.
                                           KillCase{"QuitNamed", SIGQUIT, false, false},
                                           KillCase{"AbrtNamed", SIGABRT, false, false},
                                           KillCase{"Usr1Named", SIGUSR1, false, false},
                                           KillCase{"PipeNamed", SIGPIPE, false, false},
                                           KillCase{"AlrmNamed", SIGALRM, false, false},
                                           KillCase{"RealTimeNamed", SIGRTMIN + 3, false, false},
                                           KillCase{"KillNamed", SIGKILL, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the program's signal handling, a file-size limit is a failure that says
// so instead of SIGXFSZ ending the process without a word.
TEST_F(FileCipher, FileSizeLimitIsAFileTooLargeFailure) {
    WriteBytes(dir / "input", Noise(300'000, 2));
    const pid_t pid = StartChild([&] {
        InstallFileSignalHandling();
        rlimit lowered{100'000, RLIM_INFINITY};
        getrlimit(RLIMIT_FSIZE, &lowered);
        lowered.rlim_cur = 100'000;
        if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) return kChildNotPermitted;
        try {
            cipher.FileEncrypt(dir / "input", dir / "output");
        } catch (const FileError& e) {
            return e.Problem() == FileProblem::FileTooLarge && e.Path() == dir / "output"
                       ? kChildDone
                       : kChildFailed;
        }
        return kChildFailed;
    });
    const int status = WaitFor(pid);
    ASSERT_TRUE(WIFEXITED(status))
        << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), kChildDone);
    EXPECT_EQ(Names(), std::set<std::string>{"input"});
}

// ---- Decrypting onto itself, by names only POSIX has ----

TEST_F(FileCipher, DecryptOntoItselfThroughALinkOrStandardInputIsRefused) {
    Bytes encrypted;
    cipher.ArrayEncrypt(Noise(100, 5), encrypted, 1);
    WriteBytes(dir / "file.dvp", encrypted);
    fs::create_symlink("file.dvp", dir / "link");

    EXPECT_EQ(cipher.FileDecryptOutcome(dir / "link", dir / "file.dvp"),
              cRijndael::FileOutcome::OutputIsInput);
    EXPECT_EQ(cipher.FileDecryptOutcome(dir / "file.dvp", dir / "link"),
              cRijndael::FileOutcome::OutputIsInput);

    // Standard input redirected from the file, as in "zelvora-cli decrypt-file - f < f".
    const int saved = dup(STDIN_FILENO);
    const int fd = open((dir / "file.dvp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    dup2(fd, STDIN_FILENO);
    close(fd);
    std::optional<cRijndael::FileOutcome> outcome;
    {
        InputFile in(kStandardStream, "standard input");
        ReplacingFile out(dir / "file.dvp");
        outcome = cipher.FileDecryptOutcome(out, in);
    }
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_EQ(outcome, cRijndael::FileOutcome::OutputIsInput);

    EXPECT_TRUE(messages.empty()) << "the callers word it";
    EXPECT_TRUE(ReadBytes(dir / "file.dvp") == encrypted);
    EXPECT_EQ(Names(), (std::set<std::string>{"file.dvp", "link"}));
}

// ---- Placing only where nothing is, on every file system ----

// Runs this test program again under strace, with a system call made to fail as
// asked, for the one disabled test named: its checks are its exit code. False
// (and the test skipped) where there is no strace that may trace here.
bool RunUnderStrace(const std::string& inject, const std::string& test, const fs::path& log,
                    int& status) {
    if (std::system("strace -qq -e trace=none true >/dev/null 2>&1") != 0) return false;
    // A sanitizer's leak check cannot run under ptrace; the rest of its checks can.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o '" + log.string() +
                                "' -e trace=" + inject.substr(0, inject.find(':')) +
                                " -e inject=" + inject + " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests --gtest_filter=" + test +
                                " >'" + log.string() + ".out' 2>&1";
    status = std::system(command.c_str());
    return true;
}

std::string TextOf(const fs::path& file) {
    const Bytes bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// A named temporary file (no O_TMPFILE) put where nothing is by renameat2's
// RENAME_NOREPLACE, or, where the file system has no such rename (EINVAL, made
// here by strace), by link(2), which never replaces either: the result is in
// place, and a file that appeared meanwhile is kept.
TEST_F(FileCipher, WithoutRenameat2ANewFileIsStillPlacedOnlyWhereNothingIs) {
    int status = 0;
    if (!RunUnderStrace("renameat2:error=EINVAL",
                        "NoRenameat2.DISABLED_PlacesByLinkWithoutReplacing", dir / "log", status))
        GTEST_SKIP() << "no strace here";
    EXPECT_EQ(status, 0) << TextOf(dir / "log.out");
    const std::string log = TextOf(dir / "log");
    EXPECT_NE(log.find("renameat2("), std::string::npos) << log;
    EXPECT_NE(log.find("(INJECTED)"), std::string::npos) << log;
}

TEST(NoRenameat2, DISABLED_PlacesByLinkWithoutReplacing) {
    TempFolder folder{"zelvora-no-renameat2-"};
    const fs::path dir = folder.Path();
    cRijndael cipher;
    cipher.SetCipherKey(Counting(16, 3), 128);
    AllowUnnamedTemporaryFiles(false);
    WriteBytes(dir / "in", Noise(4'000'100, 8));
    EXPECT_EQ(cipher.FileEncrypt(dir / "in", dir / "new"), 0);
    EXPECT_EQ(ReadBytes(dir / "new").size(), 4'000'112u);

    const Bytes theirs = Counting(30, 9);
    cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t chunks) {
        if (chunks == 1) WriteBytes(dir / "late", theirs);
    });
    const FileError e = CatchFileError([&] { cipher.FileEncrypt(dir / "in", dir / "late"); });
    cipher_test_hooks::SetRijndaelChunkHook(nullptr);
    EXPECT_EQ(e.Problem(), FileProblem::Appeared);
    EXPECT_EQ(ReadBytes(dir / "late"), theirs);
    EXPECT_EQ(NamesIn(dir), (std::set<std::string>{"in", "late", "new"}));
}

// A mode that cannot be given (fchmod refused, made here by strace) is said:
// the new file stays its owner's alone, which is never wider than meant.
TEST_F(FileCipher, AModeThatCannotBeGivenIsSaid) {
    int status = 0;
    if (!RunUnderStrace("fchmod:error=EPERM", "NoFchmod.DISABLED_SaysTheModeWasNotGiven",
                        dir / "log", status))
        GTEST_SKIP() << "no strace here";
    EXPECT_EQ(status, 0) << TextOf(dir / "log.out");
}

TEST(NoFchmod, DISABLED_SaysTheModeWasNotGiven) {
    TempFolder folder{"zelvora-no-fchmod-"};
    const fs::path dir = folder.Path();
    cRijndael cipher;
    cipher.SetCipherKey(Counting(16, 3), 128);
    WriteBytes(dir / "in", Noise(1000, 8));
    const mode_t saved = umask(022);
    EXPECT_EQ(cipher.FileEncrypt(dir / "in", dir / "out"), 0);
    umask(saved);
    EXPECT_TRUE(cipher.LastReplaceRemarks().modeNotKept);
    struct stat st {};
    ASSERT_EQ(stat((dir / "out").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// In a folder with a default access list a new output gets what a file the
// shell makes there gets: the list, with 0666 filtered by it and no umask
// (the group of the list keeps its write right through the mask).
TEST_F(FileCipher, ANewFileInAFolderWithADefaultAccessListGetsWhatAnyNewFileGets) {
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    if (std::system(("setfacl -d -m g:nogroup:rw '" + shared.string() + "' 2>/dev/null").c_str()) !=
        0)
        GTEST_SKIP() << "no access lists on this file system (or no setfacl)";
    const auto acl = [](const fs::path& f) {
        const std::string command = "getfacl -cp '" + f.string() + "' > '" + f.string() + ".acl'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::string text = TextOf(f.string() + ".acl");
        fs::remove(f.string() + ".acl");
        return text;
    };
    WriteBytes(dir / "in", Noise(1000, 8));
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
        AllowUnnamedTemporaryFiles(unnamed);
        const mode_t saved = umask(077);
        ASSERT_EQ(std::system(("umask 077; : > '" + (shared / "shell").string() + "'").c_str()), 0);
        const int32_t result = cipher.FileEncrypt(dir / "in", shared / "out");
        umask(saved);
        AllowUnnamedTemporaryFiles(true);
        EXPECT_EQ(result, 0);
        const std::string expected = acl(shared / "shell");
        EXPECT_NE(expected.find("mask::rw-"), std::string::npos) << expected;
        EXPECT_EQ(acl(shared / "out"), expected);
        EXPECT_FALSE(cipher.LastReplaceRemarks().Any());
        fs::remove(shared / "out");
        fs::remove(shared / "shell");
    }
}

// ---- Standard input already partly read ----

// A script that reads a header line and hands the rest of its input on: the
// input is what is left from there, for its size, its key test and its end.
TEST_F(FileCipher, PartlyReadStandardInputIsReadFromWhereItStands) {
    const Bytes plain = Noise(4'000'033, 12);  // two chunks
    WriteBytes(dir / "payload", plain);
    WriteBytes(dir / "key", {'r', 'i', 'g', 'h', 't', '\n'});
    const std::string cli = ZELVORA_CLI;
    const std::string in = "cd '" + dir.string() + "' && ";
    ASSERT_EQ(
        std::system((in + "'" + cli + "' encrypt-file --key-file key payload payload.dvp").c_str()),
        0);
    Bytes bundle = {'h', 'e', 'a', 'd', '\n'};
    const Bytes payload = ReadBytes(dir / "payload.dvp");
    bundle.insert(bundle.end(), payload.begin(), payload.end());
    WriteBytes(dir / "bundle", bundle);

    const int status = std::system(
        (in + "{ read -r h; '" + cli + "' decrypt-file --key-file key - out 2>err; } < bundle")
            .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TextOf(dir / "err");
    EXPECT_TRUE(ReadBytes(dir / "out") == plain);
    EXPECT_EQ(TextOf(dir / "err"), "");
}

}  // namespace
