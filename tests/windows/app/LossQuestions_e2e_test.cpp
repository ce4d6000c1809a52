// The questions before a key or a data text loses characters to the code page,
// in the real main window: the message boxes as the system shows them (title,
// text, exclamation icon, 是 and 否 with 否 the default), answered by the dialog
// driver, Enter pressed with SendInput as a user would.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Zelvora_win32.h"
#include "support/TempFolder.h"
#include "windows/app/DialogDriver.h"
#include "windows/app/ZelvoraWindowFixture.h"

namespace {

using namespace dialog_driver;
using zelvora_test::Text;

const std::wstring kMixed = L"かな 한국어 😀 ñ";
const std::wstring kDataQuestion =
    L"数据中有 5 个字符不能用 GBK 编码保存（例如“한”加密后会变成“?”），无法还原。\r\n"
    L"是否继续加密？";
const std::wstring kKeyQuestion =
    L"密钥中有字符不能用 GBK 编码表示（例如“¥”会变成“￥”），密钥因此变弱。\r\n"
    L"是否继续？";

class LossQuestionsWindow : public zelvora_test::ZelvoraWindowTest {
protected:
    // A question box of ours, with the buttons as the system captions them.
    static void ExpectQuestion(const Seen& seen, const std::wstring& text) {
        EXPECT_EQ(seen.title, L"Zelvora");
        EXPECT_EQ(seen.shown, text);
        EXPECT_EQ(seen.icon, LoadIconW(nullptr, IDI_EXCLAMATION));
        EXPECT_TRUE(seen.owned) << "the box belongs to the main window";
        const size_t bar = seen.buttons.find(L'|');
        ASSERT_NE(bar, std::wstring::npos) << Utf8(seen.buttons);
        EXPECT_EQ(seen.buttons.find(L'|', bar + 1), std::wstring::npos) << "two buttons only";
        EXPECT_EQ(seen.buttons.rfind(L"是", 0), 0u) << Utf8(seen.buttons);
        EXPECT_EQ(seen.buttons.compare(bar + 1, 1, L"否"), 0) << Utf8(seen.buttons);
        EXPECT_EQ(seen.focusedButton, seen.buttons.substr(bar + 1)) << "否 is the default";
    }
};

// Enter on the data question is 否: the box keeps the text, no status shows.
TEST_F(LossQuestionsWindow, EnterOnTheDataQuestionLeavesTheText) {
    Type(ControlId::Text1, kMixed);
    Type(ControlId::txtPassword, L"abc");
    Driver driver({{Act::PressEnter}});
    Click(ControlId::cmdEncrypt);
    ASSERT_EQ(driver.SeenWindows().size(), 1u);
    ExpectQuestion(driver.SeenWindows()[0], kDataQuestion);
    EXPECT_TRUE(driver.Problems().empty()) << driver.Problems().front();
    EXPECT_EQ(Text(Control(ControlId::Text1)), kMixed);
    EXPECT_EQ(Text(window->Handle()), L"Zelvora");
}

// 是 to both: the key as the code page makes it ("¥" as "￥") and the text with
// '?' for what GBK lacks, exactly as if they had been typed so.
TEST_F(LossQuestionsWindow, YesToBothEncryptsWhatTheCodePageMakes) {
    Type(ControlId::Text1, L"か한 ñ");
    Type(ControlId::txtPassword, L"pass¥word");
    {
        Driver driver({{Act::Yes}, {Act::Yes}});
        Click(ControlId::cmdEncrypt);
        ASSERT_EQ(driver.SeenWindows().size(), 2u);
        ExpectQuestion(driver.SeenWindows()[0], kKeyQuestion);
        ExpectQuestion(driver.SeenWindows()[1],
                       L"数据中有 2 个字符不能用 GBK 编码保存（例如“한”加密后会变成“?”），"
                       L"无法还原。\r\n是否继续加密？");
    }
    const std::wstring asked = Text(Control(ControlId::Text1));

    Type(ControlId::Text1, L"か? ?");
    Type(ControlId::txtPassword, L"pass￥word");
    Driver none({});
    Click(ControlId::cmdEncrypt);
    EXPECT_TRUE(none.SeenWindows().empty());
    EXPECT_EQ(Text(Control(ControlId::Text1)), asked);
    EXPECT_EQ(asked.size(), 32u);
}

// A file command asks about the key after its two dialogs; 否 writes nothing.
TEST_F(LossQuestionsWindow, NoToTheKeyQuestionWritesNoFile) {
    const TempFolder folder{L"zelvora-loss-"};
    const std::wstring input = (folder / L"plain.txt").wstring();
    HANDLE file = CreateFileW(input.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "plain", 5, &written, nullptr);
    CloseHandle(file);
    const std::wstring output = input + L".dvp";

    Type(ControlId::txtPassword, L"pass¥word");
    Driver driver({{Act::TypeAccept, input}, {Act::Accept}, {Act::No}});
    Click(ControlId::cmdFileEncrypt);
    ASSERT_EQ(driver.SeenWindows().size(), 3u);
    ExpectQuestion(driver.SeenWindows()[2], kKeyQuestion);
    EXPECT_EQ(GetFileAttributesW(output.c_str()), INVALID_FILE_ATTRIBUTES) << "no file written";
    EXPECT_EQ(Text(window->Handle()), L"Zelvora");
}

}  // namespace
