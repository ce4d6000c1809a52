// The real main window, created in this process and driven the way a user
// drives it: texts typed into its boxes, buttons clicked through their own
// window procedures, message boxes read and answered, focus moved with Tab.

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/WindowTexts.h"
#include "common/WideText_win32.h"
#include "app/Zelvora_win32.h"
#include "linkpanel/LinkUrls.h"
#include "linkpanel/OpenUrl.h"
#include "skin/SkinColors.h"
#include "skin/SkinInternal.h"
#include "skin/mSkinner.h"
#include "windows/app/DialogDriver.h"
#include "windows/support/GdiTally.h"
#include "windows/app/ZelvoraWindowFixture.h"

namespace {

using dialog_driver::Act;
using dialog_driver::Driver;
using zelvora_test::kBeforePanelDate;
using zelvora_test::kPanelDate;
using zelvora_test::Pump;
using zelvora_test::Text;
using zelvora_test::ZelvoraWindowTest;

// Every caption the main window is given, in order, as the user would have
// seen it flash by.
class CaptionRecorder {
public:
    explicit CaptionRecorder(HWND window) {
        window_ = window;
        captions_ = &captions;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
    }
    ~CaptionRecorder() {
        UnhookWindowsHookEx(hook_);
        captions_ = nullptr;
    }
    std::vector<std::wstring> captions;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && captions_ && call->hwnd == window_ && call->message == WM_SETTEXT)
            captions_->push_back(reinterpret_cast<const wchar_t*>(call->lParam));
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HWND window_ = nullptr;
    static inline std::vector<std::wstring>* captions_ = nullptr;
    HHOOK hook_ = nullptr;
};

// ---- Start-up ----

TEST_F(ZelvoraWindowTest, StartsEmptyWithTheFocusInTheDataBox) {
    EXPECT_EQ(Text(window->Handle()), L"Zelvora");
    EXPECT_EQ(Text(Control(ControlId::Text1)), L"");
    EXPECT_EQ(Text(Control(ControlId::txtPassword)), L"");
    EXPECT_EQ(GetFocus(), Control(ControlId::Text1));
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    EXPECT_EQ(window->KeyBits(), 128);
    EXPECT_EQ(window->BlockBits(), 128);
    EXPECT_FALSE(window->HexMode());

    HWND keySize = Control(ControlId::cboKeySize);
    ASSERT_EQ(SendMessageW(keySize, CB_GETCOUNT, 0, 0), 3);
    const int32_t bits[] = {128, 192, 256};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(keySize, CB_GETITEMDATA, i, 0), bits[i]);
    EXPECT_FALSE(IsWindowEnabled(Control(ControlId::cboBlockSize)));
    EXPECT_TRUE(IsWindowEnabled(keySize));
}

TEST_F(ZelvoraWindowTest, FixedDialogFrameWithTheLayoutsClientArea) {
    RECT client;
    GetClientRect(window->Handle(), &client);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(client.right, TwipsToPixels(kClientWidthTwips, dpi));
    EXPECT_EQ(client.bottom, TwipsToPixels(kClientHeightTwips, dpi));

    const LONG style = GetWindowLongW(window->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    // Its own 32 x 32 icon, from the program's resources.
    HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(window->Handle(), GCLP_HICON));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 32);
    EXPECT_EQ(colour.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    // The key box masks what is typed; the data box scrolls vertically.
    EXPECT_NE(SendMessageW(Control(ControlId::txtPassword), EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_TRUE(GetWindowLongW(Control(ControlId::Text1), GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(GetParent(Control(ControlId::Text1)), Control(ControlId::Frame1));
}

TEST_F(ZelvoraWindowTest, ClassesTheSkinRecognises) {
    auto cls = [](HWND hwnd) {
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        return std::wstring(name);
    };
    EXPECT_EQ(cls(window->Handle()), L"ThunderRT6FormDC");
    EXPECT_EQ(cls(Control(ControlId::cmdEncrypt)), L"ThunderRT6CommandButton");
    EXPECT_EQ(cls(Control(ControlId::chkTerminal)), L"ThunderRT6CheckBox");
    EXPECT_EQ(cls(Control(ControlId::cboKeySize)), L"ThunderRT6ComboBox");
    // A frame taken for a "button" would be painted as a push button.
    for (ControlId frame : {ControlId::Frame1, ControlId::Frame2, ControlId::Frame3})
        EXPECT_NE(_wcsicmp(cls(Control(frame)).c_str(), L"button"), 0);
}

TEST_F(ZelvoraWindowTest, VisibilityFollowsTheLayout) {
    for (const ControlSpec& entry : kZelvoraControls) {
        if (entry.id == ControlId::vbgg1) continue;
        SCOPED_TRACE(entry.name);
        HWND control = Control(entry.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(IsWindowVisible(control) != FALSE, entry.shown);
        wchar_t caption[64] = {};
        GetWindowTextW(control, caption, 64);
        if (entry.kind != ControlKind::DropDownList) {
            EXPECT_EQ(std::wstring(caption), reinterpret_cast<const wchar_t*>(entry.caption));
        }
    }
}

TEST_F(ZelvoraWindowTest, KeyLabelIsDarkRed) {
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(window->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(Control(ControlId::Label1)));
    EXPECT_EQ(GetTextColor(dc), RGB(192, 0, 0));
    DeleteDC(dc);
}

// ---- The text commands, clicked ----

TEST_F(ZelvoraWindowTest, EncryptThenDecryptShowsTheTextAgain) {
    const wchar_t* plain = L"第一行 Zelvora\r\nsecond line";  // 27 GBK bytes: two blocks
    Type(ControlId::Text1, plain);
    Type(ControlId::txtPassword, L"密钥abc");
    {
        CaptionRecorder recorder(window->Handle());
        Click(ControlId::cmdEncrypt);
        const std::vector<std::wstring> expected = {L"Zelvora - Converting Text",
                                                    L"Zelvora - Encrypting Data",
                                                    L"Zelvora - Converting Text", L"Zelvora"};
        EXPECT_EQ(recorder.captions, expected);
    }
    const std::wstring hex = Text(Control(ControlId::Text1));
    ASSERT_EQ(hex.size(), 32u + 2 + 32) << "two groups of 16 bytes";
    EXPECT_EQ(hex.substr(32, 2), L"  ");
    EXPECT_EQ(hex.find_first_not_of(L"0123456789ABCDEF "), std::wstring::npos);

    {
        CaptionRecorder recorder(window->Handle());
        Click(ControlId::cmdDecrypt);
        const std::vector<std::wstring> expected = {L"Zelvora - Converting Text",
                                                    L"Zelvora - Decrypting Data",
                                                    L"Zelvora - Converting Text", L"Zelvora"};
        EXPECT_EQ(recorder.captions, expected);
    }
    EXPECT_EQ(Text(Control(ControlId::Text1)), plain);
}

TEST_F(ZelvoraWindowTest, EmptyBoxesAreRefusedWithTheirMessages) {
    struct Case {
        const wchar_t* data;
        const wchar_t* key;
        ControlId button;
        const wchar_t* message;
    };
    const Case cases[] = {
        {L"", L"key", ControlId::cmdEncrypt, Wide(kNoDataToEncrypt)},
        {L"", L"key", ControlId::cmdDecrypt, Wide(kNoDataToDecrypt)},
        {L"text", L"", ControlId::cmdEncrypt, Wide(kNoKeyText)},
        {L"00", L"", ControlId::cmdDecrypt, Wide(kNoKeyText)},
        {L"", L"", ControlId::cmdFileEncrypt, Wide(kNoKeyText)},
        {L"xyz, no digits", L"key", ControlId::cmdDecrypt, Wide(kNotHex)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Type(ControlId::Text1, c.data);
        Type(ControlId::txtPassword, c.key);
        Driver driver({{Act::Ok}});
        Click(c.button);
        ASSERT_EQ(driver.SeenWindows().size(), 1u);
        EXPECT_EQ(driver.SeenWindows()[0].title, L"Zelvora");
        EXPECT_EQ(driver.SeenWindows()[0].shown, c.message);
        EXPECT_EQ(driver.SeenWindows()[0].icon, nullptr) << "no icon on input problems";
        EXPECT_EQ(Text(Control(ControlId::Text1)), c.data) << "the data box keeps its text";
        EXPECT_EQ(Text(window->Handle()), L"Zelvora");
    }
}

TEST_F(ZelvoraWindowTest, MessageBoxesBelongToTheWindow) {
    Type(ControlId::txtPassword, L"key");  // the data box is empty: one message
    // Read the owner from inside the box's own loop, while it is still open.
    static HWND owner;
    owner = nullptr;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        if (HWND box = GetActiveWindow(); box && !owner) owner = GetWindow(box, GW_OWNER);
    });
    Driver driver({{Act::Ok}});
    Click(ControlId::cmdEncrypt);
    KillTimer(nullptr, timer);
    ASSERT_EQ(driver.SeenWindows().size(), 1u);
    EXPECT_TRUE(driver.SeenWindows()[0].owned);
    EXPECT_EQ(owner, window->Handle());
}

// ---- Keyboard ----

TEST_F(ZelvoraWindowTest, TabWalksTheControlsInOrder) {
    SetFocus(Control(ControlId::Text1));
    const ControlId order[] = {ControlId::cmdEncrypt,     ControlId::cmdDecrypt,
                               ControlId::txtPassword,    ControlId::chkFormat2,
                               ControlId::cmdFileEncrypt, ControlId::cmdFileDecrypt,
                               ControlId::Text1};
    for (ControlId next : order) {
        PressTab();
        EXPECT_EQ(GetFocus(), Control(next)) << FindControl(next).name;
    }
    PressTab(true);
    EXPECT_EQ(GetFocus(), Control(ControlId::cmdFileDecrypt)) << "Shift+Tab goes back";
}

TEST_F(ZelvoraWindowTest, TabReachesThePanelsSearchBoxWhenShown) {
    std::unique_ptr<Zelvora> withPanel = Open(kPanelDate);
    ASSERT_NE(withPanel, nullptr);
    window = withPanel.get();
    ASSERT_TRUE(IsWindowVisible(Control(ControlId::vbgg1)));
    SetFocus(Control(ControlId::cmdFileDecrypt));
    PressTab();
    EXPECT_EQ(GetFocus(), window->SearchBox());
    // Then the panel's search button and its five links, which the panel draws
    // itself and so holds the keyboard for, and on round to the data box.
    for (int item = 0; item < 6; ++item) {
        PressTab();
        EXPECT_EQ(GetFocus(), Control(ControlId::vbgg1)) << "item " << item;
    }
    PressTab();
    EXPECT_EQ(GetFocus(), Control(ControlId::Text1));
}

TEST_F(ZelvoraWindowTest, SpaceBarPressesTheFocusedButton) {
    Type(ControlId::txtPassword, L"key");  // the data box stays empty
    SetFocus(Control(ControlId::cmdEncrypt));
    Driver driver({{Act::Ok}});
    HWND button = Control(ControlId::cmdEncrypt);
    MSG down{button, WM_KEYDOWN, VK_SPACE, 0x00390001, 0, {}};
    if (!window->TranslateDialogMessage(down)) DispatchMessageW(&down);
    MSG up{button, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001), 0, {}};
    if (!window->TranslateDialogMessage(up)) DispatchMessageW(&up);
    Pump();
    ASSERT_EQ(driver.SeenWindows().size(), 1u);
    EXPECT_EQ(driver.SeenWindows()[0].shown, Wide(kNoDataToEncrypt));
}

TEST_F(ZelvoraWindowTest, EnterInTheDataBoxStartsANewLine) {
    SetFocus(Control(ControlId::Text1));
    MSG enter{Control(ControlId::Text1), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_EQ(SendMessageW(Control(ControlId::Text1), WM_GETDLGCODE, VK_RETURN,
                           reinterpret_cast<LPARAM>(&enter)) &
                  DLGC_WANTALLKEYS,
              DLGC_WANTALLKEYS)
        << "Enter belongs to the data box, not to the dialog navigation";
}

// ---- The panel's date rule ----

TEST_F(ZelvoraWindowTest, PanelShownFromItsDateOn) {
    const struct {
        int32_t serial;
        bool shown;
    } cases[] = {{kBeforePanelDate, false}, {kPanelDate, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        std::unique_ptr<Zelvora> opened = Open(c.serial);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(IsWindowVisible(opened->Control(ControlId::vbgg1)) != FALSE, c.shown);
    }
}

TEST_F(ZelvoraWindowTest, PanelLinksOpenTheirAddresses) {
    std::unique_ptr<Zelvora> withPanel = Open(kPanelDate);
    ASSERT_NE(withPanel, nullptr);
    static std::vector<std::u16string> opened;
    opened.clear();
    const auto previous =
        vbgg::SetUrlOpener([](const std::u16string& url) { opened.push_back(url); });

    // Enter in the search box searches both sites with its keyword.
    HWND search = withPanel->SearchBox();
    SetWindowTextW(search, L"减肥 & more");
    SetFocus(search);
    MSG enter{search, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    if (!withPanel->TranslateDialogMessage(enter)) DispatchMessageW(&enter);
    Pump();
    vbgg::SetUrlOpener(previous);

    const std::vector<std::u16string> expected = {vbgg::GuideSearchUrl(u"减肥 & more"),
                                                  vbgg::ShopSearchUrl(u"减肥 & more")};
    EXPECT_EQ(opened, expected);
}

// ---- Font toggle of the hidden check box ----

TEST_F(ZelvoraWindowTest, TerminalFontToggleKeepsTheSizeRoundedHalfToEven) {
    const struct {
        double points;
        int32_t saved;
    } cases[] = {{10.5, 10}, {11.5, 12}, {9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        window->SetDataBoxFont({u"Tahoma", true, c.points});
        Click(ControlId::chkTerminal);
        ASSERT_EQ(SendMessageW(Control(ControlId::chkTerminal), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(window->DataBoxFont().name, u"Terminal");
        EXPECT_EQ(window->DataBoxFont().points, c.points) << "the size is left alone";
        EXPECT_EQ(window->SavedFont().Size, c.saved);

        Click(ControlId::chkTerminal);
        EXPECT_EQ(window->DataBoxFont().name, u"Tahoma");
        EXPECT_TRUE(window->DataBoxFont().bold);
        EXPECT_EQ(window->DataBoxFont().points, c.saved);

        LOGFONTW lf{};
        HFONT font =
            reinterpret_cast<HFONT>(SendMessageW(Control(ControlId::Text1), WM_GETFONT, 0, 0));
        ASSERT_TRUE(GetObjectW(font, sizeof lf, &lf));
        EXPECT_STREQ(lf.lfFaceName, L"Tahoma");
    }
}

// ---- The skin on the real program ----

int CountWindows(HWND top) {
    int count = 1;
    EnumChildWindows(
        top, [](HWND, LPARAM n) { return ++*reinterpret_cast<int*>(n), TRUE; },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

bool Skinned(HWND hwnd) { return GetPropA(hwnd, "PROCADDR") != nullptr; }

uint32_t WindowPixel(HWND hwnd, int x, int y) {
    HDC dc = GetWindowDC(hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return c;
}

TEST_F(ZelvoraWindowTest, EveryWindowOfTheFormIsSkinnedAtLoad) {
    HWND form = window->Handle();
    EXPECT_TRUE(mSkinner::SkinInitialised());
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), CountWindows(form));
    EXPECT_TRUE(Skinned(form));
    EnumChildWindows(
        form,
        [](HWND child, LPARAM) {
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            EXPECT_TRUE(Skinned(child)) << dialog_driver::Utf8(name);
            return TRUE;
        },
        0);

    // The command buttons carry their images and the rounded clip; the key box's
    // sunken edge has become a one-pixel line.
    HWND encrypt = Control(ControlId::cmdEncrypt);
    EXPECT_NE(GetPropA(encrypt, "HDC0"), nullptr);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(encrypt, region), ERROR);
    DeleteObject(region);
    RedrawWindow(Control(ControlId::txtPassword), nullptr, nullptr,
                 RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(WindowPixel(Control(ControlId::txtPassword), 0, 0), mSkinner::SkinBorderColor);
    EXPECT_EQ(WindowPixel(Control(ControlId::txtPassword), 1, 1), mSkinner::kSkinWhite);
}

// The box is read from inside its own loop, while it is open.
TEST_F(ZelvoraWindowTest, MessageBoxesAreSkinnedAsTheyAppear) {
    Type(ControlId::txtPassword, L"key");  // the data box is empty: one message
    static bool boxSkinned;
    static int buttonsSkinned;
    boxSkinned = false;
    buttonsSkinned = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND box = GetActiveWindow();
        if (!box || GetWindow(box, GW_OWNER) == nullptr) return;
        boxSkinned = Skinned(box);
        int skinned = 0;
        EnumChildWindows(
            box,
            [](HWND child, LPARAM n) {
                wchar_t name[16] = {};
                GetClassNameW(child, name, 16);
                if (_wcsicmp(name, L"Button") == 0 && GetPropA(child, "HDC0"))
                    ++*reinterpret_cast<int*>(n);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&skinned));
        buttonsSkinned = skinned;
    });
    const int32_t before = mSkinner::SkinnedWindowCount();
    Driver driver({{Act::Ok}});
    Click(ControlId::cmdEncrypt);
    KillTimer(nullptr, timer);
    ASSERT_EQ(driver.SeenWindows().size(), 1u);
    EXPECT_TRUE(boxSkinned);
    EXPECT_EQ(buttonsSkinned, 1) << "the box's OK button is a skinned push button";
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), before)
        << "the box let go of the skin when it closed";
}

TEST_F(ZelvoraWindowTest, FiftyMessageBoxesLeaveNoGdiObjectBehind) {
    Type(ControlId::txtPassword, L"key");
    const int32_t before = mSkinner::SkinnedWindowCount();
    GdiTally tally;
    for (int i = 0; i < 50; ++i) {
        Driver driver({{Act::Ok}});
        Click(ControlId::cmdEncrypt);
        ASSERT_EQ(driver.SeenWindows().size(), 1u) << "box " << i;
    }
    Pump();
    EXPECT_GT(tally.Created(), 0) << "the boxes' buttons made their images";
    EXPECT_EQ(tally.Live(), 0u) << tally.Describe();
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), before);
}

// Closing the last window hands everything back: no window counted, the sheets
// released; the next window builds them again.
TEST_F(ZelvoraWindowTest, ClosingTheWindowReleasesTheSkin) {
    shared_.reset();
    Pump();
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
    EXPECT_FALSE(mSkinner::SkinInitialised());
    shared_ = Open(kBeforePanelDate);
    ASSERT_NE(shared_, nullptr);
    EXPECT_TRUE(mSkinner::SkinInitialised());
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), CountWindows(shared_->Handle()));
}

uint32_t SurfacePixel(HWND button, int state, int x, int y) {
    const std::string name = "HDC" + std::to_string(state);
    return GetPixel(static_cast<HDC>(GetPropA(button, name.c_str())), x, y);
}

int ChannelDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return d;
}

// Samples one face pixel about every 50 ms while the message loop runs the fade
// on its real timer, until the fade has run out (or 5 s have passed).
// The cursor put somewhere and then moved there as a mouse moves it (a move of
// no distance through SendInput): a warp alone reaches Wine's windows only
// with the next motion it sees, which after a long run of other tests on the
// same display may never come within the wait.
void MoveCursorTo(int x, int y) {
    SetCursorPos(x, y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);
}

std::vector<uint32_t> SampleFade(HWND button, int x, int y) {
    std::vector<uint32_t> samples{WindowPixel(button, x, y)};
    const DWORD start = GetTickCount();
    DWORD sampled = start;
    bool started = false;
    while (GetTickCount() - start < 5000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Pump();
        const bool running = GetPropA(button, "TIMERID") != nullptr;
        started = started || running;
        if (GetTickCount() - sampled >= 50) {
            samples.push_back(WindowPixel(button, x, y));
            sampled = GetTickCount();
        }
        if (started && !running) break;
    }
    samples.push_back(WindowPixel(button, x, y));
    return samples;
}

// The real cursor enters a command button and leaves it again: the hover image
// fades in over about 1.3 s and the normal image fades back after the leave,
// each step nearer its target, ending exactly on it.
// Disabled for now: run alone, or after any few of the Windows test programs, it
// passes; run after all ten that come before it in `make test` (cipher_tests to
// file_dialog_tests on one Wine server and display), the cursor's moves reach
// no window of this process (no hover, or no leave), though nothing lies over
// the button. Run it by hand with --gtest_also_run_disabled_tests until the
// cause in the shared Wine session is found.
TEST_F(ZelvoraWindowTest, DISABLED_CommandButtonFadesInOnHoverAndBackOnLeave) {
    HWND button = Control(ControlId::cmdEncrypt);
    RECT r{};
    GetWindowRect(button, &r);
    const int h = r.bottom - r.top;
    // A face pixel left of the caption whose normal and hover looks differ most.
    int x = 3;
    for (int cx = 3; cx < 12; ++cx)
        if (ChannelDistance(SurfacePixel(button, 0, cx, h / 2),
                            SurfacePixel(button, 1, cx, h / 2)) >
            ChannelDistance(SurfacePixel(button, 0, x, h / 2), SurfacePixel(button, 1, x, h / 2)))
            x = cx;
    const uint32_t normal = SurfacePixel(button, 0, x, h / 2);
    const uint32_t hover = SurfacePixel(button, 1, x, h / 2);
    ASSERT_GT(ChannelDistance(normal, hover), 6) << "hover and normal faces look alike";

    // Nothing of another program may lie over the button where the cursor goes.
    const POINT center{r.left + (r.right - r.left) / 2, r.top + h / 2};
    if (HWND under = WindowFromPoint(center); under != button) {
        char name[128] = {};
        GetClassNameA(GetAncestor(under, GA_ROOT), name, sizeof name);
        std::printf("over the button: a window of class %s\n", name);
        SetWindowPos(GetAncestor(button, GA_ROOT), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE);
    }
    MoveCursorTo(center.x, center.y);
    const std::vector<uint32_t> in = SampleFade(button, x, h / 2);
    MoveCursorTo(0, 0);
    const std::vector<uint32_t> out = SampleFade(button, x, h / 2);

    const auto approaches = [](const std::vector<uint32_t>& samples, uint32_t target) {
        for (size_t i = 1; i < samples.size(); ++i)
            if (ChannelDistance(samples[i], target) > ChannelDistance(samples[i - 1], target) + 3)
                return false;
        return true;
    };
    EXPECT_EQ(in.back(), hover);
    EXPECT_TRUE(approaches(in, hover));
    EXPECT_TRUE(std::any_of(in.begin(), in.end(), [&](uint32_t c) {
        return c != normal && c != hover;
    })) << "a fade passes through blends between the two looks";
    EXPECT_EQ(out.back(), normal);
    EXPECT_TRUE(approaches(out, normal));
    EXPECT_EQ(GetPropA(button, "TIMERID"), nullptr) << "the timer stops with the fade";
}

// The open-file dialog is skinned from the moment it takes the activation; its
// folder view, made later, and the column header of the details view with it.
TEST_F(ZelvoraWindowTest, FileDialogShowsSkinnedComboButtonsAndHeaderItems) {
    Type(ControlId::txtPassword, L"key");
    struct Look {
        bool seen = false;
        bool dialogSkinned = false;
        bool headerSkinned = false;
        intptr_t headerPressedItem = 0;
        uint32_t headerBottomLine = 0;
        std::vector<uint32_t> comboCorners;
        std::vector<bool> combosSkinned;
    };
    static Look look;
    look = {};
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND dialog = GetActiveWindow();
        wchar_t cls[16] = {};
        GetClassNameW(dialog, cls, 16);
        if (look.seen || !dialog || wcscmp(cls, L"#32770") != 0) return;
        look.seen = true;
        look.dialogSkinned = Skinned(dialog);
        // Details view, from the last button of the dialog's toolbar.
        HWND toolbar = FindWindowExW(dialog, nullptr, L"ToolbarWindow32", nullptr);
        const int buttons = static_cast<int>(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
        TBBUTTON details{};
        SendMessageW(toolbar, TB_GETBUTTON, buttons - 1, reinterpret_cast<LPARAM>(&details));
        SendMessageW(dialog, WM_COMMAND, details.idCommand, 0);
        RedrawWindow(dialog, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);

        HWND view = FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr);
        HWND list = FindWindowExW(view, nullptr, L"SysListView32", nullptr);
        HWND header = FindWindowExW(list, nullptr, L"SysHeader32", nullptr);
        look.headerSkinned = header && Skinned(header);
        look.headerPressedItem = reinterpret_cast<intptr_t>(GetPropA(header, "HDINDEX"));
        RECT hr{};
        GetWindowRect(header, &hr);
        look.headerBottomLine = WindowPixel(header, 5, hr.bottom - hr.top - 1);
        EnumChildWindows(
            dialog,
            [](HWND child, LPARAM) {
                wchar_t name[16] = {};
                GetClassNameW(child, name, 16);
                if (wcscmp(name, L"ComboBox") != 0 || !IsWindowVisible(child)) return TRUE;
                look.combosSkinned.push_back(Skinned(child));
                look.comboCorners.push_back(WindowPixel(child, 0, 0));
                return TRUE;
            },
            0);
    });
    Driver driver({{Act::Cancel}});
    Click(ControlId::cmdFileEncrypt);
    KillTimer(nullptr, timer);

    ASSERT_TRUE(look.seen);
    EXPECT_TRUE(look.dialogSkinned);
    EXPECT_TRUE(look.headerSkinned) << "the header made after the dialog came up";
    EXPECT_EQ(look.headerPressedItem, -1);
    EXPECT_EQ(look.headerBottomLine, RGB(0xC0, 0xDA, 0xF2)) << "the item faces' bottom line";
    ASSERT_GE(look.combosSkinned.size(), 2u) << "folder and file-type lists";
    for (size_t i = 0; i < look.combosSkinned.size(); ++i) {
        EXPECT_TRUE(look.combosSkinned[i]) << "combo " << i;
        EXPECT_EQ(look.comboCorners[i], mSkinner::SkinBorderColor) << "combo " << i;
    }
}

// The dialog, its folder views and their windows come and go; each is let go by
// the skin with everything it was given.
TEST_F(ZelvoraWindowTest, TenFileDialogsLeaveNoGdiObjectBehind) {
    Type(ControlId::txtPassword, L"key");
    const int32_t before = mSkinner::SkinnedWindowCount();
    GdiTally tally;
    for (int i = 0; i < 10; ++i) {
        Driver driver({{Act::Cancel}});
        Click(ControlId::cmdFileEncrypt);
        ASSERT_EQ(driver.SeenWindows().size(), 1u) << "dialog " << i;
    }
    Pump();
    EXPECT_GT(tally.Created(), 0) << "the dialogs' buttons made their images";
    EXPECT_EQ(tally.Live(), 0u) << tally.Describe();
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), before);
}

}  // namespace
