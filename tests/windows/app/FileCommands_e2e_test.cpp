// The two file commands end to end on the system's own dialogs: the commands run
// against a window whose FileDialog is the real mCommon::FileDialog, and the
// dialog driver plays the user (types a name, accepts the proposed one, answers
// the replace question, cancels). Captions and messages are recorded as in the
// native tests; the files are real, in a fresh folder per test.
//
// Wine's dialog, given a full path as the proposed name, opens in that path's
// folder and shows the file part in its name field; accepting it gives back the
// full path, which is where the test then finds the file.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ZelvoraCommands.h"
#include "app/mCommon_win32.h"
#include "common/WideText_win32.h"
#include "native/app/FileCommandEvents.h"
#include "native/app/RecordingWindow.h"
#include "support/TempFolder.h"
#include "windows/app/DialogDriver.h"
#include "windows/app/DialogWindow.h"
#include "windows/app/TestFiles.h"

namespace {

using namespace dialog_driver;
using zelvora_test::Bytes;
using zelvora_test::EncryptedWith;
using zelvora_test::Pattern;
using Events = std::vector<WindowEvent>;

// The file-type lists as the dialogs show them, the selected entry in brackets.
const std::wstring kTypesAll = L"[*.*]";
const std::wstring kTypesDvp = L"[*.dvp]|*.*";
const std::wstring kEncryptSave = L"Save Encrypted Data As ...";
const std::wstring kDecryptSave = L"Save Decrypted Data As ...";

using file_command_events::kDecrypting;
using file_command_events::kEncrypting;
using file_command_events::Then;

// The shared sequences, for the wide names these tests work with.
Events EncryptDialogs(const std::wstring& input) {
    return file_command_events::EncryptDialogs(FromWide(input));
}
Events DecryptDialogs(const std::wstring& proposed) {
    return file_command_events::DecryptDialogs(FromWide(proposed));
}

class FileCommandsE2e : public testing::Test {
protected:
    void SetUp() override { window.keyText = u"abc"; }

    static void Write(const std::wstring& path, const Bytes& bytes) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        ASSERT_EQ(written, bytes.size());
    }
    static Bytes Read(const std::wstring& path) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << Utf8(path);
        if (file == INVALID_HANDLE_VALUE) return {};
        Bytes bytes(GetFileSize(file, nullptr));
        DWORD got = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
        CloseHandle(file);
        bytes.resize(got);
        return bytes;
    }
    // The folder's entries, sorted, so a stray temporary file shows.
    std::vector<std::wstring> Listing() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs one command while the driver answers the dialogs.
    Events Run(bool encrypt, std::vector<Step> steps, const std::vector<Expect>& expected) {
        window.events.clear();
        Driver driver(std::move(steps));
        EXPECT_TRUE(driver.Hooked());
        if (encrypt) {
            commands.cmdFileEncrypt_Click();
        } else {
            commands.cmdFileDecrypt_Click();
        }
        EXPECT_TRUE(AllMatch(driver.SeenWindows(), expected))
            << "seen: " << testing::PrintToString(driver.SeenWindows())
            << "\nexpected: " << testing::PrintToString(expected);
        EXPECT_EQ(driver.UnusedSteps(), 0u);
        EXPECT_EQ(driver.Problems(), std::vector<std::string>{});
        return window.events;
    }

    TempFolder temp{L"zelvora-e2e-"};
    std::wstring folder = temp.Path().wstring() + L"\\";
    DialogWindow window;
    ZelvoraCommands commands{window};
};

// Pick a file, see the proposed name, accept it; then back again, over the
// original, which the replace question must allow first.
TEST_F(FileCommandsE2e, EncryptThenDecryptOverTheOriginal) {
    const std::wstring input = folder + L"报告.txt";
    const std::wstring encrypted = input + L".dvp";
    const Bytes plain = Pattern(20);
    Write(input, plain);

    EXPECT_EQ(Run(true, {{Act::TypeAccept, input}, {Act::Accept}},
                  {DialogShows(L"File to Encrypt", L"", kTypesAll),
                   DialogShows(kEncryptSave, L"报告.txt.dvp", kTypesDvp)}),
              Then(EncryptDialogs(input), kEncrypting));
    EXPECT_EQ(Read(encrypted), EncryptedWith("abc", plain));

    // The original is changed now, so its replacement shows.
    Write(input, Pattern(3));
    EXPECT_EQ(
        Run(false, {{Act::TypeAccept, encrypted}, {Act::Accept}, {Act::Yes}},
            {DialogShows(L"File to Decrypt", L"", kTypesDvp),
             DialogShows(kDecryptSave, L"报告.txt", kTypesAll), SystemQuestion(kDecryptSave)}),
        Then(DecryptDialogs(input), kDecrypting));
    EXPECT_EQ(Read(input), plain);
    EXPECT_EQ(Listing(), (std::vector<std::wstring>{L"报告.txt", L"报告.txt.dvp"}));
}

}  // namespace

namespace {

// A name the ANSI code page cannot spell goes through the wide calls intact.
TEST_F(FileCommandsE2e, NameOutsideTheAnsiCodePage) {
    const std::wstring input = folder + L"한글 파일.txt";
    const Bytes plain = Pattern(33);
    Write(input, plain);
    EXPECT_EQ(Run(true, {{Act::TypeAccept, input}, {Act::Accept}},
                  {DialogShows(L"File to Encrypt", L"", kTypesAll),
                   DialogShows(kEncryptSave, L"한글 파일.txt.dvp", kTypesDvp)}),
              Then(EncryptDialogs(input), kEncrypting));
    EXPECT_EQ(Read(input + L".dvp"), EncryptedWith("abc", plain));
}

// ---- Cancelling ----

struct CancelCase {
    const char* name;
    bool encrypt;
    bool atSecond;  // false: the first dialog is cancelled
};

class CancelE2e : public FileCommandsE2e, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelE2e, NothingShownNothingTouched) {
    const CancelCase& c = GetParam();
    Write(folder + L"in.txt", Pattern(7));
    Write(folder + L"in.txt.dvp", Pattern(32));
    const std::wstring input = folder + (c.encrypt ? L"in.txt" : L"in.txt.dvp");
    const std::wstring openTitle = c.encrypt ? L"File to Encrypt" : L"File to Decrypt";
    const std::wstring saveTitle = c.encrypt ? kEncryptSave : kDecryptSave;
    const std::wstring openTypes = c.encrypt ? kTypesAll : kTypesDvp;
    const std::wstring saveTypes = c.encrypt ? kTypesDvp : kTypesAll;

    Events expected = c.encrypt ? EncryptDialogs(input) : DecryptDialogs(folder + L"in.txt");
    if (c.atSecond) {
        EXPECT_EQ(Run(c.encrypt, {{Act::TypeAccept, input}, {Act::Cancel}},
                      {DialogShows(openTitle, L"", openTypes),
                       DialogShows(saveTitle, c.encrypt ? L"in.txt.dvp" : L"in.txt", saveTypes)}),
                  expected);
    } else {
        expected.resize(1);
        EXPECT_EQ(Run(c.encrypt, {{Act::Cancel}}, {DialogShows(openTitle, L"", openTypes)}),
                  expected);
    }
    EXPECT_EQ(Read(folder + L"in.txt"), Pattern(7));
    EXPECT_EQ(Read(folder + L"in.txt.dvp"), Pattern(32));
    EXPECT_EQ(Listing(), (std::vector<std::wstring>{L"in.txt", L"in.txt.dvp"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelE2e,
                         testing::Values(CancelCase{"EncryptFirst", true, false},
                                         CancelCase{"EncryptSecond", true, true},
                                         CancelCase{"DecryptFirst", false, false},
                                         CancelCase{"DecryptSecond", false, true}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- A dialog that fails at once is shown again ----

// The save dialog's window is not allowed to come up, so the system call
// returns at once; FileDialog then shows it a second time, with an empty name,
// and the name typed there is used.
TEST_F(FileCommandsE2e, QuickFailureShowsTheDialogAgain) {
    const std::wstring input = folder + L"in.txt";
    const std::wstring output = folder + L"typed.dvp";
    Write(input, Pattern(5));
    EXPECT_EQ(Run(true, {{Act::TypeAccept, input}, {Act::Refuse}, {Act::TypeAccept, output}},
                  {DialogShows(L"File to Encrypt", L"", kTypesAll), Refused(),
                   DialogShows(kEncryptSave, L"", kTypesDvp)}),
              Then(EncryptDialogs(input), kEncrypting));
    EXPECT_EQ(Read(output), EncryptedWith("abc", Pattern(5)));
}

// ---- Names FileDialog or the engine turn down ----

// 257 characters propose 261, past the old limit of the dialog's buffer: the
// save dialog comes all the same, not the overflow box. (Wine's dialog leaves
// its name field empty for a proposed name of 260 or more; Windows shows it.)
TEST_F(FileCommandsE2e, InputOf257CharactersGetsTheSaveDialog) {
    std::wstring input = folder + L"x";
    input += std::wstring(257 - input.size(), L'x');
    ASSERT_EQ(input.size(), 257u);
    Write(input, Pattern(5));
    EXPECT_EQ(Run(true, {{Act::TypeAccept, input}, {Act::Cancel}},
                  {DialogShows(L"File to Encrypt", L"", kTypesAll),
                   Expect{kEncryptSave, std::nullopt, kTypesDvp}}),
              EncryptDialogs(input));
    EXPECT_EQ(Listing().size(), 1u);
}

// The open dialog lets the user name a file that does not exist, once they
// agree to create it; the engine then cannot read it, and the user is told so.
TEST_F(FileCommandsE2e, MissingInputAcceptedByTheDialogIsReported) {
    const std::wstring input = folder + L"missing.txt";
    const Events events =
        Run(true, {{Act::TypeAccept, input}, {Act::Yes}, {Act::Accept}},
            {DialogShows(L"File to Encrypt", L"", kTypesAll), SystemQuestion(L"File to Encrypt"),
             DialogShows(kEncryptSave, L"missing.txt.dvp", kTypesDvp)});
    ASSERT_EQ(events.size(), 5u) << testing::PrintToString(events);
    EXPECT_EQ(events[3].kind, EventKind::Message);
    EXPECT_EQ(events[3].icon, MessageIcon::Critical);
    const std::u16string start = u"无法读取文件：\r\n" + FromWide(input) + u"\r\n\r\n原因：";
    EXPECT_EQ(events[3].text.substr(0, start.size()), start) << ToDisplay(events[3].text);
    EXPECT_EQ(Listing(), std::vector<std::wstring>{});
}

}  // namespace
