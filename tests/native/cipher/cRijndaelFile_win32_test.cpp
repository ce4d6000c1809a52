// What only Windows has: an old output that is read-only, hidden and system,
// which the replace must clear, and give back when the replace fails.

#include "FileTestSupport.h"

#include <windows.h>

namespace {

constexpr DWORD Stubborn = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class StubbornOutput : public FileCipher {
protected:
    StubbornOutput()
    {
        WriteBytes(input, Counting(100, 3));
        WriteBytes(output, old);
        SetFileAttributesW(output.wstring().c_str(), Stubborn);
    }

    ~StubbornOutput() override
    {
        // Or the fixture could not remove the folder.
        SetFileAttributesW(output.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    DWORD Attributes() const { return GetFileAttributesW(output.wstring().c_str()) & Stubborn; }

    const Bytes old = Counting(5000, 9);
    const fs::path input = dir / "input";
    const fs::path output = dir / "output";
};

TEST_F(StubbornOutput, IsReplacedByAnOrdinaryFile)
{
    ASSERT_EQ(Attributes(), Stubborn);
    EXPECT_EQ(cipher.FileEncrypt(input, output), 0);
    Bytes expected;
    cipher.ArrayEncrypt(Counting(100, 3), expected, 1);
    EXPECT_EQ(ReadBytes(output), expected);
    EXPECT_EQ(Attributes(), 0u);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// Another program holds the old file open without letting it be deleted: the
// replace fails, and the old file keeps both its bytes and its attributes.
TEST_F(StubbornOutput, KeepsItsAttributesWhenTheReplaceFails)
{
    const HANDLE held = CreateFileW(output.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const FileError e = CatchFileError([&] { cipher.FileEncrypt(input, output); });
    CloseHandle(held);

    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), output);
    EXPECT_FALSE(e.Reason().empty());
    EXPECT_EQ(Attributes(), Stubborn);
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

} // namespace
