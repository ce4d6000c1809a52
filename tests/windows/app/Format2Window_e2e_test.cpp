// The format box in the real window: ticked by the keyboard (Tab from the key
// box, the space bar), kept in the registry across a restart of the window;
// texts and files written in the second format and read back with the box off;
// a wrong key and a damaged file told, with nothing written and, for the wrong
// key, no progress window ever shown. Each window keeps its settings under a
// key of this test's own, removed afterwards, so no other test finds the box
// ticked. Small Argon2 parameters keep derivations short, except where the
// length of a real one is the point.

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/WindowClasses_win32.h"
#include "app/Zelvora_win32.h"
#include "cipher/Format2.h"
#include "common/TextForms.h"
#include "skin/SkinProps.h"
#include "support/TempFolder.h"
#include "windows/app/DialogDriver.h"
#include "windows/app/ZelvoraWindowFixture.h"

namespace {

namespace fs = std::filesystem;
using dialog_driver::Act;
using dialog_driver::Driver;
using zelvora_test::Bytes;
using zelvora_test::kBeforePanelDate;
using zelvora_test::MakeDrop;
using zelvora_test::Pattern;
using zelvora_test::PressKey;
using zelvora_test::ReadBytes;
using zelvora_test::RunLoopUntil;
using zelvora_test::Text;
using zelvora_test::WriteBytes;

constexpr format2::Params kSmall{64, 8, 1, 1};
constexpr wchar_t kValue[] = L"WriteFormat2";

std::wstring SettingsKey() {
    return L"Software\\Zelvora-tests\\format2-" + std::to_wstring(GetCurrentProcessId());
}

// The value as the registry holds it; nothing when there is none.
std::optional<DWORD> Stored() {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey().c_str(), kValue, RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Counts the progress windows made while it lives.
class ProgressWindowCount {
public:
    ProgressWindowCount() {
        count_ = 0;
        hook_ = SetWindowsHookExW(WH_CBT, &Proc, nullptr, GetCurrentThreadId());
    }
    ~ProgressWindowCount() { UnhookWindowsHookEx(hook_); }
    int Made() const { return count_; }

private:
    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            wchar_t name[64] = {};
            GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
            if (wcscmp(name, kProgressWindowClass) == 0) ++count_;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline int count_ = 0;
    HHOOK hook_ = nullptr;
};

class Format2WindowTest : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey().c_str());
        Open();
    }
    void TearDown() override {
        window.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey().c_str());
    }

    void Open(std::optional<format2::Params> params = kSmall) {
        window.reset();
        Zelvora::StartOptions options;
        options.dateSerial = kBeforePanelDate;
        options.quitOnClose = false;
        options.settingsKey = reinterpret_cast<const char16_t*>(SettingsKey().c_str());
        options.format2Params = params;
        window = Zelvora::Start(GetModuleHandleW(nullptr), options);
        ASSERT_NE(window, nullptr);
        message_pump::Pump();
        SetForegroundWindow(window->Handle());
    }

    HWND Control(ControlId id) const { return window->Control(id); }
    bool Ticked() const {
        return SendMessageW(Control(ControlId::chkFormat2), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void Type(ControlId id, const std::wstring& text) { SetWindowTextW(Control(id), text.c_str()); }
    void Click(ControlId id) {
        SendMessageW(Control(id), BM_CLICK, 0, 0);
        message_pump::Pump();
    }
    // The last message answered and the commands back.
    bool WorkOver() const {
        return FindWindowW(L"#32770", nullptr) == nullptr &&
               IsWindowEnabled(Control(ControlId::cmdEncrypt));
    }
    void Drop(const std::vector<fs::path>& files) {
        PostMessageW(window->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
    }
    // Drops files and answers what comes, in turn; gives what it saw.
    std::vector<dialog_driver::Seen> DropAndAnswer(const std::vector<fs::path>& files,
                                                   std::vector<dialog_driver::Step> steps) {
        const size_t count = steps.size();
        Driver driver(std::move(steps));
        Drop(files);
        EXPECT_TRUE(
            RunLoopUntil(window.get(), [&] { return driver.SeenWindows().size() >= count; }));
        EXPECT_TRUE(RunLoopUntil(window.get(), [&] { return WorkOver(); }));
        EXPECT_TRUE(driver.Problems().empty());
        return driver.SeenWindows();
    }
    std::set<std::wstring> Listing() const {
        std::set<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().wstring());
        return names;
    }

    std::unique_ptr<Zelvora> window;
    TempFolder temp{L"zelvora 新格式 "};
    const fs::path folder = temp.Path();
};

TEST_F(Format2WindowTest, TickedByKeyboardAndKeptAcrossARestart) {
    EXPECT_FALSE(Ticked()) << "off until asked";
    EXPECT_FALSE(Stored());
    EXPECT_NE(GetPropA(Control(ControlId::chkFormat2), mSkinner::kPropProcAddr), nullptr)
        << "painted by the skin like the other check boxes";
    // The box follows the key box in the tab order.
    SetFocus(Control(ControlId::txtPassword));
    PressKey(VK_TAB);
    ASSERT_TRUE(
        RunLoopUntil(window.get(), [&] { return GetFocus() == Control(ControlId::chkFormat2); }));
    PressKey(VK_SPACE);
    ASSERT_TRUE(RunLoopUntil(window.get(), [&] { return Ticked(); }));
    EXPECT_EQ(Stored(), 1u);

    Open();
    EXPECT_TRUE(Ticked()) << "read at the start";
    SetFocus(Control(ControlId::chkFormat2));
    PressKey(VK_SPACE);
    ASSERT_TRUE(RunLoopUntil(window.get(), [&] { return !Ticked(); }));
    EXPECT_EQ(Stored(), 0u);
    Open();
    EXPECT_FALSE(Ticked());

    // A value that is no DWORD reads as off.
    RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey().c_str(), kValue, REG_SZ, L"1", 4);
    Open();
    EXPECT_FALSE(Ticked());
}

TEST_F(Format2WindowTest, TextRoundTrip) {
    const std::wstring text = L"数据 😀 €¥ every character";
    Click(ControlId::chkFormat2);
    ASSERT_TRUE(Ticked());
    Type(ControlId::Text1, text);
    Type(ControlId::txtPassword, L"密钥😀");
    Click(ControlId::cmdEncrypt);
    ASSERT_TRUE(RunLoopUntil(window.get(), [&] { return WorkOver(); }));
    const std::wstring hex = Text(Control(ControlId::Text1));
    Bytes bytes;
    HexToBytes(std::u16string(hex.begin(), hex.end()), bytes);
    format2::Header header;
    ASSERT_EQ(format2::ParseHeader(bytes.data(), bytes.size(), header),
              format2::HeaderProblem::None);
    EXPECT_TRUE(header.text);
    EXPECT_EQ(Text(window->Handle()), L"Zelvora");

    Click(ControlId::chkFormat2);  // decryption goes by the text, not the box
    ASSERT_FALSE(Ticked());
    Click(ControlId::cmdDecrypt);
    ASSERT_TRUE(RunLoopUntil(window.get(), [&] { return WorkOver(); }));
    EXPECT_EQ(Text(Control(ControlId::Text1)), text);
}

TEST_F(Format2WindowTest, ClosedDuringATextsKeyDerivationGoesUnasked) {
    // The product's own parameters, so that the close arrives while the
    // derivation runs: queued before the click, the work's loop takes it.
    Open(std::nullopt);
    Click(ControlId::chkFormat2);
    Type(ControlId::Text1, L"text");
    Type(ControlId::txtPassword, L"key");
    Driver driver({});  // any box at all is a problem
    PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
    Click(ControlId::cmdEncrypt);
    EXPECT_EQ(window->Handle(), nullptr) << "gone once the derivation ended";
    EXPECT_TRUE(driver.SeenWindows().empty());
    EXPECT_TRUE(driver.Problems().empty());
}

TEST_F(Format2WindowTest, FileRoundTripAndADamagedFileWritesNothing) {
    Click(ControlId::chkFormat2);
    Type(ControlId::txtPassword, L"key");
    WriteBytes(folder / L"一.txt", Pattern(300));
    WriteBytes(folder / L"二.txt", Pattern(1000));
    // Two files together go beside themselves, then one list.
    auto seen = DropAndAnswer({folder / L"一.txt", folder / L"二.txt"}, {{Act::Ok}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].shown, L"已写入 2 个文件：\r\n" + (folder / L"一.txt.dvp").wstring() +
                                 L"\r\n" + (folder / L"二.txt.dvp").wstring());
    const Bytes one = ReadBytes(folder / L"一.txt.dvp");
    const Bytes two = ReadBytes(folder / L"二.txt.dvp");
    ASSERT_TRUE(format2::StartsWithMagic(one));
    ASSERT_TRUE(format2::StartsWithMagic(two));
    EXPECT_EQ(Bytes(one.begin() + 36, one.begin() + 52), Bytes(two.begin() + 36, two.begin() + 52))
        << "one salt for the batch";

    // One file goes through the save dialog (its proposed name taken).
    Click(ControlId::chkFormat2);
    fs::remove(folder / L"一.txt");
    seen = DropAndAnswer({folder / L"一.txt.dvp"}, {{Act::Accept}});
    EXPECT_EQ(ReadBytes(folder / L"一.txt"), Pattern(300));

    // The third chunk changed: told, and the file under the output's name kept.
    Bytes changed = ReadBytes(folder / L"二.txt.dvp");
    changed[104 + 2 * 80 + 1] ^= 0x10;
    WriteBytes(folder / L"二.txt.dvp", changed);
    WriteBytes(folder / L"二.txt", Pattern(5));
    seen = DropAndAnswer({folder / L"二.txt.dvp"}, {{Act::Accept}, {Act::Yes}, {Act::Ok}});
    ASSERT_EQ(seen.size(), 3u);  // the dialog, its question about replacing, the message
    EXPECT_EQ(seen[2].shown, L"“" + (folder / L"二.txt.dvp").wstring() +
                                 L"”已被改动或已损坏：第 3 块数据没有通过校验（或在那里被截断），"
                                 L"无法解密。没有写入任何文件。");
    EXPECT_EQ(ReadBytes(folder / L"二.txt"), Pattern(5));
    EXPECT_EQ(Listing(),
              (std::set<std::wstring>{L"一.txt", L"一.txt.dvp", L"二.txt", L"二.txt.dvp"}))
        << "no temporary file left";
}

TEST_F(Format2WindowTest, WrongKeyIsToldWithoutProgressWindowOrOutput) {
    // The product's own parameters: the derivation takes longer than the
    // progress window's delay, which must count only once the key is right.
    Open(std::nullopt);
    WriteBytes(folder / L"a.txt", Pattern(100));
    {
        format2::Engine engine;
        ASSERT_EQ(engine.EncryptOutcome(format2::PrepareSealingKey("right"), folder / L"a.txt",
                                        folder / L"a.txt.dvp"),
                  cRijndael::FileOutcome::Written);
    }
    fs::remove(folder / L"a.txt");
    Type(ControlId::txtPassword, L"wrong");
    const ProgressWindowCount progress;
    const auto seen = DropAndAnswer({folder / L"a.txt.dvp"}, {{Act::Accept}, {Act::Ok}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].shown, L"密钥不对：“" + (folder / L"a.txt.dvp").wstring() +
                                 L"”不是用这个密钥加密的（这一点是确定的）。没有写入任何文件。");
    EXPECT_EQ(progress.Made(), 0);
    EXPECT_EQ(Listing(), (std::set<std::wstring>{L"a.txt.dvp"}));
}

}  // namespace
