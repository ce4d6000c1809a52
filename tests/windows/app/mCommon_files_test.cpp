// mCommon's FileExists and KillFile on a real file system: any file counts and
// goes, whatever its attributes; a folder, a wildcard or a missing name neither
// counts nor is touched.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/mCommon_win32.h"
#include "common/WideText_win32.h"
#include "support/TempFolder.h"

namespace {

// Checks mCommon's two file helpers against files made on disk. The fixture owns a temporary
// folder, MakeFile puts a small file with chosen attributes in it, and OnDisk asks Windows
// directly, so a deletion is not judged by the helpers' own answers. The parameterised test runs
// once for each attribute set; the plain tests cover names that must be left alone.
class FileHelpers : public testing::Test {
protected:
    std::wstring MakeFile(const std::wstring& name, DWORD attributes) {
        const std::wstring path = folder + name;
        // CREATE_NEW fails if the name is taken, so a name serves once per folder. Share mode 0
        // keeps others out until CloseHandle, which must therefore come before a helper touches
        // the file.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot create the test file";
        DWORD written = 0;
        WriteFile(file, "data", 4, &written, nullptr);
        CloseHandle(file);
        EXPECT_TRUE(SetFileAttributesW(path.c_str(), attributes));
        return path;
    }
    // True for folders as well, which FolderDoesNotCount relies on.
    static bool OnDisk(const std::wstring& path) {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    TempFolder temp{L"zelvora-files-"};
    // Must stay declared after temp, whose path it reads during construction. The trailing
    // backslash lets tests append a bare name.
    std::wstring folder = temp.Path().wstring() + L"\\";
};

struct AttributeCase {
    const char* name;
    const wchar_t* file;
    DWORD attributes;
};

class AnyFile : public FileHelpers, public testing::WithParamInterface<AttributeCase> {};

TEST_P(AnyFile, CountsAndIsDeleted) {
    const std::wstring path = MakeFile(GetParam().file, GetParam().attributes);
    // The attributes really are on the file (a plain one reads back as archive).
    if (GetParam().attributes != FILE_ATTRIBUTE_NORMAL) {
        // The mask ignores extra bits: with 0x07 wanted, a file reading 0x27 still passes.
        ASSERT_EQ(GetFileAttributesW(path.c_str()) & GetParam().attributes, GetParam().attributes);
    }
    EXPECT_TRUE(mCommon::FileExists(FromWide(path)));
    EXPECT_TRUE(mCommon::KillFile(FromWide(path)));
    EXPECT_FALSE(OnDisk(path));
    EXPECT_FALSE(mCommon::FileExists(FromWide(path)));
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, AnyFile,
    testing::Values(AttributeCase{"Normal", L"plain.txt", FILE_ATTRIBUTE_NORMAL},
                    AttributeCase{"Archive", L"archive.txt", FILE_ATTRIBUTE_ARCHIVE},
                    AttributeCase{"ReadOnly", L"readonly.txt", FILE_ATTRIBUTE_READONLY},
                    AttributeCase{
                        "ReadOnlyHiddenSystem", L"rhs.dvp",
                        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
                    AttributeCase{"AllFour", L"all.dvp",
                                  FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
                    // Outside the ANSI code page: only the wide calls reach it.
                    AttributeCase{"KoreanName", L"한글.txt", FILE_ATTRIBUTE_READONLY}),
    [](const testing::TestParamInfo<AttributeCase>& info) { return std::string(info.param.name); });

TEST_F(FileHelpers, FolderDoesNotCount) {
    const std::wstring sub = folder + L"sub.dvp";
    // Without the folder, the FileExists check below would pass for the wrong reason.
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    EXPECT_FALSE(mCommon::FileExists(FromWide(sub)));
    // True although nothing is deleted, so only OnDisk tells whether something went.
    EXPECT_TRUE(mCommon::KillFile(FromWide(sub)));
    EXPECT_TRUE(OnDisk(sub));
}

TEST_F(FileHelpers, MissingAndEmptyNamesChangeNothing) {
    const std::wstring other = MakeFile(L"other.txt", FILE_ATTRIBUTE_NORMAL);
    // Both wildcard patterns match other.txt, and the last name has a missing parent folder.
    for (const std::wstring& name : {folder + L"missing.txt", std::wstring(), folder + L"*.txt",
                                     folder + L"other.tx?", folder + L"missing\\other.txt"}) {
        EXPECT_FALSE(mCommon::FileExists(FromWide(name))) << name.size();
        EXPECT_TRUE(mCommon::KillFile(FromWide(name)));
    }
    // A wildcard matching a file deletes nothing.
    EXPECT_TRUE(OnDisk(other));
}

}  // namespace
