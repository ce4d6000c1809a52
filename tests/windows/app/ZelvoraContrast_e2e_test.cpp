// The real main window and the system's high-contrast setting: turned on while
// the window is open, the window is drawn anew at once in the system's colours
// (skinned controls and the key label alike) with nothing else invalidating it,
// and turned off it is exactly as before; a change of the system's colours is
// followed the same way; the progress window follows as well. Under Wine the
// setting itself cannot be switched (SPI_SETHIGHCONTRAST is refused), so the
// setting goes through its in-process seam and the message is the one the
// system would send; where the system keeps the setting, the real switch is
// tried too.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/WindowClasses_win32.h"
#include "app/ProgressWindow_win32.h"
#include "app/Zelvora_win32.h"
#include "skin/SkinProps.h"
#include "skin/mSkinner.h"
#include "windows/support/ContrastScheme.h"
#include "windows/support/DibPixels.h"
#include "windows/app/ZelvoraWindowFixture.h"
#include "windows/skin/SkinPixels.h"

namespace {

using contrast_test::kBtnFace;
using contrast_test::kBtnText;
using contrast_test::kWindow;
using contrast_test::kWindowText;
using skin_test::Count;
using skin_test::GrabWindow;
using skin_test::RingIs;
using test_pixels::Pixels;
using zelvora_test::kPanelDate;
using zelvora_test::Pump;

constexpr uint32_t kLabelRed = 0xC00000;
// The push buttons' outline in the skin's own colours.
constexpr uint32_t kButtonOutline = 0x1B8FD5;

BOOL CALLBACK CollectVisible(HWND window, LPARAM list) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The window and every visible window in it, as the screen shows them.
struct Screen {
    std::vector<HWND> windows;
    std::vector<Pixels> pixels;

    static Screen Take(HWND top) {
        Screen s;
        s.windows.push_back(top);
        EnumChildWindows(top, CollectVisible, reinterpret_cast<LPARAM>(&s.windows));
        for (HWND w : s.windows) s.pixels.push_back(GrabWindow(w));
        return s;
    }
    const Pixels& Of(HWND window) const {
        const auto at = std::find(windows.begin(), windows.end(), window);
        return pixels[static_cast<size_t>(at - windows.begin())];
    }
};

testing::AssertionResult Same(const Screen& got, const Screen& want) {
    if (got.windows != want.windows) return testing::AssertionFailure() << "other windows";
    for (size_t i = 0; i < got.pixels.size(); ++i)
        if (!(got.pixels[i] == want.pixels[i])) {
            wchar_t cls[64] = {};
            GetClassNameW(got.windows[i], cls, 64);
            return testing::AssertionFailure()
                   << "window " << i << " (" << std::string(cls, cls + wcslen(cls))
                   << ") looks different";
        }
    return testing::AssertionSuccess();
}

// Waits for a push button's fade to end (it ends by itself, at most 86 ticks).
void SettleFade(HWND button) {
    zelvora_test::RunLoopUntil(nullptr,
                               [&] { return mSkinner::GetSkinProp(button, "TIMERID") == 0; });
}

// Its own window, opened on a day the link panel shows, in the tests' scheme of
// system colours.
class ZelvoraContrast : public testing::Test {
protected:
    static void SetUpTestSuite() {
        scheme_ = std::make_unique<contrast_test::SysColours>();
        ASSERT_TRUE(scheme_->Set(contrast_test::Scheme()));
        Zelvora::StartOptions options;
        options.dateSerial = kPanelDate;
        options.quitOnClose = false;
        window_ = Zelvora::Start(GetModuleHandleW(nullptr), options);
        Pump();
        // Cursor away from every button (a hover fade), the keyboard on a button
        // (a text box's caret blinks).
        SetCursorPos(1279, 1023);
    }
    static void TearDownTestSuite() {
        window_.reset();
        scheme_.reset();
        Pump();
    }

    void SetUp() override {
        ASSERT_NE(window_, nullptr);
        main_ = window_->Handle();
        button_ = window_->Control(ControlId::cmdEncrypt);
        SetFocus(button_);
        Pump();
        SettleFade(button_);
    }
    void TearDown() override {
        ResetHighContrastForTest();
        SendMessageW(main_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        Pump();
    }

    HWND Control(ControlId id) const { return window_->Control(id); }

    // What the person sees of the key label, the key box and 加密.
    void ExpectContrastLook(const Screen& screen, uint32_t face, uint32_t text,
                            uint32_t frame) const {
        const Pixels& button = screen.Of(button_);
        EXPECT_EQ(button.At(4, 4), face) << "the button's face";
        EXPECT_EQ(button.At(button.w / 2, 0), text) << "its outline";
        EXPECT_EQ(Count(button, kButtonOutline), 0);
        const Pixels& key = screen.Of(Control(ControlId::txtPassword));
        EXPECT_TRUE(RingIs(key, 0, frame)) << "the key box's flat border";
        const Pixels& label = screen.Of(Control(ControlId::Label1));
        EXPECT_EQ(Count(label, kLabelRed), 0) << "the label in the system's colour";
        EXPECT_GT(Count(label, text), 0);
    }

    static inline std::unique_ptr<contrast_test::SysColours> scheme_;
    static inline std::unique_ptr<Zelvora> window_;
    HWND main_ = nullptr;
    HWND button_ = nullptr;
};

// The message alone brings the new look: nothing is invalid when it arrives,
// and turning the seam on by itself changes no pixel.
TEST_F(ZelvoraContrast, SwitchWhileRunningRepaintsAtOnceBothWays) {
    const Screen skin = Screen::Take(main_);
    EXPECT_GT(Count(skin.Of(Control(ControlId::Label1)), kLabelRed), 0);
    EXPECT_GT(Count(skin.Of(Control(ControlId::txtPassword)), skin_test::kBorder), 0);
    for (HWND w : skin.windows) ASSERT_FALSE(GetUpdateRect(w, nullptr, FALSE));

    SetHighContrastForTest(true);
    Pump();
    EXPECT_TRUE(Same(Screen::Take(main_), skin)) << "the setting alone repaints nothing";

    SendMessageW(main_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    // Everything is to be painted anew, the link panel and its links among it.
    for (HWND w : skin.windows) EXPECT_TRUE(GetUpdateRect(w, nullptr, FALSE));
    EXPECT_TRUE(GetUpdateRect(Control(ControlId::vbgg1), nullptr, FALSE));
    Pump();
    const Screen contrast = Screen::Take(main_);
    ExpectContrastLook(contrast, kBtnFace, kBtnText, kWindowText);
    EXPECT_GT(Count(contrast.Of(button_), kBtnText), 0) << "caption and focus rectangle";

    SetHighContrastForTest(false);
    SendMessageW(main_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Pump();
    EXPECT_TRUE(Same(Screen::Take(main_), skin)) << "every pixel as before";
}

// The mouse as a person moves it, through the program's own loop: the button
// under it takes the highlight pair at once (no fade through blends of the
// user's colours), and the button face again once the mouse has left.
TEST_F(ZelvoraContrast, HoverShowsTheHighlightPairAtOnce) {
    SetHighContrastForTest(true);
    SendMessageW(main_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Pump();
    HWND decrypt = Control(ControlId::cmdDecrypt);
    const auto face = [&] { return GrabWindow(decrypt).At(4, 4); };
    ASSERT_EQ(face(), kBtnFace);
    const auto moveTo = [](int x, int y) {
        SetCursorPos(x, y);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_MOVE;  // no distance: the move itself, where the cursor is
        SendInput(1, &input, sizeof input);
    };
    RECT rc{};
    GetWindowRect(decrypt, &rc);
    moveTo((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    EXPECT_TRUE(zelvora_test::RunLoopUntil(window_.get(),
                                           [&] { return face() == contrast_test::kHighlight; }));
    // Every step of the hover fade shows the image whole, the first one (at
    // level 0) included: the highlight is there while the fade has hardly begun.
    // (Blended, it would come only some forty steps in, at a level past 120.)
    EXPECT_NE(mSkinner::GetSkinProp(decrypt, "TIMERID"), 0);
    EXPECT_LT(mSkinner::GetSkinProp(decrypt, "ALPHALEVEL"), 60);
    moveTo(1279, 1023);
    EXPECT_TRUE(zelvora_test::RunLoopUntil(window_.get(), [&] { return face() == kBtnFace; }));
    SettleFade(decrypt);
    EXPECT_EQ(face(), kBtnFace);
}

// The system's own WM_SYSCOLORCHANGE, sent when the colours change: the window
// takes the new ones at once, the push buttons' ready-made images included.
TEST_F(ZelvoraContrast, NewSystemColoursAreTakenAtOnce) {
    const Screen skin = Screen::Take(main_);
    SetHighContrastForTest(true);
    SendMessageW(main_, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Pump();
    {
        constexpr uint32_t kOtherFace = 0x3A0030, kOtherText = 0xFFD0FF,
                           kOtherWindowText = 0xD0FFD0;
        contrast_test::SysColours other;
        ASSERT_TRUE(other.Set({{COLOR_BTNFACE, kOtherFace},
                               {COLOR_BTNTEXT, kOtherText},
                               {COLOR_WINDOWTEXT, kOtherWindowText}}));
        Pump();
        ExpectContrastLook(Screen::Take(main_), kOtherFace, kOtherText, kOtherWindowText);
    }
    Pump();
    ExpectContrastLook(Screen::Take(main_), kBtnFace, kBtnText, kWindowText);

    SetHighContrastForTest(false);
    SendMessageW(main_, WM_SYSCOLORCHANGE, 0, 0);
    Pump();
    EXPECT_TRUE(Same(Screen::Take(main_), skin));
}

// The progress window is not skinned itself; its bar and 取消 are. Told of the
// change, it has them drawn anew.
TEST_F(ZelvoraContrast, ProgressWindowFollowsTheSwitch) {
    HWND progress = CreateWindowExW(WS_EX_DLGMODALFRAME, kProgressWindowClass, L"Zelvora",
                                    WS_POPUP | WS_CAPTION, 200, 200, 380, 150, main_, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(progress, nullptr);
    HWND bar = CreateWindowExW(0, kProgressBarClass, L"", WS_CHILD | WS_VISIBLE, 12, 38, 336, 18,
                               progress, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND cancel = CreateWindowExW(0, kCommandButtonClass, L"取消",
                                  WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 264, 72, 84, 28, progress,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)),
                                  GetModuleHandleW(nullptr), nullptr);
    SendMessageW(bar, PBM_SETRANGE32, 0, ProgressWindow::kRange);
    SendMessageW(bar, PBM_SETPOS, ProgressWindow::kRange / 2, 0);
    mSkinner::SkinWindow(bar);
    mSkinner::SkinWindow(cancel);
    // As the program shows it: without the activation, which would have the skin
    // take the window in from its skinned owner.
    ShowWindow(progress, SW_SHOWNOACTIVATE);
    Pump();
    ASSERT_EQ(GetPropA(progress, "PROCADDR"), nullptr);
    SettleFade(cancel);
    const Screen skin = Screen::Take(progress);
    for (HWND w : skin.windows) ASSERT_FALSE(GetUpdateRect(w, nullptr, FALSE));

    SetHighContrastForTest(true);
    Pump();
    EXPECT_TRUE(Same(Screen::Take(progress), skin)) << "the setting alone repaints nothing";
    SendMessageW(progress, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Pump();
    const Screen contrast = Screen::Take(progress);
    EXPECT_EQ(contrast.Of(bar).At(10, 9), contrast_test::kHighlight) << "the part done";
    EXPECT_EQ(contrast.Of(bar).At(300, 9), kWindow) << "the part still to do";
    EXPECT_EQ(contrast.Of(cancel).At(4, 4), kBtnFace);

    SetHighContrastForTest(false);
    SendMessageW(progress, WM_SYSCOLORCHANGE, 0, 0);
    Pump();
    EXPECT_TRUE(Same(Screen::Take(progress), skin));
    DestroyWindow(progress);
    Pump();
}

// The real setting, where the system keeps it: switched on and off with the
// notice the system sends, then put back as it was.
TEST_F(ZelvoraContrast, TheSystemsOwnSettingWhereItIsKept) {
    HIGHCONTRASTW was{};
    was.cbSize = sizeof was;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof was, &was, 0));
    HIGHCONTRASTW on = was;
    on.dwFlags |= HCF_HIGHCONTRASTON;
    if (!SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof on, &on, SPIF_SENDCHANGE))
        GTEST_SKIP() << "the system keeps no high-contrast setting (Wine refuses "
                        "SPI_SETHIGHCONTRAST, error "
                     << GetLastError() << ")";
    Pump();
    EXPECT_TRUE(HighContrastOn());
    const Screen contrast = Screen::Take(main_);
    EXPECT_EQ(contrast.Of(button_).At(4, 4), contrast_test::Rgb(GetSysColor(COLOR_BTNFACE)));
    SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof was, &was, SPIF_SENDCHANGE);
    Pump();
    EXPECT_EQ(HighContrastOn(), (was.dwFlags & HCF_HIGHCONTRASTON) != 0);
}

}  // namespace
