// The link panel as a real window under Wine: created in a parent the way the main
// window creates it, driven with the messages the mouse and keyboard produce, with
// every address recorded through OpenUrl's opener. Coordinates are the designer's
// twips converted at the system DPI, as the panel lays itself out.

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "linkpanel/LinkUrls.h"
#include "linkpanel/OpenUrl.h"
#include "linkpanel/PanelDate.h"
#include "linkpanel/vbgg_win32.h"
#include "common/HighContrast_win32.h"
#include "windows/support/ContrastScheme.h"
#include "windows/support/DibPixels.h"

namespace {

using Urls = std::vector<std::u16string>;

constexpr COLORREF kBlue = RGB(0, 0, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kPanelId = 100;
constexpr int kLinks = vbgg::kLinkCount;

// Nothing in this file may reach the shell: from static initialisation on, an address
// that gets past a test's recorder fails the test instead of starting a browser.
const bool kNoBrowser = [] {
    vbgg::SetUrlOpener([](const std::u16string& url) {
        ADD_FAILURE() << "an address reached the platform opener: " << testing::PrintToString(url);
    });
    return true;
}();

int Dpi(int axis) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, axis);
    ReleaseDC(nullptr, screen);
    return dpi;
}
int PxX(int twips) { return MulDiv(twips, Dpi(LOGPIXELSX), 1440); }
int PxY(int twips) { return MulDiv(twips, Dpi(LOGPIXELSY), 1440); }

// Points of the panel, in its client coordinates, from the designer's twips.
POINT LinkPoint(int i) { return {PxX(120 + 840 * i + 360), PxY(480 + 120)}; }
RECT LinkRect(int i) {
    const int left = PxX(120 + 840 * i), top = PxY(480);
    return {left, top, left + PxX(735), top + PxY(255)};
}
POINT SearchLabelPoint() { return {PxX(2640 + 780), PxY(120 + 135)}; }
RECT SearchLabelRect() { return {PxX(2640), PxY(120), PxX(2640) + PxX(1575), PxY(120) + PxY(270)}; }
POINT SearchBoxPoint() { return {PxX(120 + 1200), PxY(120 + 135)}; }
POINT BarePoint() { return {PxX(900), PxY(600)}; }    // between links 0 and 1
POINT BareCorner() { return {PxX(4300), PxY(800)}; }  // bottom right, below every label
POINT Outside() { return {-20, -20}; }

LPARAM At(POINT p) { return MAKELPARAM(static_cast<short>(p.x), static_cast<short>(p.y)); }

// A plain top-level window standing in for the main window: it counts the "OK"
// command a dialog-style loop sends for an Enter nobody wanted.
struct HostState {
    int okCommands = 0;
};

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        if (auto* state = reinterpret_cast<HostState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            ++state->okCommands;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

const wchar_t* HostClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"ZelvoraPanelHost";
        RegisterClassW(&wc);
        return wc.lpszClassName;
    }();
    return name;
}

// One host for the whole run: under Wine without a window manager, destroying a
// top-level window waits two seconds for the X server, while child windows come and
// go at once. Each test makes its own panel in it.
struct Host {
    HWND window = nullptr;
    HWND first = nullptr;
    HWND last = nullptr;
    HostState state;
};

Host& TheHost() {
    static Host host = [] {
        Host h;
        h.window = CreateWindowExW(0, HostClass(), L"host", WS_OVERLAPPEDWINDOW, 40, 40, 480, 240,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // Two focusable controls before the panel, in the z-order that is the tab order.
        h.first = CreateWindowExW(0, L"BUTTON", L"加密", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10,
                                  73, 23, h.window, reinterpret_cast<HMENU>(1), nullptr, nullptr);
        h.last =
            CreateWindowExW(0, L"BUTTON", L"解密文件", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100, 10,
                            73, 23, h.window, reinterpret_cast<HMENU>(2), nullptr, nullptr);
        ShowWindow(h.window, SW_SHOWNORMAL);
        UpdateWindow(h.window);
        return h;
    }();
    SetWindowLongPtrW(host.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host.state));
    return host;
}

class PanelTest : public testing::Test {
protected:
    void SetUp() override {
        previousOpener_ = vbgg::SetUrlOpener([this](const std::u16string& url) {
            opened.push_back(url);
            if (onOpen) onOpen();
        });
        Host& h = TheHost();
        ASSERT_NE(h.window, nullptr);
        h.state = HostState{};
        host = h.window;
        first = h.first;
        last = h.last;
        // The main window's instance: 4335 x 855 twips, here a little higher up.
        panel = vbgg::Create(host, PxX(1920) - 100, PxY(4800) - 250, PxX(4335), PxY(855), kPanelId);
        ASSERT_NE(panel, nullptr);
        box = vbgg::SearchBox(panel);
        ASSERT_NE(box, nullptr);
    }

    void TearDown() override {
        if (panel) DestroyWindow(panel);
        SetFocus(nullptr);
        vbgg::SetUrlOpener(previousOpener_);
    }

    void Show() { vbgg::ApplyDateRule(panel, vbgg::PanelShowDate); }

    // Runs what is queued through the loop the main window uses.
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(host, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }

    void MoveTo(POINT p) { SendMessageW(panel, WM_MOUSEMOVE, 0, At(p)); }
    void Click(POINT down, POINT up) {
        SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, At(down));
        SendMessageW(panel, WM_LBUTTONUP, 0, At(up));
    }
    void Click(POINT p) { Click(p, p); }

    std::wstring BoxText() const {
        wchar_t text[256] = {};
        GetWindowTextW(box, text, 256);
        return text;
    }

    std::array<COLORREF, kLinks> Colours() const {
        std::array<COLORREF, kLinks> colours{};
        for (int i = 0; i < kLinks; ++i) colours[i] = vbgg::LinkColor(panel, i);
        return colours;
    }

    static Urls Searches(const std::u16string& keyword) {
        return {vbgg::GuideSearchUrl(keyword), vbgg::ShopSearchUrl(keyword)};
    }

    HWND host = nullptr;
    HWND first = nullptr;
    HWND last = nullptr;
    HWND panel = nullptr;
    HWND box = nullptr;
    Urls opened;
    std::function<void()> onOpen;

private:
    vbgg::UrlOpener previousOpener_;
};

// --- Creation and the date rule ------------------------------------------------------

TEST_F(PanelTest, IsAHiddenControlParentWithTheDefaultSearchText) {
    wchar_t name[16] = {};
    GetClassNameW(panel, name, 16);
    EXPECT_STREQ(name, L"vbgg");
    EXPECT_EQ(GetWindowLongPtrW(panel, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_NE(GetWindowLongPtrW(panel, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
    EXPECT_EQ(GetDlgCtrlID(panel), kPanelId);
    EXPECT_EQ(BoxText(), L"减肥");

    GetClassNameW(box, name, 16);
    EXPECT_EQ(_wcsicmp(name, L"edit"), 0);
    const LONG_PTR style = GetWindowLongPtrW(box, GWL_STYLE);
    EXPECT_EQ(style & ES_MULTILINE, 0);
    EXPECT_NE(style & WS_TABSTOP, 0);

    // Where the designer put it, inside the panel.
    RECT r;
    GetWindowRect(box, &r);
    MapWindowPoints(HWND_DESKTOP, panel, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, PxX(120));
    EXPECT_EQ(r.top, PxY(120));
    EXPECT_EQ(r.right - r.left, PxX(2415));
    EXPECT_EQ(r.bottom - r.top, PxY(270));
}

struct DateCase {
    const char* name;
    int32_t serial;
    bool shown;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class PanelDateRuleTest : public PanelTest, public testing::WithParamInterface<DateCase> {};

TEST_P(PanelDateRuleTest, ShowsThePanelFrom20April2012On) {
    vbgg::ApplyDateRule(panel, GetParam().serial);
    EXPECT_EQ((GetWindowLongPtrW(panel, GWL_STYLE) & WS_VISIBLE) != 0, GetParam().shown);
    EXPECT_EQ(IsWindowVisible(box) != FALSE, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Dates, PanelDateRuleTest,
                         testing::Values(DateCase{"Day1999", vbgg::DateSerial(1999, 12, 31), false},
                                         DateCase{"April19", vbgg::DateSerial(2012, 4, 19), false},
                                         DateCase{"April20", vbgg::DateSerial(2012, 4, 20), true},
                                         DateCase{"April21", vbgg::DateSerial(2012, 4, 21), true},
                                         DateCase{"Year2030", vbgg::DateSerial(2030, 1, 1), true}),
                         [](const testing::TestParamInfo<DateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PanelTest, DateRuleWithTodaysDateShowsThePanel) {
    vbgg::ApplyDateRule(panel);
    EXPECT_TRUE(IsWindowVisible(panel));
}

// --- Link colours ---------------------------------------------------------------------

TEST_F(PanelTest, LinksTurnRedOneByOneAndBlueAllAtOnceOnlyOverTheBareSurface) {
    Show();
    const COLORREF B = kBlue, R = kRed;
    struct Step {
        const char* where;
        std::function<void()> move;
        std::array<COLORREF, kLinks> colours;
    };
    const Step steps[] = {
        {"at start", [] {}, {B, B, B, B, B}},
        {"over link 2", [&] { MoveTo(LinkPoint(2)); }, {B, B, R, B, B}},
        {"over link 4", [&] { MoveTo(LinkPoint(4)); }, {B, B, R, B, R}},
        {"over the search label", [&] { MoveTo(SearchLabelPoint()); }, {B, B, R, B, R}},
        {"over the search box",
         [&] { SendMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM(20, 5)); },
         {B, B, R, B, R}},
        {"panel told of a point under the search box",
         [&] { MoveTo(SearchBoxPoint()); },
         {B, B, R, B, R}},
        {"outside the panel", [&] { MoveTo(Outside()); }, {B, B, R, B, R}},
        {"over the bare surface", [&] { MoveTo(BarePoint()); }, {B, B, B, B, B}},
        {"over link 0", [&] { MoveTo(LinkPoint(0)); }, {R, B, B, B, B}},
        {"over the bare corner", [&] { MoveTo(BareCorner()); }, {B, B, B, B, B}},
    };
    for (const Step& step : steps) {
        step.move();
        EXPECT_EQ(Colours(), step.colours) << step.where;
    }
}

// The panel's client area as painted, through WM_PRINTCLIENT into a 32-bit surface.
class Painted {
public:
    explicit Painted(HWND window) {
        RECT r;
        GetClientRect(window, &r);
        test_pixels::Dib surface(r.right, r.bottom, 0);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()),
                     PRF_CLIENT | PRF_ERASEBKGND);
        pixels_ = surface.Read();
    }

    const test_pixels::Pixels& Raw() const { return pixels_; }

    COLORREF At(int x, int y) const {
        const uint32_t p = pixels_.At(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // Pixels of a rectangle that pass a test; text is smoothed, so the tests look for
    // a dominant hue rather than an exact colour.
    template <typename Pred>
    int Count(const RECT& r, Pred pred) const {
        int n = 0;
        for (int y = r.top; y < r.bottom && y < pixels_.h; ++y)
            for (int x = r.left; x < r.right && x < pixels_.w; ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }

private:
    test_pixels::Pixels pixels_;
};

bool Reddish(COLORREF c) { return GetRValue(c) >= 160 && GetGValue(c) < 96 && GetBValue(c) < 96; }
bool Bluish(COLORREF c) { return GetBValue(c) >= 96 && GetRValue(c) < 64 && GetGValue(c) < 64; }
bool Dark(COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; }

TEST_F(PanelTest, PaintsLinkTextInItsColourAndTheSearchLabelBlackOnLightBlue) {
    Show();
    MoveTo(LinkPoint(1));
    const Painted painted(panel);

    for (int i = 0; i < kLinks; ++i) {
        const int red = painted.Count(LinkRect(i), Reddish);
        const int blue = painted.Count(LinkRect(i), Bluish);
        if (i == 1) {
            EXPECT_GT(red, 20) << "link " << i;
            EXPECT_EQ(blue, 0) << "link " << i;
        } else {
            EXPECT_GT(blue, 20) << "link " << i;
            EXPECT_EQ(red, 0) << "link " << i;
        }
    }

    const RECT label = SearchLabelRect();
    EXPECT_EQ(painted.At(label.left, label.top), RGB(0, 0, 0)) << "frame";
    EXPECT_EQ(painted.At(label.right - 1, label.bottom - 1), RGB(0, 0, 0)) << "frame";
    EXPECT_EQ(painted.At(label.left + 2, label.top + 2), RGB(192, 192, 255)) << "background";
    const RECT inside = {label.left + 1, label.top + 1, label.right - 1, label.bottom - 1};
    EXPECT_GT(painted.Count(inside, Dark), 20) << "caption";
    EXPECT_EQ(painted.Count(inside, Bluish) + painted.Count(inside, Reddish), 0);
}

// High contrast, turned on through its seam, with system colours no part of the
// panel uses otherwise; they are put back afterwards.
class HighContrastPanelTest : public PanelTest {
protected:
    static constexpr COLORREF kContrast[] = {RGB(0, 0, 0), RGB(255, 255, 0), RGB(0, 64, 0),
                                             RGB(255, 255, 255)};

    void TearDown() override {
        TurnOff();
        PanelTest::TearDown();
    }
    void TurnOn() {
        colours_.Set({{COLOR_WINDOW, contrast_test::Rgb(kContrast[0])},
                      {COLOR_HOTLIGHT, contrast_test::Rgb(kContrast[1])},
                      {COLOR_BTNFACE, contrast_test::Rgb(kContrast[2])},
                      {COLOR_BTNTEXT, contrast_test::Rgb(kContrast[3])}});
        SetHighContrastForTest(true);
    }
    void TurnOff() {
        colours_.Restore();
        ResetHighContrastForTest();
    }

private:
    contrast_test::SysColours colours_;
};

TEST_F(HighContrastPanelTest, PaintsInTheSystemColoursAndTurnedOffExactlyAsBefore) {
    Show();
    MoveTo(LinkPoint(1));  // one link red, the others blue
    const test_pixels::Pixels before = Painted(panel).Raw();
    const COLORREF window = kContrast[0], hotLight = kContrast[1], face = kContrast[2],
                   text = kContrast[3];

    TurnOn();
    const Painted on(panel);
    EXPECT_EQ(on.At(BareCorner().x, BareCorner().y), window) << "the surface";
    for (int i = 0; i < kLinks; ++i) {
        EXPECT_GT(on.Count(LinkRect(i), [&](COLORREF c) { return c == hotLight; }), 20)
            << "link " << i;
        EXPECT_EQ(on.Count(LinkRect(i), [](COLORREF c) { return Reddish(c) || Bluish(c); }), 0)
            << "link " << i;
    }
    const RECT label = SearchLabelRect();
    EXPECT_EQ(on.At(label.left, label.top), text) << "frame";
    EXPECT_EQ(on.At(label.right - 1, label.bottom - 1), text) << "frame";
    EXPECT_EQ(on.At(label.left + 2, label.top + 2), face) << "button face";
    const RECT inside = {label.left + 1, label.top + 1, label.right - 1, label.bottom - 1};
    EXPECT_GT(on.Count(inside, [&](COLORREF c) { return c == text; }), 20) << "caption";
    EXPECT_EQ(on.Count(inside, [](COLORREF c) { return c == RGB(192, 192, 255); }), 0);

    // The focus mark stays visible: the button's is drawn in the button's text colour.
    SetFocus(box);
    MSG tab{box, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    ASSERT_TRUE(vbgg::RouteTabKey(panel, tab));
    ASSERT_EQ(GetFocus(), panel);
    EXPECT_EQ(Painted(panel).At(label.left + 2, label.top + 2), text) << "mark";
    SetFocus(first);

    TurnOff();
    SetHighContrastForTest(false);
    EXPECT_EQ(Painted(panel).Raw(), before) << "off, the panel paints as it always has";
}

TEST_F(PanelTest, AColourChangeReachesTheScreen) {
    // The state alone is not enough: the label must be repainted when it changes.
    Show();
    SetWindowPos(host, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    UpdateWindow(host);
    const auto screenCount = [&](int i, bool (*pred)(COLORREF)) {
        UpdateWindow(panel);
        HDC dc = GetDC(panel);
        const RECT r = LinkRect(i);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pred(GetPixel(dc, x, y)) ? 1 : 0;
        ReleaseDC(panel, dc);
        return n;
    };
    ASSERT_GT(screenCount(3, Bluish), 20);
    MoveTo(LinkPoint(3));
    EXPECT_GT(screenCount(3, Reddish), 20);
    EXPECT_EQ(screenCount(3, Bluish), 0);
    MoveTo(BarePoint());
    EXPECT_EQ(screenCount(3, Reddish), 0);
}

// --- Clicks ---------------------------------------------------------------------------

class LinkClickTest : public PanelTest, public testing::WithParamInterface<int> {};

TEST_P(LinkClickTest, OpensItsAddress) {
    Show();
    Click(LinkPoint(GetParam()));
    EXPECT_EQ(opened, Urls{vbgg::LinkUrl(GetParam())});
    EXPECT_EQ(GetCapture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachLink, LinkClickTest, testing::Range(0, kLinks));

TEST_F(PanelTest, AClickNeedsPressAndReleaseOnTheSameLabel) {
    Show();
    Click(LinkPoint(1), LinkPoint(2));
    Click(LinkPoint(1), BarePoint());
    Click(BarePoint(), LinkPoint(1));
    Click(SearchLabelPoint(), LinkPoint(3));
    Click(LinkPoint(0), Outside());
    SendMessageW(panel, WM_LBUTTONUP, 0, At(LinkPoint(4)));  // a release with no press
    EXPECT_EQ(opened, Urls{});
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PanelTest, ADoubleClickOnALinkOpensOnePage) {
    // Without CS_DBLCLKS the second press would come as a press and open a second page.
    EXPECT_NE(GetClassLongPtrW(panel, GCL_STYLE) & CS_DBLCLKS, 0u);
    Show();
    const LPARAM at = At(LinkPoint(3));
    SendMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(panel, WM_LBUTTONUP, 0, at);
    SendMessageW(panel, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(panel, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(opened, Urls{vbgg::LinkUrl(3)});
}

TEST_F(PanelTest, ClickOnTheSearchLabelSearchesBothSitesGuideFirst) {
    Show();
    Click(SearchLabelPoint());
    EXPECT_EQ(opened, Searches(u"减肥"));
}

TEST_F(PanelTest, SearchTakesTheBoxTextAsTypedAndReadsItAgainForTheSecondSite) {
    Show();
    SetWindowTextW(box, L" 绿茶 & #1 ");
    // Whatever the box holds when the second address is made is what it gets.
    onOpen = [&] {
        SetWindowTextW(box, L"后来");
        onOpen = nullptr;
    };
    Click(SearchLabelPoint());
    EXPECT_EQ(opened, (Urls{vbgg::GuideSearchUrl(u" 绿茶 & #1 "), vbgg::ShopSearchUrl(u"后来")}));
}

TEST_F(PanelTest, AnEmptyBoxStillOpensBothSearches) {
    Show();
    SetWindowTextW(box, L"");
    Click(SearchLabelPoint());
    EXPECT_EQ(opened, Searches(u""));
}

// --- The search box -------------------------------------------------------------------

TEST_F(PanelTest, EnterInTheSearchBoxSearchesThroughADialogLoop) {
    // The main window's loop runs IsDialogMessage, which would turn a plain Enter into
    // the parent's "OK" command; the box must get the key itself, and its character
    // must not reach the text.
    Show();
    SetFocus(box);
    SetWindowTextW(box, L"a b&c");
    PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(box, WM_KEYUP, VK_RETURN, 0xC01C0001);
    Pump();
    EXPECT_EQ(opened, Searches(u"a b&c"));
    EXPECT_EQ(TheHost().state.okCommands, 0);
    EXPECT_EQ(BoxText(), L"a b&c");
}

TEST_F(PanelTest, EnterSentStraightToTheBoxSearchesOnce) {
    Show();
    SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    SendMessageW(box, WM_CHAR, L'\r', 0x001C0001);
    SendMessageW(box, WM_CHAR, L'\n', 0x001C0001);  // Ctrl+Enter's character
    SendMessageW(box, WM_KEYUP, VK_RETURN, 0xC01C0001);
    EXPECT_EQ(opened, Searches(u"减肥"));
    EXPECT_EQ(BoxText(), L"减肥");
}

TEST_F(PanelTest, OtherKeysOnlyEdit) {
    Show();
    SetFocus(box);
    SendMessageW(box, EM_SETSEL, 2, 2);  // caret after the text
    for (UINT key : {UINT('X'), UINT(VK_SPACE), UINT(VK_BACK), UINT('Y')}) {
        PostMessageW(box, WM_KEYDOWN, key, 1);
        PostMessageW(box, WM_KEYUP, key, 0xC0000001);
    }
    Pump();
    EXPECT_EQ(BoxText(), L"减肥xy");
    EXPECT_EQ(opened, Urls{});
    EXPECT_EQ(TheHost().state.okCommands, 0);
}

TEST_F(PanelTest, DoubleClickInTheSearchBoxSearches) {
    Show();
    SetWindowTextW(box, L"茶");
    SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(opened, Urls{}) << "a single click only places the caret";
    SendMessageW(box, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(opened, Searches(u"茶"));
}

// --- Cursor ---------------------------------------------------------------------------

TEST(HandCursor, IsA32By32MonochromeHandWithItsHotSpotOnTheFingertip) {
    HCURSOR hand = vbgg::HandCursor();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(vbgg::HandCursor(), hand) << "made once";

    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(hand, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 6u);
    EXPECT_EQ(info.yHotspot, 0u);
    EXPECT_EQ(info.hbmColor, nullptr) << "monochrome: one mask bitmap, AND over XOR";

    BITMAP mask{};
    ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof(mask), &mask));
    EXPECT_EQ(mask.bmWidth, 32);
    EXPECT_EQ(mask.bmHeight, 64);
    EXPECT_EQ(mask.bmBitsPixel, 1);

    // The hot spot is a drawn pixel (AND bit clear) and the corner is transparent.
    std::array<BYTE, 4 * 64> bits{};
    ASSERT_EQ(GetBitmapBits(info.hbmMask, bits.size(), bits.data()),
              static_cast<LONG>(bits.size()));
    const auto andBit = [&](int x, int y) { return (bits[y * 4 + x / 8] >> (7 - x % 8)) & 1; };
    EXPECT_EQ(andBit(6, 0), 0);
    EXPECT_EQ(andBit(0, 0), 1);
    EXPECT_EQ(andBit(31, 31), 1);
    DeleteObject(info.hbmMask);
}

TEST_F(PanelTest, CursorIsTheHandOverTheSixLabelsOnly) {
    Show();
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    struct Spot {
        const char* name;
        POINT at;
        bool hand;
    };
    std::vector<Spot> spots = {{"search label", SearchLabelPoint(), true},
                               {"bare surface", BarePoint(), false},
                               {"bare corner", BareCorner(), false}};
    for (int i = 0; i < kLinks; ++i) spots.push_back({"link", LinkPoint(i), true});

    for (const Spot& spot : spots) {
        POINT screen = spot.at;
        ClientToScreen(panel, &screen);
        ASSERT_TRUE(SetCursorPos(screen.x, screen.y));
        // Inside Wine's virtual desktop the new position reaches GetCursorPos
        // only once the display has answered, and a pointer event still on its
        // way from the last spot can take it back once more: wait until it has
        // held for a few rounds.
        POINT now{};
        for (int tries = 0, held = 0; tries < 100 && held < 3; ++tries) {
            GetCursorPos(&now);
            held = now.x == screen.x && now.y == screen.y ? held + 1 : 0;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(10);
        }
        GetCursorPos(&now);
        ASSERT_EQ(now.x, screen.x);
        ASSERT_EQ(now.y, screen.y);
        SetCursor(nullptr);
        SendMessageW(panel, WM_SETCURSOR, reinterpret_cast<WPARAM>(panel),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), spot.hand ? vbgg::HandCursor() : arrow)
            << spot.name << " at " << spot.at.x << "," << spot.at.y;
    }
}

// --- Tab order ------------------------------------------------------------------------

TEST_F(PanelTest, TabGoesFromTheLastControlIntoTheSearchBoxWhenShown) {
    const auto pressTab = [&](HWND from, bool shift) {
        SetFocus(from);
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        PostMessageW(from, WM_KEYDOWN, VK_TAB, 0x000F0001);
        PostMessageW(from, WM_KEYUP, VK_TAB, 0xC00F0001);
        Pump();
        keys[VK_SHIFT] = 0;
        SetKeyboardState(keys);
        return GetFocus();
    };

    // Hidden, the panel is no stop: Tab wraps round to the first control.
    EXPECT_EQ(pressTab(last, false), first);

    Show();
    EXPECT_EQ(pressTab(last, false), box);
    EXPECT_EQ(pressTab(box, false), first) << "and on from the box, round again";
    EXPECT_EQ(pressTab(first, true), box) << "Shift+Tab backwards into it";

    // Focus given to the panel itself lands in its box.
    SetFocus(first);
    SetFocus(panel);
    EXPECT_EQ(GetFocus(), box);
}

}  // namespace
