// The main window under a person's hands: real key presses and mouse clicks put
// into the system's input queue with SendInput, picked up by the program's own
// message loop and dialog navigation, and real files handed over by a drop or a
// command line. Nothing here calls a handler directly.

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/Zelvora_win32.h"
#include "cipher/cRijndael.h"
#include "skin/mSkinner.h"
#include "windows/DialogDriver.h"
#include "windows/ZelvoraWindowFixture.h"

namespace {

using dialog_driver::Act;
using dialog_driver::BoxShows;
using dialog_driver::Driver;
using dialog_driver::Utf8;
using zelvora_test::kPanelDate;
using zelvora_test::Text;
using Bytes = std::vector<uint8_t>;

// ---- Input as a person's keyboard and mouse give it ----

void SendKey(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

// A key pressed and let go while the held keys (Ctrl, Shift) are down.
void PressKey(WORD vk, std::initializer_list<WORD> held = {}) {
    for (WORD h : held) SendKey(h, false);
    SendKey(vk, false);
    SendKey(vk, true);
    for (WORD h : held) SendKey(h, true);
}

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

void MouseClick(HWND target, bool right = false) {
    RECT r{};
    GetWindowRect(target, &r);
    const int x = (r.left + r.right) / 2;
    const int y = (r.top + r.bottom) / 2;
    const int screenW = GetSystemMetrics(SM_CXSCREEN);
    const int screenH = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    for (INPUT& in : input) {
        in.type = INPUT_MOUSE;
        in.mi.dx = static_cast<LONG>((x * 65536 + screenW / 2) / screenW);
        in.mi.dy = static_cast<LONG>((y * 65536 + screenH / 2) / screenH);
    }
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1].mi.dwFlags = (right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN) | MOUSEEVENTF_ABSOLUTE;
    input[2].mi.dwFlags = (right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP) | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, input, sizeof input[0]);
}

// The body of the program's message loop, run until the condition holds or the
// time is up; true when the condition held.
bool RunLoopUntil(Zelvora& window, const std::function<bool()>& done, DWORD timeoutMs = 3000) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (window.TranslateDialogMessage(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done && done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Long enough for keys put into the queue to have been handled, and for a
// message posted in answer to them (the edit's WM_CLOSE) to have arrived.
void RunLoopFor(Zelvora& window, DWORD ms) { RunLoopUntil(window, nullptr, ms); }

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
        RunLoopFor(*window, 50);
        ASSERT_EQ(GetForegroundWindow(), window->Handle()) << "keys would go elsewhere";
        SetFocus(Control(ControlId::Text1));
    }
    void TearDown() override {
        // Nothing held down carries over into the next test.
        for (WORD key : {VK_CONTROL, VK_SHIFT, VK_MENU}) SendKey(key, true);
        RunLoopFor(*window, 20);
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
        SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        return {from, to};
    }

    // Waits for the driver to have seen as many windows as expected.
    bool SeenBoxes(const Driver& driver, size_t count, DWORD timeoutMs = 5000) {
        return RunLoopUntil(*window, [&] { return driver.SeenWindows().size() >= count; },
                            timeoutMs);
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
    for (HWND box : {Control(ControlId::Text1), Control(ControlId::txtPassword), window->SearchBox()}) {
        SCOPED_TRACE(Utf8(Text(box)));
        MouseClick(box);
        RunLoopUntil(*window, [&] { return GetFocus() == box; });
        ASSERT_EQ(GetFocus(), box);
        PressKey(VK_ESCAPE);
        PressKey(VK_ESCAPE);
        RunLoopFor(*window, 150);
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
    } cases[] = {
        {ControlId::cmdEncrypt, L"请输入要加密数据"},
        {ControlId::cmdDecrypt, L"请输入要解密数据"},
        {ControlId::cmdFileEncrypt, L"请输入密码"},
        {ControlId::cmdFileDecrypt, L"请输入密码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FindControl(c.button).name);
        HWND button = Control(c.button);
        SetFocus(button);
        const LONG style = GetWindowLongW(button, GWL_STYLE);
        Driver driver({{Act::Ok}});
        PressKey(VK_RETURN);
        ASSERT_TRUE(SeenBoxes(driver, 1));
        EXPECT_EQ(driver.SeenWindows()[0].shown, c.message);
        RunLoopFor(*window, 50);
        EXPECT_EQ(driver.SeenWindows().size(), 1u) << "one press, one click";
        EXPECT_EQ(GetWindowLongW(button, GWL_STYLE), style) << "the button keeps its skinned look";
        EXPECT_EQ(GetFocus(), button) << "and the keyboard after the message";
    }
}

// ---- The keyboard after a message box or a file dialog ----

TEST_F(ZelvoraInputTest, TheFocusComesBackAfterAMessageBox) {
    // A real click on "加密" with nothing to encrypt: the button takes the
    // focus, the message comes, OK closes it.
    Type(ControlId::txtPassword, L"key");
    {
        Driver driver({{Act::Ok}});
        MouseClick(Control(ControlId::cmdEncrypt));
        ASSERT_TRUE(SeenBoxes(driver, 1));
        EXPECT_EQ(driver.SeenWindows()[0].shown, L"请输入要加密数据");
        RunLoopUntil(*window, [&] { return GetActiveWindow() == window->Handle(); });
    }
    EXPECT_EQ(GetFocus(), Control(ControlId::cmdEncrypt));
    // The keyboard works at once: Tab, Tab and the key box takes typing (Tab
    // selects the box's text as it enters, as in a dialog, so it is replaced).
    PressKey(VK_TAB);
    PressKey(VK_TAB);
    TypeText(L"k2");
    RunLoopUntil(*window, [&] { return Text(Control(ControlId::txtPassword)) == L"k2"; });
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
        RunLoopUntil(*window, [&] { return GetFocus() == button; });
        EXPECT_EQ(GetFocus(), button) << "the next Enter opens the dialog again";
    }
}

// ---- Ctrl+A ----

TEST_F(ZelvoraInputTest, CtrlASelectsTheWholeTextOfEachBox) {
    Type(ControlId::Text1, L"第一行\r\nsecond line");
    Type(ControlId::txtPassword, L"secret key");
    SetWindowTextW(window->SearchBox(), L"减肥 tea");
    for (HWND box : {Control(ControlId::Text1), Control(ControlId::txtPassword), window->SearchBox()}) {
        const std::wstring text = Text(box);
        SCOPED_TRACE(Utf8(text));
        SetFocus(box);
        SendMessageW(box, EM_SETSEL, 2, 2);
        PressKey('A', {VK_CONTROL});
        RunLoopFor(*window, 100);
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

    MouseClick(Control(ControlId::Text1));
    RunLoopUntil(*window, [&] { return GetFocus() == Control(ControlId::Text1); });
    PressKey('Z', {VK_CONTROL});
    RunLoopUntil(*window, [&] { return Text(Control(ControlId::Text1)) == ciphertext; });
    EXPECT_EQ(Text(Control(ControlId::Text1)), ciphertext);

    // The right key now, and the text is back; undo once more through the
    // context menu's first entry gives the ciphertext again.
    Type(ControlId::txtPassword, L"right key");
    Click(ControlId::cmdDecrypt);
    EXPECT_EQ(Text(Control(ControlId::Text1)), L"机密 message");
    // Queued together: the menu's own loop takes the keys once it is up.
    MouseClick(Control(ControlId::Text1), true);
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    RunLoopUntil(*window, [&] { return Text(Control(ControlId::Text1)) == ciphertext; });
    EXPECT_EQ(Text(Control(ControlId::Text1)), ciphertext);
}

}  // namespace
