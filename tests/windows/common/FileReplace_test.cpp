// The two ways a finished file is put over an old one (common/FileReplace_win32.h),
// each forced in turn, so that the Windows way (ReplaceFileW, then the old
// file's security and attributes) runs here under Wine too. Whatever the way,
// the promise is the same: on success the new content complete under the name,
// on a failure at any step the old file as it was, attributes included, and
// never a temporary file left beside it. Failures are injected by putting a
// failing call in the place of the system's at the exact step.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/FileError.h"
#include "common/FileIo.h"
#include "common/FileReplace_win32.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using file_replace::Replacement;

std::vector<uint8_t> Noise(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// What a run asked of the calls, and which of them fail with which error.
struct CallLog {
    int replaceFile = 0;
    int renameOpenFile = 0;
    int moveFile = 0;
    DWORD replaceFileFails = ERROR_SUCCESS;
    DWORD renameOpenFileFails = ERROR_SUCCESS;
    DWORD moveFileFails = ERROR_SUCCESS;
    // Windows' ReplaceFileW can remove the old file and still fail to move the
    // new one in: it says ERROR_UNABLE_TO_MOVE_REPLACEMENT.
    bool replaceFileLosesTheOld = false;
};

// The system's calls, counted, with the failures of log put in front of them.
file_replace::PlaceCalls Recorded(CallLog& log) {
    const file_replace::PlaceCalls system = file_replace::SystemPlaceCalls();
    file_replace::PlaceCalls calls;
    calls.replaceFile = [&log, system](const std::wstring& replaced, const std::wstring& by) {
        ++log.replaceFile;
        if (log.replaceFileLosesTheOld) {
            DeleteFileW(replaced.c_str());
            SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
            return false;
        }
        if (log.replaceFileFails != ERROR_SUCCESS) {
            SetLastError(log.replaceFileFails);
            return false;
        }
        return system.replaceFile(replaced, by);
    };
    calls.renameOpenFile = [&log, system](HANDLE file, const fs::path& to, bool replace) {
        ++log.renameOpenFile;
        if (log.renameOpenFileFails != ERROR_SUCCESS) {
            SetLastError(log.renameOpenFileFails);
            return false;
        }
        return system.renameOpenFile(file, to, replace);
    };
    calls.moveFile = [&log, system](const std::wstring& from, const std::wstring& to, DWORD flags) {
        ++log.moveFile;
        if (log.moveFileFails != ERROR_SUCCESS) {
            SetLastError(log.moveFileFails);
            return false;
        }
        return system.moveFile(from, to, flags);
    };
    return calls;
}

class FileReplace : public testing::TestWithParam<Replacement> {
protected:
    void SetUp() override {
        file_replace::ForceReplacement(GetParam());
        file_replace::CurrentPlaceCalls() = Recorded(log);
    }
    void TearDown() override {
        file_replace::CurrentPlaceCalls() = file_replace::SystemPlaceCalls();
        file_replace::ForceReplacement(std::nullopt);
        // TempFolder makes read-only files writable before removing them.
    }

    bool SystemWay() const { return GetParam() == Replacement::SystemReplaceKeepingSecurity; }

    // Puts the old file there, read-only when asked.
    void MakeOld(DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        WriteBytes(target, oldBytes);
        ASSERT_TRUE(SetFileAttributesW(target.c_str(), attributes));
    }

    // Writes newBytes through a ReplacingFile and commits it.
    void Replace() {
        ReplacingFile out(target);
        out.Write(newBytes.data(), newBytes.size());
        out.Commit();
    }

    // What the folder holds besides the target: a temporary left behind.
    std::vector<std::wstring> Others() const {
        std::vector<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            if (entry.path().filename() != target.filename())
                names.push_back(entry.path().filename().wstring());
        return names;
    }

    DWORD Attributes() const { return GetFileAttributesW(target.c_str()); }

    TempFolder folder{"zelvora-replace-"};
    const fs::path target = folder.Path() / L"文件.dvp";
    const std::vector<uint8_t> oldBytes = Noise(70000, 1);
    const std::vector<uint8_t> newBytes = Noise(123457, 2);
    CallLog log;
};

// The way forced is the way taken: the system's replacement call for the
// Windows way, a rename of the open file over the old one for Wine's.
TEST_P(FileReplace, PutsTheNewFileCompleteInPlace) {
    MakeOld();
    Replace();
    EXPECT_EQ(ReadAll(target), newBytes);
    EXPECT_EQ(Others(), std::vector<std::wstring>{});
    EXPECT_EQ(log.replaceFile, SystemWay() ? 1 : 0);
    EXPECT_EQ(log.renameOpenFile, SystemWay() ? 0 : 1);
}

// A read-only old file refuses to be replaced until the attribute is off; the
// new file gets it back.
TEST_P(FileReplace, AReadOnlyOldFileIsReplacedAndTheNewOneIsReadOnly) {
    MakeOld(FILE_ATTRIBUTE_READONLY);
    Replace();
    EXPECT_EQ(ReadAll(target), newBytes);
    EXPECT_TRUE(Attributes() & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Others(), std::vector<std::wstring>{});
}

// Each way's placing call fails (the rename of the open file and the rename by
// name after it, for Wine's way), with an old file plain and read-only: the old
// file stays whole with its attributes, and the failure is the system's error.
TEST_P(FileReplace, AFailedReplacementLeavesTheOldFileAsItWas) {
    for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_READONLY}}) {
        SCOPED_TRACE(attributes);
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        MakeOld(attributes);
        log = CallLog{};
        log.replaceFileFails = ERROR_SHARING_VIOLATION;
        log.renameOpenFileFails = ERROR_SHARING_VIOLATION;
        log.moveFileFails = ERROR_SHARING_VIOLATION;
        try {
            Replace();
            ADD_FAILURE() << "no failure";
        } catch (const FileError& error) {
            EXPECT_EQ(error.GetAction(), FileError::Action::Write);
            EXPECT_EQ(error.Path(), target);
            EXPECT_EQ(error.System().code, ERROR_SHARING_VIOLATION);
        }
        EXPECT_EQ(ReadAll(target), oldBytes);
        EXPECT_EQ(Attributes() & FILE_ATTRIBUTE_READONLY, attributes & FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(Others(), std::vector<std::wstring>{});
        // Read-only was taken off for a second try, and put back after it.
        const int tries = attributes == FILE_ATTRIBUTE_READONLY ? 2 : 1;
        EXPECT_EQ(SystemWay() ? log.replaceFile : log.moveFile, tries);
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, FileReplace,
                         testing::Values(Replacement::SystemReplaceKeepingSecurity,
                                         Replacement::RenameOver),
                         [](const testing::TestParamInfo<Replacement>& info) {
                             return info.param == Replacement::RenameOver
                                        ? std::string("RenameOver")
                                        : std::string("SystemReplace");
                         });

// ReplaceFileW removed the old file and could not move the new one in: the
// new one is moved in by name, or the result would be lost with the old file.
TEST(FileReplaceSystemWay, ANewFileTheSystemCouldNotMoveInIsMovedInByName) {
    TempFolder folder{"zelvora-replace-"};
    const fs::path target = folder.Path() / L"out.dvp";
    WriteBytes(target, Noise(100, 3));
    CallLog log;
    log.replaceFileLosesTheOld = true;
    file_replace::ForceReplacement(Replacement::SystemReplaceKeepingSecurity);
    file_replace::CurrentPlaceCalls() = Recorded(log);
    const std::vector<uint8_t> bytes = Noise(5000, 4);
    {
        ReplacingFile out(target);
        out.Write(bytes.data(), bytes.size());
        out.Commit();
    }
    file_replace::CurrentPlaceCalls() = file_replace::SystemPlaceCalls();
    file_replace::ForceReplacement(std::nullopt);
    EXPECT_EQ(ReadAll(target), bytes);
    EXPECT_EQ(log.moveFile, 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// Without forcing, the program takes the way its system needs: Wine's here.
TEST(FileReplaceSystemWay, WineGetsTheRenameOver) {
    ASSERT_NE(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"), nullptr);
    EXPECT_EQ(file_replace::SystemReplacement(), Replacement::RenameOver);
    EXPECT_EQ(file_replace::CurrentReplacement(), Replacement::RenameOver);
}

}  // namespace
