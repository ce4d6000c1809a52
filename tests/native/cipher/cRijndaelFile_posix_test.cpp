// File failures only a POSIX system lets a test bring about: folders nobody may
// create files in, a full disk through the file-size limit, and a file that is
// shorter than its size says. Each must leave no partial file and lose nothing.

#include "FileTestSupport.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace {

std::u16string SystemReason(int error)
{
    return fs::path(std::system_category().message(error)).u16string();
}

class PosixFileFault : public FileCipher, public ::testing::WithParamInterface<Operation> {
protected:
    PosixFileFault()
    {
        cipher.ArrayEncrypt(plain, encrypted, 1);
        WriteBytes(input, GetParam().encrypt ? plain : encrypted);
        WriteBytes(output, old);
    }

    int32_t Run(const fs::path& from, const fs::path& to)
    {
        return GetParam().encrypt ? cipher.FileEncrypt(from, to) : cipher.FileDecrypt(to, from);
    }

    const Bytes plain = Noise(300'005, 4);
    Bytes encrypted;
    const Bytes old = Counting(1000, 8);
    const fs::path input = dir / "input";
    const fs::path output = dir / "output";
};

// Places where no file can be created, even by root.
TEST_P(PosixFileFault, OutputWhereNoFileCanBeCreatedIsAWriteError)
{
    for (const char* folder : {"/proc", "/sys"}) {
        if (!fs::is_directory(folder))
            continue;
        const fs::path chosen = fs::path(folder) / "zelvora-test.dvp";
        const FileError e = CatchFileError([&] { Run(input, chosen); });
        EXPECT_EQ(e.GetAction(), FileError::Action::Write) << folder;
        EXPECT_EQ(e.Path(), chosen);
        EXPECT_FALSE(e.Reason().empty());
        EXPECT_FALSE(fs::exists(chosen));
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

TEST_P(PosixFileFault, OutputInReadOnlyFolderIsAWriteErrorKeepingTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes through permission bits";
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const FileError e = CatchFileError([&] { Run(input, output); });
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), output);
    EXPECT_EQ(e.Reason(), SystemReason(EACCES));
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// Lowers the file-size limit for the life of the object, with SIGXFSZ ignored so
// that a write past it fails with EFBIG, as on a full disk, instead of ending
// the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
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
TEST_P(PosixFileFault, FullDiskIsAWriteErrorLeavingNoPartialFile)
{
    FileError e(FileError::Action::Read, {}, u"");
    {
        FileSizeLimit limit(100'000);
        ASSERT_TRUE(limit.Ok());
        e = CatchFileError([&] { Run(input, output); });
    }
    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), output);
    EXPECT_EQ(e.Reason(), SystemReason(EFBIG));
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// The input in place of the output, with no room for the result: the input
// itself must survive.
TEST_P(PosixFileFault, FullDiskWithInputAsOutputKeepsTheInput)
{
    const Bytes before = ReadBytes(input);
    FileError e(FileError::Action::Read, {}, u"");
    {
        FileSizeLimit limit(100'000);
        ASSERT_TRUE(limit.Ok());
        e = CatchFileError([&] { Run(input, input); });
    }
    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), input);
    EXPECT_TRUE(ReadBytes(input) == before);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// A sysfs file says 4096 bytes and holds a few: the same as a file shortened by
// another program while it is read. The short read is an error, not zeros.
TEST_P(PosixFileFault, InputShorterThanItsSizeIsAReadError)
{
    const fs::path shrunk = "/sys/kernel/uevent_seqnum";
    std::error_code error;
    if (fs::file_size(shrunk, error) != 4096 || error)
        GTEST_SKIP() << shrunk << " is not there to stand in for a shrinking file";

    const FileError e = CatchFileError([&] { Run(shrunk, output); });
    EXPECT_EQ(e.GetAction(), FileError::Action::Read);
    EXPECT_EQ(e.Path(), shrunk);
    EXPECT_EQ(e.Reason(), FileShrankReason);
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

INSTANTIATE_TEST_SUITE_P(Both, PosixFileFault,
                         ::testing::Values(Operation{"FileEncrypt", true},
                                           Operation{"FileDecrypt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
