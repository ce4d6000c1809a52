// The main window under a person's hands: real key presses put into the
// system's input queue with SendInput, picked up by the program's own message
// loop and dialog navigation, and real files handed over by a drop or a command
// line. The keys do the work; where a test only needs the focus somewhere to
// start from, it is put there directly. (Mouse clicks through SendInput are not
// used: under Wine's virtual desktop they leave the pointer where later tests
// that hover with SetCursorPos no longer get their leave messages.)

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/WindowTexts.h"
#include "common/WideText_win32.h"
#include "app/Zelvora_win32.h"
#include "cipher/cRijndael.h"
#include "skin/mSkinner.h"
#include "support/TempFolder.h"
#include "windows/app/DialogDriver.h"
#include "windows/app/ZelvoraWindowFixture.h"

namespace {

using dialog_driver::Act;
using dialog_driver::BoxShows;
using dialog_driver::Driver;
using dialog_driver::Utf8;
using zelvora_test::Bytes;
using zelvora_test::EncryptedWith;
using zelvora_test::kPanelDate;
using zelvora_test::MakeDrop;
using zelvora_test::Pattern;
using zelvora_test::PressKey;
using zelvora_test::ReadBytes;
using zelvora_test::RunLoopUntil;
using zelvora_test::SendKey;
using zelvora_test::Text;
using zelvora_test::WriteBytes;

// ---- Input as a person's keyboard and mouse give it ----

// Characters as an input method delivers them, whatever the keyboard layout.
void TypeText(const std::wstring& text) {
    for (wchar_t c : text) {
        INPUT input[2] = {};
        for (INPUT& in : input) {
            in.type = INPUT_KEYBOARD;
            in.ki.wScan = c;
            in.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof input[0]);
    }
}

// Long enough for keys put into the queue to have been handled, and for a
// message posted in answer to them (the edit's WM_CLOSE) to have arrived.
void RunLoopFor(Zelvora* window, DWORD ms) { RunLoopUntil(window, nullptr, ms); }

// ---- The window ----

class ZelvoraInputTest : public zelvora_test::ZelvoraWindowTest {
protected:
    // The panel is shown: its search box is one of the text boxes under test.
    static void SetUpTestSuite() { shared_ = Open(kPanelDate); }

    void SetUp() override {
        ZelvoraWindowTest::SetUp();
        if (HasFatalFailure()) return;
        SetWindowTextW(window->SearchBox(), L"");
        SetForegroundWindow(window->Handle());
        RunLoopFor(window, 50);
        ASSERT_EQ(GetForegroundWindow(), window->Handle()) << "keys would go elsewhere";
        SetFocus(Control(ControlId::Text1));
    }
    void TearDown() override {
        // Nothing held down carries over into the next test.
        for (WORD key : std::initializer_list<WORD>{VK_CONTROL, VK_SHIFT, VK_MENU})
            SendKey(key, true);
        RunLoopFor(window, 20);
    }

    // Every control of the window that exists now, with its text.
    std::vector<std::pair<HWND, std::wstring>> Controls() const {
        std::vector<std::pair<HWND, std::wstring>> all;
        for (const ControlSpec& entry : kZelvoraControls) all.emplace_back(Control(entry.id), L"");
        all.emplace_back(window->SearchBox(), L"");
        for (auto& [hwnd, text] : all) text = IsWindow(hwnd) ? Text(hwnd) : L"<gone>";
        return all;
    }

    std::pair<DWORD, DWORD> Selection(HWND box) const {
        DWORD from = 0, to = 0;
        SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                     reinterpret_cast<LPARAM>(&to));
        return {from, to};
    }

    // Waits for the driver to have seen as many windows as expected.
    bool SeenBoxes(const Driver& driver, size_t count, DWORD timeoutMs = 5000) {
        return RunLoopUntil(
            window, [&] { return driver.SeenWindows().size() >= count; }, timeoutMs);
    }
};

// ---- Esc ----

// A multi-line edit in a dialog-style loop posts WM_CLOSE to its parent on Esc;
// the frame around the data box went with it, and the user's text. No key may
// close anything, in any text box of the window.
TEST_F(ZelvoraInputTest, EscInEveryTextBoxLeavesEveryControlWithItsText) {
    Type(ControlId::Text1, L"第一行\r\nsecond line");
    Type(ControlId::txtPassword, L"key");
    SetWindowTextW(window->SearchBox(), L"减肥");
    const auto before = Controls();
    for (HWND box :
         {Control(ControlId::Text1), Control(ControlId::txtPassword), window->SearchBox()}) {
        SCOPED_TRACE(Utf8(Text(box)));
        SetFocus(box);
        PressKey(VK_ESCAPE);
        PressKey(VK_ESCAPE);
        RunLoopFor(window, 150);
        EXPECT_EQ(Controls(), before);
        EXPECT_TRUE(IsWindowVisible(Control(ControlId::Frame1)));
        EXPECT_TRUE(IsWindowVisible(window->Handle()));
    }
}

// ---- Enter on a push button ----

// The skin makes the command buttons owner-drawn, which the dialog navigation
// no longer treats as push buttons; Enter must click them all the same.
TEST_F(ZelvoraInputTest, EnterClicksTheFocusedPushButton) {
    const struct {
        ControlId button;
        const wchar_t* message;  // what the click says with both boxes empty
        ControlId emptyBox;      // the box it asks for, where the keyboard goes
    } cases[] = {
        {ControlId::cmdEncrypt, Wide(kNoDataToEncrypt), ControlId::Text1},
        {ControlId::cmdDecrypt, Wide(kNoDataToDecrypt), ControlId::Text1},
        {ControlId::cmdFileEncrypt, Wide(kNoKeyText), ControlId::txtPassword},
        {ControlId::cmdFileDecrypt, Wide(kNoKeyText), ControlId::txtPassword},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FindControl(c.button).name);
        HWND button = Control(c.button);
        SetFocus(button);
        const LONG style = GetWindowLongW(button, GWL_STYLE);
        Driver driver({{Act::PressEnter}});
        PressKey(VK_RETURN);
        ASSERT_TRUE(SeenBoxes(driver, 1));
        EXPECT_EQ(driver.SeenWindows()[0].shown, c.message);
        RunLoopFor(window, 50);
        EXPECT_EQ(driver.SeenWindows().size(), 1u) << "one press, one click";
        EXPECT_EQ(GetWindowLongW(button, GWL_STYLE), style) << "the button keeps its skinned look";
        // The next keys go into the empty box the message asked for.
        EXPECT_EQ(GetFocus(), Control(c.emptyBox)) << "the keyboard after the message";
        TypeText(L"x");
        RunLoopUntil(window, [&] { return Text(Control(c.emptyBox)) == L"x"; });
        EXPECT_EQ(Text(Control(c.emptyBox)), L"x");
        Type(c.emptyBox, L"");
    }
}

// ---- The keyboard after a message box or a file dialog ----

TEST_F(ZelvoraInputTest, TheFocusComesBackAfterAMessageBox) {
    // Tab to "加密" and the space bar in hex mode with a text that is no
    // hexadecimal: the message comes, OK closes it. It asks for no box, so the
    // keyboard is where it was.
    Type(ControlId::Text1, L"not hex");
    Type(ControlId::txtPassword, L"key");
    SendMessageW(Control(ControlId::Check1), BM_SETCHECK, BST_CHECKED, 0);
    {
        Driver driver({{Act::Ok}});
        PressKey(VK_TAB);
        PressKey(VK_SPACE);
        ASSERT_TRUE(SeenBoxes(driver, 1));
        EXPECT_EQ(driver.SeenWindows()[0].shown, Wide(kNotHex));
        RunLoopUntil(window, [&] { return GetActiveWindow() == window->Handle(); });
    }
    SendMessageW(Control(ControlId::Check1), BM_SETCHECK, BST_UNCHECKED, 0);
    Type(ControlId::Text1, L"");
    EXPECT_EQ(GetFocus(), Control(ControlId::cmdEncrypt));
    // The keyboard works at once: Tab, Tab and the key box takes typing (Tab
    // selects the box's text as it enters, as in a dialog, so it is replaced).
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    TypeText(L"k2");
    RunLoopUntil(window, [&] { return Text(Control(ControlId::txtPassword)) == L"k2"; });
    EXPECT_EQ(GetFocus(), Control(ControlId::txtPassword));
    EXPECT_EQ(Text(Control(ControlId::txtPassword)), L"k2");
}

TEST_F(ZelvoraInputTest, TheFocusComesBackAfterAFileDialog) {
    Type(ControlId::txtPassword, L"key");
    HWND button = Control(ControlId::cmdFileEncrypt);
    SetFocus(button);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Driver driver({{Act::Cancel}});
        PressKey(VK_RETURN);
        ASSERT_TRUE(SeenBoxes(driver, 1));
        EXPECT_EQ(driver.SeenWindows()[0].title, L"File to Encrypt");
        RunLoopUntil(window, [&] { return GetFocus() == button; });
        EXPECT_EQ(GetFocus(), button) << "the next Enter opens the dialog again";
    }
}

// ---- Ctrl+A ----

TEST_F(ZelvoraInputTest, CtrlASelectsTheWholeTextOfEachBox) {
    Type(ControlId::Text1, L"第一行\r\nsecond line");
    Type(ControlId::txtPassword, L"secret key");
    SetWindowTextW(window->SearchBox(), L"减肥 tea");
    for (HWND box :
         {Control(ControlId::Text1), Control(ControlId::txtPassword), window->SearchBox()}) {
        const std::wstring text = Text(box);
        SCOPED_TRACE(Utf8(text));
        SetFocus(box);
        SendMessageW(box, EM_SETSEL, 2, 2);
        PressKey('A', {VK_CONTROL});
        RunLoopFor(window, 100);
        EXPECT_EQ(Selection(box), std::make_pair(DWORD{0}, static_cast<DWORD>(text.size())));
        EXPECT_EQ(Text(box), text) << "nothing typed into the box";
    }
}

// ---- Undo after a decryption ----

// Text decryption cannot tell a wrong key: the garbage replaces the
// ciphertext, and Ctrl+Z (or the context menu's undo) must bring it back.
TEST_F(ZelvoraInputTest, CtrlZBringsBackTheTextFromBeforeTheCommand) {
    Type(ControlId::Text1, L"机密 message");
    Type(ControlId::txtPassword, L"right key");
    Click(ControlId::cmdEncrypt);
    const std::wstring ciphertext = Text(Control(ControlId::Text1));
    ASSERT_EQ(ciphertext.size(), 32u);

    Type(ControlId::txtPassword, L"wrong key");
    Click(ControlId::cmdDecrypt);
    const std::wstring garbage = Text(Control(ControlId::Text1));
    ASSERT_NE(garbage, ciphertext);

    SetFocus(Control(ControlId::Text1));
    PressKey('Z', {VK_CONTROL});
    RunLoopUntil(window, [&] { return Text(Control(ControlId::Text1)) == ciphertext; });
    EXPECT_EQ(Text(Control(ControlId::Text1)), ciphertext);

    // The right key now, and the text is back; undo once more through the
    // context menu's first entry gives the ciphertext again.
    Type(ControlId::txtPassword, L"right key");
    Click(ControlId::cmdDecrypt);
    EXPECT_EQ(Text(Control(ControlId::Text1)), L"机密 message");
    // The menu key opens it; once it is up, Down and Enter choose its first
    // entry, from a timer its own loop runs.
    static bool chosen;
    static DWORD chosenAt;
    chosen = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (!menu || !IsWindowVisible(menu)) return;
        if (!chosen) {
            chosen = true;
            chosenAt = GetTickCount();
            PressKey(VK_DOWN);
            PressKey(VK_RETURN);
        } else if (GetTickCount() - chosenAt > 1000) {
            PressKey(VK_ESCAPE);  // a menu that ignored the keys must not hang the test
        }
    });
    SetFocus(Control(ControlId::Text1));
    PressKey(VK_APPS);
    RunLoopUntil(window, [&] { return Text(Control(ControlId::Text1)) == ciphertext; });
    KillTimer(nullptr, timer);
    EXPECT_TRUE(chosen) << "no context menu came up";
    EXPECT_EQ(Text(Control(ControlId::Text1)), ciphertext);
}

// ---- Files dropped on the window ----

namespace fs = std::filesystem;

class ZelvoraDropTest : public ZelvoraInputTest {
protected:
    void Drop(const std::vector<fs::path>& files) {
        PostMessageW(window->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
    }

    // Names outside code page 936 on the way in and out.
    TempFolder temp{L"zelvora 拖放 ñ\U0001F600 "};
    fs::path folder = temp.Path();
};

TEST_F(ZelvoraDropTest, OneFileGoesStraightToTheSaveDialog) {
    Type(ControlId::txtPassword, L"abc");
    const fs::path plain = folder / L"报告 한국어.txt";
    WriteBytes(plain, Pattern(40));

    Driver encrypt({{Act::Accept}});
    Drop({plain});
    ASSERT_TRUE(SeenBoxes(encrypt, 1));
    RunLoopFor(window, 100);
    EXPECT_EQ(encrypt.SeenWindows()[0].title, L"Save Encrypted Data As ...");
    EXPECT_EQ(encrypt.SeenWindows()[0].shown, L"报告 한국어.txt.dvp") << "no open dialog first";
    EXPECT_EQ(ReadBytes(folder / L"报告 한국어.txt.dvp"), EncryptedWith("abc", Pattern(40)));

    Driver decrypt({{Act::TypeAccept, (folder / L"back.txt").wstring()}});
    Drop({folder / L"报告 한국어.txt.dvp"});
    ASSERT_TRUE(SeenBoxes(decrypt, 1));
    RunLoopFor(window, 100);
    EXPECT_EQ(decrypt.SeenWindows()[0].title, L"Save Decrypted Data As ...");
    EXPECT_EQ(decrypt.SeenWindows()[0].shown, L"报告 한국어.txt");
    EXPECT_EQ(ReadBytes(folder / L"back.txt"), Pattern(40));
    EXPECT_TRUE(encrypt.Problems().empty() && decrypt.Problems().empty());
}

// The key box is empty at start: the file waits, the key box gets the
// keyboard, and Enter there runs it.
TEST_F(ZelvoraDropTest, AFileDroppedBeforeTheKeyWaitsForEnterInTheKeyBox) {
    const fs::path plain = folder / L"early.txt";
    WriteBytes(plain, Pattern(5));
    {
        Driver driver({{Act::Ok}});
        Drop({plain});
        ASSERT_TRUE(SeenBoxes(driver, 1));
        EXPECT_EQ(driver.SeenWindows()[0].shown, Wide(kNoKeyText));
        RunLoopUntil(window, [&] { return GetFocus() == Control(ControlId::txtPassword); });
    }
    EXPECT_EQ(GetFocus(), Control(ControlId::txtPassword));
    EXPECT_EQ(Text(window->Handle()), L"Zelvora - 等待密钥：early.txt（输入密钥后按 Enter）");

    Driver driver({{Act::Accept}});
    TypeText(L"abc");
    PressKey(VK_RETURN);
    ASSERT_TRUE(SeenBoxes(driver, 1));
    RunLoopFor(window, 100);
    EXPECT_EQ(driver.SeenWindows()[0].title, L"Save Encrypted Data As ...");
    EXPECT_EQ(ReadBytes(folder / L"early.txt.dvp"), EncryptedWith("abc", Pattern(5)));
    EXPECT_EQ(Text(window->Handle()), L"Zelvora");
}

// Several files: no save dialog each, the replace question for a name that
// exists, one list at the end. The question is answered from the keyboard:
// Tab from the default 否 to 是, then Enter, which must press 是 although the
// skin has made both buttons owner-drawn.
TEST_F(ZelvoraDropTest, SeveralFilesAreWrittenBesideThemselvesWithOneList) {
    Type(ControlId::txtPassword, L"abc");
    WriteBytes(folder / L"one.txt", Pattern(10));
    WriteBytes(folder / L"two.txt.dvp", EncryptedWith("abc", Pattern(20)));
    WriteBytes(folder / L"three.txt", Pattern(30));
    WriteBytes(folder / L"three.txt.dvp", Pattern(16));
    fs::create_directory(folder / L"子文件夹");

    Driver driver({{Act::Watch}, {Act::Ok}});
    // The keys go in while the question is up, from a timer its own loop runs.
    static const Driver* watched;
    static bool pressed;
    watched = &driver;
    pressed = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        if (pressed || watched->SeenWindows().size() != 1) return;
        pressed = true;
        PressKey(VK_TAB);
        PressKey(VK_RETURN);
    });
    Drop({folder / L"one.txt", folder / L"two.txt.dvp", folder / L"子文件夹",
          folder / L"three.txt"});
    const bool seen = SeenBoxes(driver, 2);
    KillTimer(nullptr, timer);
    ASSERT_TRUE(seen);
    RunLoopFor(window, 100);

    const std::wstring three = (folder / L"three.txt.dvp").wstring();
    EXPECT_EQ(driver.SeenWindows()[0].title, L"Zelvora");
    EXPECT_EQ(driver.SeenWindows()[0].shown, L"“" + three + L"”已存在。\r\n要替换它吗？");
    EXPECT_EQ(driver.SeenWindows()[1].shown,
              L"已写入 3 个文件：\r\n" + (folder / L"one.txt.dvp").wstring() + L"\r\n" +
                  (folder / L"two.txt").wstring() + L"\r\n" + three +
                  L"\r\n\r\n未写入或有问题的 1 个文件：\r\n" + (folder / L"子文件夹").wstring() +
                  L"：是文件夹，文件夹不会被处理");
    EXPECT_EQ(ReadBytes(folder / L"one.txt.dvp"), EncryptedWith("abc", Pattern(10)));
    EXPECT_EQ(ReadBytes(folder / L"two.txt"), Pattern(20));
    EXPECT_EQ(ReadBytes(folder / L"three.txt.dvp"), EncryptedWith("abc", Pattern(30)))
        << "是 was focused when Enter was pressed";
}

// A folder or a device under a file's output name can never be replaced: no
// question about either, only the closing list, which gives each reason in the
// window's Chinese, and the other file written. NUL.dvp is Wine's NUL device,
// as it is the system's on Windows before 11.
TEST_F(ZelvoraDropTest, AFolderOrDeviceUnderAnOutputNameIsListedWithoutAQuestion) {
    Type(ControlId::txtPassword, L"abc");
    WriteBytes(folder / L"a.txt", Pattern(10));
    fs::create_directory(folder / L"a.txt.dvp");
    WriteBytes(folder / L"b.txt", Pattern(20));

    Driver driver({{Act::Ok}});
    Drop({folder / L"a.txt", folder / L"NUL", folder / L"b.txt"});
    ASSERT_TRUE(SeenBoxes(driver, 1));
    RunLoopFor(window, 100);

    ASSERT_EQ(driver.SeenWindows().size(), 1u);
    EXPECT_EQ(driver.SeenWindows()[0].shown,
              L"已写入 1 个文件：\r\n" + (folder / L"b.txt.dvp").wstring() +
                  L"\r\n\r\n未写入或有问题的 2 个文件：\r\n" + (folder / L"a.txt").wstring() +
                  L"：未写入“" + (folder / L"a.txt.dvp").wstring() +
                  L"”，这个名字是一个文件夹，不是文件\r\n" + (folder / L"NUL").wstring() +
                  L"：未写入“" + (folder / L"NUL.dvp").wstring() +
                  L"”，这个名字是一个设备、管道或套接字，不是普通文件，不会被替换");
    EXPECT_EQ(ReadBytes(folder / L"b.txt.dvp"), EncryptedWith("abc", Pattern(20)));
    EXPECT_TRUE(fs::is_directory(folder / L"a.txt.dvp"));
    EXPECT_TRUE(fs::is_empty(folder / L"a.txt.dvp"));
}

// Whether the last block of a .dvp file fails the key test under key (as the
// key box gives it, 128 bits).
bool FailsTheKeyTest(const char* key, const Bytes& lastBlock) {
    Bytes keyBytes(32, 0);
    for (size_t i = 0; key[i]; ++i) keyBytes[i] = static_cast<uint8_t>(key[i]);
    cRijndael cipher;
    cipher.SetCipherKey(keyBytes, 128);
    Bytes plain(16);
    cipher.BlockDecrypt(plain, lastBlock, 0, 0);
    return !cRijndael::LastBlockIsPlausible(plain.data());
}

// Counts the progress windows made on this thread while it lives.
class ProgressWindowCount {
public:
    ProgressWindowCount() {
        count_ = 0;
        hook_ = SetWindowsHookExW(
            WH_CBT,
            [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (code == HCBT_CREATEWND) {
                    wchar_t name[64] = {};
                    GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
                    if (wcscmp(name, L"ZelvoraProgress") == 0) ++count_;
                }
                return CallNextHookEx(nullptr, code, wParam, lParam);
            },
            nullptr, GetCurrentThreadId());
    }
    ~ProgressWindowCount() { UnhookWindowsHookEx(hook_); }
    bool Hooked() const { return hook_ != nullptr; }
    int Count() const { return count_; }

private:
    static inline int count_ = 0;
    HHOOK hook_ = nullptr;
};

// A wrong key is found from the last block before anything is written: the
// question comes at once (a 200 MB file is not read first, and no progress
// window appears), with 否 focused. Enter keeps everything as it was; Tab to
// 是 and Enter writes every decrypted byte.
TEST_F(ZelvoraDropTest, AWrongKeyIsAskedAboutBeforeAnythingIsWritten) {
    Type(ControlId::txtPassword, L"wrong");
    // 200 MB of zeros, made sparse: only its last block is ever looked at.
    const fs::path big = folder / L"大.txt.dvp";
    WriteBytes(big, {});
    fs::resize_file(big, 200'000'000);
    ASSERT_TRUE(FailsTheKeyTest("wrong", Bytes(16, 0))) << "pick another wrong key";
    const Bytes small = EncryptedWith("abc", Pattern(40));
    WriteBytes(folder / L"small.txt.dvp", small);
    ASSERT_TRUE(FailsTheKeyTest("wrong", Bytes(small.end() - 16, small.end())));

    struct Case {
        const wchar_t* name;
        std::vector<WORD> keys;
        bool written;
    };
    const Case cases[] = {{L"大.txt", {VK_RETURN}, false},
                          {L"small.txt", {VK_TAB, VK_RETURN}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        const fs::path input = folder / (std::wstring(c.name) + L".dvp");
        ProgressWindowCount progress;
        ASSERT_TRUE(progress.Hooked());
        Driver driver({{Act::Accept}, {Act::Watch}});
        // The keys go in while the question is up, from a timer its own loop runs.
        static const Driver* watched;
        static const std::vector<WORD>* keys;
        static bool pressed;
        watched = &driver;
        keys = &c.keys;
        pressed = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
            if (pressed || watched->SeenWindows().size() != 2) return;
            pressed = true;
            for (WORD key : *keys) PressKey(key);
        });
        Drop({input});
        const bool seen = SeenBoxes(driver, 2);
        RunLoopUntil(window, [&] { return Text(window->Handle()) == L"Zelvora"; });
        KillTimer(nullptr, timer);
        ASSERT_TRUE(seen);
        RunLoopFor(window, 100);

        const std::wstring output = (folder / c.name).wstring();
        EXPECT_EQ(driver.SeenWindows()[0].title, L"Save Decrypted Data As ...");
        EXPECT_EQ(
            driver.SeenWindows()[1].shown,
            L"warning - incorrect length field in decrypted file.\r\nWrong key or keysize?"
            L"\r\n\r\n还没有写入任何文件：用这个密钥解密出的数据很可能是乱码。\r\n仍要把它写入“" +
                output + L"”吗？");
        const dialog_driver::Seen& question = driver.SeenWindows()[1];
        EXPECT_EQ(question.focusedButton, question.buttons.substr(question.buttons.find(L'|') + 1))
            << "否 is the default";
        EXPECT_EQ(driver.SeenWindows().size(), 2u) << "no second warning";
        EXPECT_EQ(progress.Count(), 0);
        if (c.written) {
            EXPECT_EQ(fs::file_size(output), small.size());
        } else {
            EXPECT_FALSE(fs::exists(output));
        }
        EXPECT_TRUE(driver.Problems().empty());
    }
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 3u) << "the two .dvp files and small.txt, no temporary file";
}

TEST_F(ZelvoraDropTest, AFolderIsRefused) {
    Type(ControlId::txtPassword, L"abc");
    fs::create_directory(folder / L"资料");
    WriteBytes(folder / L"资料" / L"inside.txt", Pattern(3));
    Driver driver({{Act::Ok}});
    Drop({folder / L"资料"});
    ASSERT_TRUE(SeenBoxes(driver, 1));
    RunLoopFor(window, 100);
    EXPECT_EQ(driver.SeenWindows()[0].shown,
              L"“" + (folder / L"资料").wstring() +
                  L"”是文件夹，不能加密或解密。\r\n请拖入文件夹中的文件。");
    EXPECT_FALSE(fs::exists(folder / L"资料" / L"inside.txt.dvp"));
}

// ---- Files named on the command line ----

TEST(CommandLineFiles, EveryArgumentAfterTheProgramBecomesAFullPath) {
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring here = current;
    if (here.back() != L'\\') here += L'\\';
    const auto files = FilesFromCommandLine(
        L"\"C:\\Program Files\\Zelvora\\Zelvora.exe\" \"C:\\报告 文件\\a b.txt\" rel\\x.dvp "
        L"C:\\ñ\U0001F600.txt \"\"");
    const std::vector<std::u16string> expected = {
        u"C:\\报告 文件\\a b.txt", std::u16string(here.begin(), here.end()) + u"rel\\x.dvp",
        u"C:\\ñ\U0001F600.txt"};
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(FilesFromCommandLine(L"Zelvora.exe").empty());
}

// A window started with files handles them as if they had been dropped, once
// its message loop runs.
TEST_F(ZelvoraDropTest, FilesFromTheCommandLineAreHandledAsIfDropped) {
    WriteBytes(folder / L"a.txt", Pattern(7));
    WriteBytes(folder / L"b.txt", Pattern(8));
    Zelvora::StartOptions options;
    options.quitOnClose = false;
    options.files = {(folder / L"a.txt").u16string(), (folder / L"b.txt").u16string()};
    std::unique_ptr<Zelvora> started = Zelvora::Start(GetModuleHandleW(nullptr), options);
    ASSERT_NE(started, nullptr);
    // No key yet: the files wait for it.
    Driver driver({{Act::Ok}});
    ASSERT_TRUE(RunLoopUntil(started.get(), [&] { return driver.SeenWindows().size() == 1; }));
    RunLoopUntil(started.get(),
                 [&] { return GetFocus() == started->Control(ControlId::txtPassword); });
    EXPECT_EQ(driver.SeenWindows()[0].shown, Wide(kNoKeyText));
    EXPECT_EQ(Text(started->Handle()), L"Zelvora - 等待密钥：2 个文件（输入密钥后按 Enter）");
    EXPECT_EQ(GetFocus(), started->Control(ControlId::txtPassword));
}

}  // namespace
