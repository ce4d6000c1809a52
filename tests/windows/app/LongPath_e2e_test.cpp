// Long names as a person brings them: through the system's file dialogs, by a
// drop on the window, from a second start (WM_COPYDATA) and on the command
// line, with the file calls refused their plain form past 260 characters as on
// most Windows machines (ClassicPathLimit).
//
// Wine's own file dialog cannot go far past 260 characters: it drops a
// proposed name of 260 or more (its name field stays empty) and overruns its
// own buffer on a typed name of 264 or more. So the dialogs are tested just
// past the old limit, where a 260-character buffer fails (the dialog answers
// FNERR_BUFFERTOOSMALL); the 300-character paths come by drop and hand-over.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ZelvoraCommands.h"
#include "app/mCommon_win32.h"
#include "common/WideText_win32.h"
#include "native/app/RecordingWindow.h"
#include "windows/support/ClassicPathLimit.h"
#include "windows/app/DialogDriver.h"
#include "windows/app/DialogWindow.h"
#include "windows/support/LongTree.h"
#include "windows/app/ZelvoraWindowFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace dialog_driver;
using classic_path_limit::ClassicPathLimit;
using zelvora_test::Bytes;
using zelvora_test::EncryptedWith;
using zelvora_test::Pattern;
using zelvora_test::ReadBytes;
using zelvora_test::WriteBytes;

// A fresh folder with a Chinese name, and names in it of an exact length.
class LongNames {
public:
    explicit LongNames(size_t depthTo) {
        folder = fs::temp_directory_path() /
                 (L"zelvora 长路径 " + std::to_wstring(GetTickCount() % 100000));
        deep = folder;
        for (int i = 0; deep.wstring().size() < depthTo; ++i)
            deep /= L"层 " + std::to_wstring(i) + L" nested folder";
        fs::create_directories(deep);
    }
    ~LongNames() {
        // The file dialogs make the folder of the last file the current one,
        // and a current folder cannot be removed.
        SetCurrentDirectoryW(before.c_str());
        long_tree::RemoveTree(folder);
    }
    std::wstring Name(const std::wstring& start, size_t length,
                      const std::wstring& end = L"") const {
        const std::wstring in = deep.wstring() + L"\\" + start;
        return in + std::wstring(length - in.size() - end.size(), L'n') + end;
    }

    fs::path folder;
    fs::path deep;
    std::wstring before = fs::current_path().wstring();
};

// ---- The system's dialogs, just past 260 characters ----

class LongDialogs : public testing::Test {
protected:
    LongDialogs() : names(200) { window.keyText = u"abc"; }

    // One command while the driver answers its dialogs; the dialogs it saw.
    std::vector<Seen> Run(bool encrypt, std::vector<Step> steps) {
        window.events.clear();
        Driver driver(std::move(steps));
        EXPECT_TRUE(driver.Hooked());
        {
            ClassicPathLimit limit;
            EXPECT_TRUE(limit.Active());
            encrypt ? commands.cmdFileEncrypt_Click() : commands.cmdFileDecrypt_Click();
            EXPECT_EQ(ClassicPathLimit::Refusals(), 0);
        }
        EXPECT_EQ(driver.UnusedSteps(), 0u);
        EXPECT_EQ(driver.Problems(), std::vector<std::string>{});
        return driver.SeenWindows();
    }

    LongNames names;
    DialogWindow window;
    ZelvoraCommands commands{window};
};

TEST_F(LongDialogs, EncryptAndDecryptPast260Characters) {
    const std::wstring input = names.Name(L"报告 ", 261, L".txt");
    const std::wstring encrypted = names.Name(L"密文 ", 262, L".dvp");
    const std::wstring back = names.Name(L"back ", 261);
    WriteBytes(input, Pattern(70));

    std::vector<Seen> seen = Run(true, {{Act::TypeAccept, input}, {Act::TypeAccept, encrypted}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, L"File to Encrypt");
    EXPECT_EQ(seen[1].title, L"Save Encrypted Data As ...") << "not the overflow box";
    // The whole name is proposed (Wine's dialog shows none of 260 or more).
    ASSERT_EQ(window.events.size(), 4u);
    EXPECT_EQ(window.events[1].initialName, FromWide(input) + u".dvp");
    EXPECT_EQ(ReadBytes(encrypted), EncryptedWith("abc", Pattern(70)));

    seen = Run(false, {{Act::TypeAccept, encrypted}, {Act::TypeAccept, back}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, L"Save Decrypted Data As ...");
    EXPECT_EQ(ReadBytes(back), Pattern(70));
}

// A long input the dialog let through that does not exist: the message names
// it as the user chose it.
TEST_F(LongDialogs, AMissingLongInputIsNamedAsChosen) {
    const std::wstring input = names.Name(L"missing ", 261);
    Run(true, {{Act::TypeAccept, input}, {Act::Yes}, {Act::TypeAccept, names.Name(L"o", 262)}});
    std::u16string said;
    for (const WindowEvent& event : window.events)
        if (event.kind == EventKind::Message) said += event.text;
    EXPECT_EQ(said.rfind(u"无法读取文件：\r\n" + FromWide(input) + u"\r\n\r\n原因：", 0), 0u)
        << ToDisplay(said);
}

// A name that does not fit the buffer is told apart from a cancel. The
// program's buffer takes the longest path there is, so a small one stands in.
TEST(SystemFileDialogHost, TellsANameTooLongForTheBuffer) {
    LongNames names(30);
    mCommon::DialogRecord record;
    record.title = u"t";
    record.filter = std::u16string(u"*.*\0*.*\0\0", 9);
    record.fileName.assign(100, u'\0');
    record.fileTitle = std::u16string(259, u' ') + u'\0';
    record.flags = mCommon::kDialogFlags;
    const std::wstring typed = names.Name(L"x", 150);
    WriteBytes(typed, Pattern(1));
    Driver driver({{Act::TypeAccept, typed}});
    mCommon::SystemFileDialogHost host;
    EXPECT_EQ(host.ShowDialog(record), 0);
    EXPECT_TRUE(record.nameTooLong);

    Driver again({{Act::Cancel}});
    record.nameTooLong = false;
    EXPECT_EQ(host.ShowDialog(record), 0);
    EXPECT_FALSE(record.nameTooLong);
}

// ---- 300 characters by drop and hand-over ----

class LongArrivals : public zelvora_test::ZelvoraWindowTest {
protected:
    LongArrivals() : names(250) {}

    // Waits, running the window's loop, until the driver has seen count windows
    // and the command is over.
    bool Seen(const Driver& driver, size_t count) {
        return zelvora_test::RunLoopUntil(window,
                                          [&] { return driver.SeenWindows().size() >= count; }) &&
               zelvora_test::RunLoopUntil(window, [&] { return WorkOver(); });
    }

    LongNames names;
};

// Two files dropped: each written beside itself, one list that names them as
// dropped; an existing output is asked about first.
TEST_F(LongArrivals, DroppedFilesOf300Characters) {
    Type(ControlId::txtPassword, L"abc");
    const std::wstring plain = names.Name(L"报告 ", 300);
    const std::wstring encrypted = names.Name(L"cipher ", 300, L".dvp");
    const std::wstring decrypted = encrypted.substr(0, encrypted.size() - 4);
    WriteBytes(plain, Pattern(33));
    WriteBytes(plain + L".dvp", Pattern(16));
    WriteBytes(encrypted, EncryptedWith("abc", Pattern(44)));

    Driver driver({{Act::Yes}, {Act::Ok}});
    {
        ClassicPathLimit limit;
        PostMessageW(window->Handle(), WM_DROPFILES,
                     reinterpret_cast<WPARAM>(zelvora_test::MakeDrop({plain, encrypted})), 0);
        ASSERT_TRUE(Seen(driver, 2));
        EXPECT_EQ(ClassicPathLimit::Refusals(), 0);
    }
    EXPECT_EQ(driver.SeenWindows()[0].shown, L"“" + plain + L".dvp”已存在。\r\n要替换它吗？");
    EXPECT_EQ(driver.SeenWindows()[1].shown,
              L"已写入 2 个文件：\r\n" + plain + L".dvp\r\n" + decrypted);
    EXPECT_EQ(ReadBytes(plain + L".dvp"), EncryptedWith("abc", Pattern(33)));
    EXPECT_EQ(ReadBytes(decrypted), Pattern(44));
}

// One file dropped goes to the save dialog with its whole name proposed; the
// name typed there (just past 260 characters, as far as Wine's dialog goes) is
// where the result is written.
TEST_F(LongArrivals, OneDroppedFileOf300CharactersGoesToTheSaveDialog) {
    Type(ControlId::txtPassword, L"abc");
    const std::wstring plain = names.Name(L"报告 ", 300);
    const std::wstring output = names.Name(L"o", 262, L".dvp");
    WriteBytes(plain, Pattern(21));
    Driver driver({{Act::TypeAccept, output}});
    {
        ClassicPathLimit limit;
        PostMessageW(window->Handle(), WM_DROPFILES,
                     reinterpret_cast<WPARAM>(zelvora_test::MakeDrop({plain})), 0);
        ASSERT_TRUE(Seen(driver, 1));
        // The work runs on a thread of its own after the dialog.
        EXPECT_TRUE(zelvora_test::RunLoopUntil(
            window, [&] { return zelvora_test::Text(window->Handle()) == L"Zelvora"; }));
        EXPECT_EQ(ClassicPathLimit::Refusals(), 0);
    }
    EXPECT_EQ(driver.SeenWindows()[0].title, L"Save Encrypted Data As ...");
    EXPECT_TRUE(driver.Problems().empty());
    EXPECT_EQ(ReadBytes(output), EncryptedWith("abc", Pattern(21)));
}

// A second start hands its files over whole (WM_COPYDATA), as its command line
// gave them: made full, dots and slashes resolved, whatever their length.
TEST_F(LongArrivals, FilesOf300CharactersFromASecondStart) {
    Type(ControlId::txtPassword, L"abc");
    const std::wstring one = names.Name(L"one ", 300);
    const std::wstring two = names.Name(L"two ", 299);
    WriteBytes(one, Pattern(5));
    WriteBytes(two, Pattern(6));
    std::wstring twoWritten = two;
    twoWritten.insert(names.folder.wstring().size(), L"\\.\\x\\..");
    std::replace(twoWritten.begin(), twoWritten.end(), L'\\', L'/');
    const std::vector<std::u16string> files =
        FilesFromCommandLine((L"Zelvora.exe \"" + one + L"\" \"" + twoWritten + L"\"").c_str());
    EXPECT_EQ(files, (std::vector<std::u16string>{FromWide(one), FromWide(two)}));

    std::u16string joined;
    for (const std::u16string& file : files) joined += file + u'\0';
    COPYDATASTRUCT data{0x5A4C5646, static_cast<DWORD>(joined.size() * sizeof(char16_t)),
                        joined.data()};
    Driver driver({{Act::Ok}});
    {
        ClassicPathLimit limit;
        EXPECT_EQ(SendMessageW(window->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)),
                  TRUE);
        ASSERT_TRUE(Seen(driver, 1));
        EXPECT_EQ(ClassicPathLimit::Refusals(), 0);
    }
    EXPECT_EQ(driver.SeenWindows()[0].shown,
              L"已写入 2 个文件：\r\n" + one + L".dvp\r\n" + two + L".dvp");
    EXPECT_EQ(ReadBytes(one + L".dvp"), EncryptedWith("abc", Pattern(5)));
    EXPECT_EQ(ReadBytes(two + L".dvp"), EncryptedWith("abc", Pattern(6)));
}

}  // namespace
