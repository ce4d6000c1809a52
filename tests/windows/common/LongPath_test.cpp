// Paths of more than 260 characters through the file layer, on a Windows as
// most machines run it (ClassicPathLimit: the plain form of such a path is
// refused, as Windows does without long paths switched on): the name each call
// is handed, files encrypted and decrypted in nested folders 300 characters
// deep, an old output kept whole until its replacement is complete, its
// attributes carried over, and messages that name the file as the user wrote it.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cipher/CipherTestHooks.h"
#include "common/LongPath_win32.h"
#include "native/cipher/FileTestSupport.h"
#include "windows/support/ClassicPathLimit.h"
#include "windows/support/LongTree.h"

namespace {

using classic_path_limit::ClassicPathLimit;

std::wstring CurrentFolder() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    folder.resize(GetCurrentDirectoryW(size, folder.data()));
    return folder;
}

// start, then folders, then a name: exactly length characters in all.
std::wstring PathOf(size_t length, const std::wstring& start = L"C:\\") {
    std::wstring path = start;
    while (path.size() + 12 < length) path += L"文件夹 folder\\";
    path += std::wstring(length - path.size(), L'x');
    return path;
}

std::wstring Slashed(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

const std::wstring kExtended = L"\\\\?\\";

// ---- The name each call is handed ----

struct NameCase {
    std::string name;
    std::wstring given;
    std::wstring expected;
    // expected follows "\\?\" and the current folder, as it is when the test runs
    // (the file dialogs move it).
    bool relative = false;
};

class SystemPathNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SystemPathNameTest, ExtendedFormOnlyWhereTheClassicCallsWouldRefuse) {
    const NameCase& c = GetParam();
    const std::wstring expected =
        c.relative ? kExtended + CurrentFolder() + L"\\" + c.expected : c.expected;
    EXPECT_EQ(SystemPathName(c.given), expected);
}

std::vector<NameCase> NameCases() {
    const std::wstring p300 = PathOf(300);
    const std::wstring relative = PathOf(290, L"");
    const std::wstring unc = PathOf(300, L"\\\\server\\share\\");
    return {
        {"Short", L"C:\\data\\report.txt", L"C:\\data\\report.txt"},
        // Short names go as they always went, relative ones and dots included.
        {"ShortRelative", L"sub/../report.txt", L"sub/../report.txt"},
        {"Drive259", PathOf(259), PathOf(259)},
        {"Drive260", PathOf(260), kExtended + PathOf(260)},
        {"Drive261", PathOf(261), kExtended + PathOf(261)},
        // Resolved before the prefix, which would take them literally.
        {"DotsAndSlashes", L"C:/sub/./other/../../" + Slashed(p300.substr(3)), kExtended + p300},
        {"Relative", L"sub\\..\\" + relative, relative, true},
        // Long as written, short once resolved: as given, the system resolves it.
        {"DotsMakeItShort", L"C:\\" + std::wstring(250, L'd') + L"\\..\\x.txt",
         L"C:\\" + std::wstring(250, L'd') + L"\\..\\x.txt"},
        {"Unc", unc, L"\\\\?\\UNC\\" + unc.substr(2)},
        {"UncWithSlashes", Slashed(unc), L"\\\\?\\UNC\\" + unc.substr(2)},
        // The user's own extended form means exactly that name.
        {"AlreadyExtended", kExtended + p300, kExtended + p300},
        {"ExtendedWithDots", kExtended + L"C:\\a\\..\\" + p300.substr(3),
         kExtended + L"C:\\a\\..\\" + p300.substr(3)},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemPathNameTest, testing::ValuesIn(NameCases()),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return info.param.name;
                         });

// The limit these tests run under bites: the plain form of a long path is
// refused, its extended form opens the file.
TEST(ClassicPathLimit, RefusesPlainLongNamesOnly) {
    const fs::path folder = fs::temp_directory_path() / fs::path(PathOf(200, L"zelvora-limit\\"));
    fs::create_directories(folder);
    const fs::path file = folder / std::wstring(80, L'f');
    WriteBytes(file, Bytes{1, 2, 3});
    ASSERT_GE(file.wstring().size(), 260u);
    {
        ClassicPathLimit limit;
        ASSERT_TRUE(limit.Active());
        EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), DWORD{ERROR_FILENAME_EXCED_RANGE});
        EXPECT_EQ(ClassicPathLimit::Refusals(), 1);
        EXPECT_NE(GetFileAttributesW(SystemPathName(file).c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(ClassicPathLimit::Refusals(), 1);
    }
    long_tree::RemoveTree(fs::temp_directory_path() / L"zelvora-limit");
}

// ---- Files in folders 300 characters deep ----

// A fresh folder whose files have names of 300 characters: nested folders, one
// with a Chinese name.
class LongFolder : public FileCipher {
protected:
    LongFolder() {
        deep = dir / L"第一层 长路径";
        while (deep.wstring().size() < 280) deep /= L"nested folder " + std::to_wstring(depth++);
        fs::create_directories(deep);
    }

    // A name in the deep folder, the whole path exactly length characters.
    fs::path Name(const std::wstring& start, size_t length = 300) const {
        const std::wstring folder = deep.wstring() + L"\\";
        return fs::path(folder + start + std::wstring(length - folder.size() - start.size(), L'n'));
    }

    ~LongFolder() override { long_tree::RemoveTree(dir); }

    std::set<std::wstring> DeepNames() const { return long_tree::NamesIn(deep); }

    fs::path deep;
    int depth = 0;
};

TEST_F(LongFolder, FilesAreEncryptedAndDecryptedThere) {
    const fs::path plain = Name(L"plain");
    const fs::path encrypted = Name(L"encrypted");
    const fs::path back = Name(L"back");
    ASSERT_EQ(plain.wstring().size(), 300u);
    const Bytes data = Noise(100'000, 3);
    WriteBytes(plain, data);
    // The decrypted file named with "." , ".." and "/" on the way.
    const std::wstring backWritten = Slashed(deep.wstring()) + L"/./../" +
                                     deep.filename().wstring() + L"/" + back.filename().wstring();
    {
        ClassicPathLimit limit;
        ASSERT_TRUE(limit.Active());
        EXPECT_EQ(cipher.FileEncrypt(plain, encrypted), 0);
        EXPECT_EQ(cipher.FileDecrypt(fs::path(backWritten), encrypted), 0);
        EXPECT_EQ(ClassicPathLimit::Refusals(), 0);
    }
    Bytes expected;
    cipher.ArrayEncrypt(data, expected, 1);
    EXPECT_EQ(ReadBytes(encrypted), expected);
    EXPECT_EQ(ReadBytes(back), data);
    EXPECT_EQ(DeepNames(),
              (std::set<std::wstring>{plain.filename().wstring(), encrypted.filename().wstring(),
                                      back.filename().wstring()}));
}

// Held after the first chunk: the old output is still whole, the result sits
// in a temporary file beside it. Afterwards the new file has the old one's
// read-only and hidden attributes.
TEST_F(LongFolder, AnOldOutputStaysWholeUntilItsReplacementIsComplete) {
    const fs::path input = Name(L"input");
    const fs::path output = Name(L"output");
    const Bytes old = Noise(5000, 9);
    const Bytes data = Noise(4'000'100, 4);
    WriteBytes(input, data);
    WriteBytes(output, old);
    const std::wstring extended = SystemPathName(output);
    ASSERT_TRUE(
        SetFileAttributesW(extended.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    Bytes seenOld;
    std::set<std::wstring> seenNames;
    cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t chunks) {
        if (chunks != 1) return;
        seenOld = ReadBytes(output);
        seenNames = DeepNames();
    });
    {
        ClassicPathLimit limit;
        EXPECT_EQ(cipher.FileEncrypt(input, output), 0);
        EXPECT_EQ(ClassicPathLimit::Refusals(), 0);
    }
    cipher_test_hooks::SetRijndaelChunkHook(nullptr);

    EXPECT_EQ(seenOld, old);
    EXPECT_EQ(seenNames.size(), 3u) << "no temporary file beside the old output";
    EXPECT_TRUE(std::any_of(seenNames.begin(), seenNames.end(), [](const std::wstring& name) {
        return name.rfind(L".zelvora-", 0) == 0;
    }));
    Bytes expected;
    cipher.ArrayEncrypt(data, expected, 1);
    EXPECT_EQ(ReadBytes(output), expected);
    EXPECT_EQ(
        GetFileAttributesW(extended.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
        DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
    EXPECT_EQ(DeepNames(),
              (std::set<std::wstring>{input.filename().wstring(), output.filename().wstring()}));
    SetFileAttributesW(extended.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// What cannot be read or written is named as the user wrote it, dots and
// slashes included, never in the form the system was handed.
TEST_F(LongFolder, FailuresNameTheFileAsTheUserWroteIt) {
    const fs::path input = Name(L"input");
    WriteBytes(input, Noise(100, 1));
    const std::wstring missing = Slashed(Name(L"missing").wstring());
    const std::wstring nowhere =
        deep.wstring() + L"\\..\\no such folder\\" + std::wstring(40, L'o');
    ClassicPathLimit limit;
    for (const bool reading : {true, false}) {
        SCOPED_TRACE(reading ? "reading" : "writing");
        const std::wstring written = reading ? missing : nowhere;
        const FileError e = CatchFileError([&] {
            reading ? cipher.FileEncrypt(fs::path(written), Name(L"out"))
                    : cipher.FileEncrypt(input, fs::path(written));
        });
        EXPECT_EQ(e.GetAction(), reading ? FileError::Action::Read : FileError::Action::Write);
        EXPECT_EQ(e.Path().wstring(), written);
        const std::string what = e.what();
        const std::u8string name = fs::path(written).u8string();
        EXPECT_NE(what.find(std::string(name.begin(), name.end())), std::string::npos) << what;
        EXPECT_EQ(what.find("\\\\?\\"), std::string::npos) << what;
        EXPECT_EQ(e.Problem(), FileProblem::System);
        EXPECT_NE(e.System().code, 0u);
    }
    EXPECT_EQ(ClassicPathLimit::Refusals(), 0);
    EXPECT_EQ(DeepNames(), std::set<std::wstring>{input.filename().wstring()});
}

// What the commands look up before the engine runs (a dropped folder, a name
// already taken) sees long names too.
TEST_F(LongFolder, LookUpsSeeLongNames) {
    const fs::path file = Name(L"file");
    WriteBytes(file, Noise(10, 2));
    const std::wstring extended = SystemPathName(file);
    SetFileAttributesW(extended.c_str(), FILE_ATTRIBUTE_READONLY);
    ClassicPathLimit limit;
    EXPECT_TRUE(NameIsFolder(deep / L"x" / L".."));
    EXPECT_TRUE(NameIsFolder(deep));
    EXPECT_FALSE(NameIsFolder(file));
    EXPECT_TRUE(NameHoldsSomething(file, false));
    EXPECT_TRUE(NameHoldsSomething(file, true));
    EXPECT_FALSE(NameHoldsSomething(Name(L"none"), false));
    EXPECT_EQ(ClassicPathLimit::Refusals(), 0);
}

}  // namespace
