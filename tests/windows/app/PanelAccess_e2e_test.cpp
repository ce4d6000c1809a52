// The link panel in the real main window, reached by keyboard and by a screen
// reader: real key presses (SendInput) through the window's own message loop, the
// focus mark as painted, the addresses recorded through OpenUrl's opener, and the
// objects Active Accessibility hands out, got as a screen reader gets them
// (WM_GETOBJECT, then ObjectFromLresult).

#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/Zelvora_win32.h"
#include "linkpanel/LinkUrls.h"
#include "linkpanel/OpenUrl.h"
#include "windows/support/DibPixels.h"
#include "windows/app/ZelvoraWindowFixture.h"

namespace {

using zelvora_test::kPanelDate;
using zelvora_test::PressKey;
using zelvora_test::RunLoopUntil;
using zelvora_test::SendKey;
using Urls = std::vector<std::u16string>;

// No address may reach the shell from this program: a browser must never start.
const bool kNoBrowser = [] {
    vbgg::SetUrlOpener([](const std::u16string& url) {
        ADD_FAILURE() << "an address reached the platform opener: " << testing::PrintToString(url);
    });
    return true;
}();

// ---- Accessible objects as a client sees them ----

struct Releaser {
    void operator()(IUnknown* p) const {
        if (p) p->Release();
    }
};
using Accessible = std::unique_ptr<IAccessible, Releaser>;

VARIANT Child(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// The object a window hands out for its client area, through the same two calls a
// screen reader's request takes (no AccessibleObjectFromWindow under Wine).
Accessible FromWindow(HWND window) {
    const LRESULT answer =
        SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(static_cast<LONG>(OBJID_CLIENT)));
    if (answer <= 0) return nullptr;
    IAccessible* object = nullptr;
    if (FAILED(
            ObjectFromLresult(answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object))))
        return nullptr;
    return Accessible(object);
}

// The system's proxy for a standard control's client area.
Accessible Standard(HWND window) {
    IAccessible* object = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&object))))
        return nullptr;
    return Accessible(object);
}

std::wstring TakeText(HRESULT result, BSTR text) {
    std::wstring out = SUCCEEDED(result) && text ? std::wstring(text, SysStringLen(text)) : L"";
    SysFreeString(text);
    return out;
}

std::wstring Name(IAccessible* a, LONG child = CHILDID_SELF) {
    BSTR text = nullptr;
    const HRESULT result = a->get_accName(Child(child), &text);
    return TakeText(result, text);
}
std::wstring Value(IAccessible* a, LONG child = CHILDID_SELF) {
    BSTR text = nullptr;
    const HRESULT result = a->get_accValue(Child(child), &text);
    return TakeText(result, text);
}
std::wstring DefaultAction(IAccessible* a, LONG child = CHILDID_SELF) {
    BSTR text = nullptr;
    const HRESULT result = a->get_accDefaultAction(Child(child), &text);
    return TakeText(result, text);
}
LONG Role(IAccessible* a, LONG child = CHILDID_SELF) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(a->get_accRole(Child(child), &v)) || v.vt != VT_I4) return -1;
    return v.lVal;
}
LONG State(IAccessible* a, LONG child = CHILDID_SELF) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(a->get_accState(Child(child), &v)) || v.vt != VT_I4) return -1;
    return v.lVal;
}
RECT Location(IAccessible* a, LONG child) {
    LONG x = 0, y = 0, w = 0, h = 0;
    if (FAILED(a->accLocation(&x, &y, &w, &h, Child(child)))) return RECT{};
    return RECT{x, y, x + w, y + h};
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    out.resize(n > 0 ? n - 1 : 0);
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

// ---- The window ----

class PanelAccessTest : public zelvora_test::ZelvoraWindowTest {
protected:
    static void SetUpTestSuite() { shared_ = Open(kPanelDate); }

    void SetUp() override {
        ZelvoraWindowTest::SetUp();
        if (HasFatalFailure()) return;
        previousOpener_ =
            vbgg::SetUrlOpener([this](const std::u16string& url) { opened.push_back(url); });
        panel = Control(ControlId::vbgg1);
        box = window->SearchBox();
        SetWindowTextW(box, L"减肥");
        SetForegroundWindow(window->Handle());
        RunLoopFor(50);
        ASSERT_EQ(GetForegroundWindow(), window->Handle()) << "keys would go elsewhere";
        SetFocus(Control(ControlId::Text1));
        RunLoopFor(20);
    }
    void TearDown() override {
        for (WORD key : std::initializer_list<WORD>{VK_CONTROL, VK_SHIFT, VK_MENU})
            SendKey(key, true);
        RunLoopFor(20);
        vbgg::SetUrlOpener(previousOpener_);
    }

    void RunLoopFor(DWORD ms) { RunLoopUntil(window, nullptr, ms); }

    // A key press through the window's message loop, waited for until the focus
    // has settled where it goes.
    void Press(WORD key, std::initializer_list<WORD> held = {}) {
        PressKey(key, held);
        RunLoopFor(60);
    }

    HWND panel = nullptr;
    HWND box = nullptr;
    Urls opened;

private:
    vbgg::UrlOpener previousOpener_;
};

// ---- Where the keyboard is ----

// The focus as a screen reader would say it: a control of the window by its text,
// or the panel's item by the name its accessible object gives the focused child.
std::wstring FocusName(HWND panel, HWND box,
                       const std::vector<std::pair<HWND, std::wstring>>& named) {
    const HWND focus = GetFocus();
    if (focus == box) return L"search box";
    if (focus == panel) {
        Accessible a = FromWindow(panel);
        if (!a) return L"panel without an object";
        VARIANT v;
        VariantInit(&v);
        if (a->get_accFocus(&v) != S_OK || v.vt != VT_I4) return L"panel, no focused child";
        return L"panel: " + Name(a.get(), v.lVal);
    }
    for (const auto& [hwnd, name] : named)
        if (hwnd == focus) return name;
    return L"elsewhere";
}

// EVENT_OBJECT_FOCUS raised for the panel's children, as a screen reader hears them.
std::vector<LONG>* g_focusEvents = nullptr;
HWND g_eventPanel = nullptr;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                         DWORD) {
    if (g_focusEvents && event == EVENT_OBJECT_FOCUS && hwnd == g_eventPanel &&
        object == OBJID_CLIENT && child != CHILDID_SELF)
        g_focusEvents->push_back(child);
}

TEST_F(PanelAccessTest, TabGoesThroughTheSearchButtonAndEachLinkAndShiftTabComesBack) {
    const std::vector<std::pair<HWND, std::wstring>> named = {
        {Control(ControlId::Text1), L"data box"},
        {Control(ControlId::cmdFileDecrypt), L"解密文件"},
    };
    std::vector<LONG> events;
    g_focusEvents = &events;
    g_eventPanel = panel;
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnWinEvent,
                        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);

    const std::vector<std::wstring> forward = {
        L"解密文件",        L"search box",      L"panel: 淘宝+更多搜索",
        L"panel: 淘宝特卖", L"panel: 商城导航", L"panel: 淘宝排行",
        L"panel: 皇冠店铺", L"panel: 实惠抢购", L"data box"};
    SetFocus(Control(ControlId::cmdFileDecrypt));
    RunLoopFor(20);
    std::vector<std::wstring> seen = {FocusName(panel, box, named)};
    for (size_t i = 1; i < forward.size(); ++i) {
        Press(VK_TAB);
        seen.push_back(FocusName(panel, box, named));
    }
    EXPECT_EQ(seen, forward);
    EXPECT_EQ(events, (std::vector<LONG>{2, 3, 4, 5, 6, 7}))
        << "each mark move is told to screen readers as the child that has the focus";

    events.clear();
    std::vector<std::wstring> backward = {FocusName(panel, box, named)};
    for (size_t i = 1; i < forward.size(); ++i) {
        Press(VK_TAB, {VK_SHIFT});
        backward.push_back(FocusName(panel, box, named));
    }
    EXPECT_EQ(backward, std::vector<std::wstring>(forward.rbegin(), forward.rend()));
    EXPECT_EQ(events, (std::vector<LONG>{7, 6, 5, 4, 3, 2}));
    UnhookWinEvent(hook);
    g_focusEvents = nullptr;

    EXPECT_EQ(SendMessageW(box, EM_GETSEL, 0, 0), MAKELRESULT(0, 2))
        << "back in the box, its text is selected whole, as Tab into a box does";
    EXPECT_TRUE(opened.empty()) << "Tab opens nothing";
}

// The panel's client area as painted now.
test_pixels::Pixels PaintedPanel(HWND panel) {
    RECT r;
    GetClientRect(panel, &r);
    test_pixels::Dib surface(r.right, r.bottom, 0);
    SendMessageW(panel, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.dc()), PRF_CLIENT);
    return surface.Read();
}

// The pixels that differ between two paintings, and where.
struct Difference {
    RECT bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    std::vector<POINT> points;
    std::vector<uint32_t> colours;
};
Difference Compare(const test_pixels::Pixels& before, const test_pixels::Pixels& after) {
    Difference d;
    for (int y = 0; y < after.h; ++y)
        for (int x = 0; x < after.w; ++x)
            if (before.At(x, y) != after.At(x, y)) {
                d.points.push_back({x, y});
                d.colours.push_back(after.At(x, y));
                d.bounds.left = std::min<LONG>(d.bounds.left, x);
                d.bounds.top = std::min<LONG>(d.bounds.top, y);
                d.bounds.right = std::max<LONG>(d.bounds.right, x + 1);
                d.bounds.bottom = std::max<LONG>(d.bounds.bottom, y + 1);
            }
    return d;
}

TEST_F(PanelAccessTest, TheItemWithTheKeyboardShowsADottedMarkInItsOwnColour) {
    Accessible a = FromWindow(panel);
    ASSERT_NE(a, nullptr);
    const test_pixels::Pixels unmarked = PaintedPanel(panel);

    struct Case {
        LONG child;
        uint32_t ink;  // 0xRRGGBB
    };
    for (const Case c : {Case{2, 0x000000}, Case{3, 0x0000C0}, Case{7, 0x0000C0}}) {
        SetFocus(box);
        RunLoopFor(20);
        for (LONG at = 2; at <= c.child; ++at) Press(VK_TAB);
        ASSERT_EQ(GetFocus(), panel) << c.child;
        const Difference d = Compare(unmarked, PaintedPanel(panel));
        ASSERT_FALSE(d.points.empty()) << "child " << c.child << " shows no mark";
        for (uint32_t colour : d.colours) EXPECT_EQ(colour, c.ink) << "child " << c.child;

        // A dotted outline: every changed pixel lies on the border of the area they
        // span, and along the border every other pixel is drawn.
        for (const POINT& p : d.points)
            EXPECT_TRUE(p.x == d.bounds.left || p.x == d.bounds.right - 1 || p.y == d.bounds.top ||
                        p.y == d.bounds.bottom - 1)
                << "child " << c.child << " at " << p.x << "," << p.y;
        EXPECT_GE(d.points.size(), static_cast<size_t>(d.bounds.right - d.bounds.left))
            << "child " << c.child;

        // Around the item the keyboard is on, where a click would take it.
        RECT item = Location(a.get(), c.child);
        MapWindowPoints(HWND_DESKTOP, panel, reinterpret_cast<POINT*>(&item), 2);
        const RECT mark = d.bounds;
        if (c.child == 2) {
            EXPECT_EQ(mark.left, item.left + 2) << "inside the button's frame";
            EXPECT_EQ(mark.top, item.top + 2);
            EXPECT_EQ(mark.bottom, item.bottom - 2);
        } else {
            EXPECT_EQ(mark.left, item.left - 1) << "just outside the link, child " << c.child;
            EXPECT_EQ(mark.top, item.top - 1);
            EXPECT_GE(mark.right, item.right + 1);
        }
    }

    // Gone as the keyboard leaves the panel: the painting is as before.
    SetFocus(Control(ControlId::Text1));
    RunLoopFor(20);
    EXPECT_EQ(PaintedPanel(panel), unmarked);
}

TEST_F(PanelAccessTest, EnterOrSpaceOpensTheItemWithTheKeyboardAsAClickDoes) {
    SetWindowTextW(box, L"a b&c");
    const Urls search = {vbgg::GuideSearchUrl(u"a b&c"), vbgg::ShopSearchUrl(u"a b&c")};
    for (WORD key : std::initializer_list<WORD>{VK_RETURN, VK_SPACE}) {
        for (int item = 0; item < 6; ++item) {
            SetFocus(box);
            RunLoopFor(20);
            for (int at = 0; at <= item; ++at) Press(VK_TAB);
            opened.clear();
            Press(key);
            const Urls expected = item == 0 ? search : Urls{vbgg::LinkUrl(item - 1)};
            EXPECT_EQ(opened, expected) << "key " << key << ", item " << item;
            EXPECT_EQ(GetFocus(), panel) << "the keyboard stays where it was";
        }
    }
    EXPECT_EQ(window->DataText(), u"") << "nothing else happened in the window";
}

TEST_F(PanelAccessTest, TheArrowsMoveBetweenTheButtonAndTheLinksAndStopAtTheEnds) {
    const std::vector<std::pair<HWND, std::wstring>> named = {};
    SetFocus(box);
    RunLoopFor(20);
    Press(VK_TAB);
    struct Step {
        WORD key;
        std::wstring then;
    };
    const std::vector<Step> steps = {
        {VK_LEFT, L"panel: 淘宝+更多搜索"}, {VK_RIGHT, L"panel: 淘宝特卖"},
        {VK_DOWN, L"panel: 商城导航"},      {VK_UP, L"panel: 淘宝特卖"},
        {VK_RIGHT, L"panel: 商城导航"},     {VK_RIGHT, L"panel: 淘宝排行"},
        {VK_RIGHT, L"panel: 皇冠店铺"},     {VK_RIGHT, L"panel: 实惠抢购"},
        {VK_RIGHT, L"panel: 实惠抢购"},
    };
    for (const Step& step : steps) {
        Press(step.key);
        EXPECT_EQ(FocusName(panel, box, named), step.then) << "key " << step.key;
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(PanelAccessTest, TheLinkWithTheKeyboardHasItBackWhenTheWindowIsActivatedAgain) {
    SetFocus(box);
    RunLoopFor(20);
    for (int at = 0; at < 4; ++at) Press(VK_TAB);  // to the third link
    ASSERT_EQ(GetFocus(), panel);
    Accessible a = FromWindow(panel);
    ASSERT_NE(a, nullptr);

    // Another window of the program comes to the front for a while, as a message
    // box does.
    HWND other = CreateWindowExW(0, L"STATIC", L"another window", WS_POPUP | WS_VISIBLE, 50, 50,
                                 200, 80, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    RunLoopUntil(
        window, [&] { return GetForegroundWindow() == other; }, 2000);
    EXPECT_NE(GetFocus(), panel);
    SetForegroundWindow(window->Handle());
    RunLoopUntil(
        window, [&] { return GetFocus() == panel; }, 2000);
    DestroyWindow(other);

    VARIANT focus;
    VariantInit(&focus);
    ASSERT_EQ(a->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 5) << "淘宝排行 again";
    opened.clear();
    Press(VK_RETURN);
    EXPECT_EQ(opened, Urls{vbgg::LinkUrl(2)});
}

// ---- The panel's accessible object ----

TEST_F(PanelAccessTest, TheObjectShowsTheSearchBoxTheSearchButtonAndTheLinks) {
    Accessible a = FromWindow(panel);
    ASSERT_NE(a, nullptr);
    LONG count = 0;
    ASSERT_EQ(a->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 7);

    // Child 1 is the search box's own object, a standard edit.
    IDispatch* boxDispatch = nullptr;
    ASSERT_EQ(a->get_accChild(Child(1), &boxDispatch), S_OK);
    ASSERT_NE(boxDispatch, nullptr);
    boxDispatch->Release();

    struct Expected {
        LONG child;
        std::wstring name;
        LONG role;
        std::u16string value;
        std::wstring action;
        RECT twips;  // left, top, right, bottom in the panel
    };
    const std::vector<Expected> table = {
        {2, L"淘宝+更多搜索", ROLE_SYSTEM_PUSHBUTTON, u"", L"按", {2640, 120, 4215, 390}},
        {3, L"淘宝特卖", ROLE_SYSTEM_LINK, vbgg::LinkUrl(0), L"跳转", {120, 480, 855, 735}},
        {4, L"商城导航", ROLE_SYSTEM_LINK, vbgg::LinkUrl(1), L"跳转", {960, 480, 1695, 735}},
        {5, L"淘宝排行", ROLE_SYSTEM_LINK, vbgg::LinkUrl(2), L"跳转", {1800, 480, 2535, 735}},
        {6, L"皇冠店铺", ROLE_SYSTEM_LINK, vbgg::LinkUrl(3), L"跳转", {2640, 480, 3375, 735}},
        {7, L"实惠抢购", ROLE_SYSTEM_LINK, vbgg::LinkUrl(4), L"跳转", {3480, 480, 4215, 735}},
    };
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    const auto px = [&](int twips) { return MulDiv(twips, dpi, 1440); };
    POINT origin{0, 0};
    ClientToScreen(panel, &origin);

    for (const Expected& e : table) {
        IDispatch* none = nullptr;
        EXPECT_EQ(a->get_accChild(Child(e.child), &none), S_FALSE) << "a simple element";
        EXPECT_EQ(Name(a.get(), e.child), e.name);
        EXPECT_EQ(Role(a.get(), e.child), e.role) << e.child;
        EXPECT_EQ(Value(a.get(), e.child), std::wstring(e.value.begin(), e.value.end()));
        EXPECT_EQ(DefaultAction(a.get(), e.child), e.action);
        const LONG linked = e.role == ROLE_SYSTEM_LINK ? STATE_SYSTEM_LINKED : 0;
        EXPECT_EQ(State(a.get(), e.child), STATE_SYSTEM_FOCUSABLE | linked) << e.child;

        // In screen coordinates, where the panel draws the item.
        const RECT at = Location(a.get(), e.child);
        const int left = px(e.twips.left), top = px(e.twips.top);
        EXPECT_EQ(at.left, origin.x + left) << e.child;
        EXPECT_EQ(at.top, origin.y + top) << e.child;
        EXPECT_EQ(at.right - at.left, px(e.twips.right - e.twips.left)) << e.child;
        EXPECT_EQ(at.bottom - at.top, px(e.twips.bottom - e.twips.top)) << e.child;

        VARIANT hit;
        VariantInit(&hit);
        ASSERT_EQ(a->accHitTest((at.left + at.right) / 2, (at.top + at.bottom) / 2, &hit), S_OK);
        EXPECT_EQ(hit.vt, VT_I4);
        EXPECT_EQ(hit.lVal, e.child);
    }

    // The panel itself is the system's client object.
    EXPECT_EQ(Role(a.get()), ROLE_SYSTEM_CLIENT);
    VARIANT bad = Child(8);
    BSTR text = nullptr;
    EXPECT_EQ(a->get_accName(bad, &text), E_INVALIDARG);
}

TEST_F(PanelAccessTest, TheObjectFollowsTheKeyboardAndItsDefaultActionOpensTheItem) {
    Accessible a = FromWindow(panel);
    ASSERT_NE(a, nullptr);
    VARIANT focus;
    VariantInit(&focus);
    EXPECT_EQ(a->get_accFocus(&focus), S_FALSE) << "the data box has the keyboard";

    SetFocus(box);
    RunLoopFor(20);
    ASSERT_EQ(a->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_DISPATCH) << "the search box's own object";
    VariantClear(&focus);

    Press(VK_TAB);
    Press(VK_TAB);
    ASSERT_EQ(a->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 3);
    EXPECT_EQ(State(a.get(), 3),
              STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED | STATE_SYSTEM_LINKED);
    EXPECT_EQ(State(a.get(), 4), STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_LINKED);

    // A screen reader moves the keyboard with accSelect; Tab goes on from there.
    ASSERT_EQ(a->accSelect(SELFLAG_TAKEFOCUS, Child(6)), S_OK);
    ASSERT_EQ(a->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 6);
    Press(VK_TAB);
    ASSERT_EQ(a->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.lVal, 7);

    // The default action opens the item as a click does, once the call is back.
    for (LONG child : {5L, 2L}) {
        opened.clear();
        ASSERT_EQ(a->accDoDefaultAction(Child(child)), S_OK);
        RunLoopFor(20);
        const Urls expected =
            child == 2 ? Urls{vbgg::GuideSearchUrl(u"减肥"), vbgg::ShopSearchUrl(u"减肥")}
                       : Urls{vbgg::LinkUrl(2)};
        EXPECT_EQ(opened, expected) << child;
    }
}

TEST_F(PanelAccessTest, AnObjectOfAPanelThatHasGoneAnswersThatItIsGone) {
    // A second window's panel, closed while its object is still held.
    std::unique_ptr<Zelvora> other = Open(kPanelDate);
    ASSERT_NE(other, nullptr);
    Accessible a = FromWindow(other->Control(ControlId::vbgg1));
    ASSERT_NE(a, nullptr);
    other.reset();
    LONG count = 0;
    EXPECT_EQ(a->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    BSTR text = nullptr;
    EXPECT_EQ(a->get_accName(Child(3), &text), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(a->accDoDefaultAction(Child(3)), CO_E_OBJNOTCONNECTED);
}

// ---- The standard controls ----

// What the system's proxies read from a standard control is its window text, its
// style and its state: the skin must leave them as they are. Under Wine the proxy
// for these superclassed controls is a plain client (its RealGetWindowClass gives
// the superclass's name), so the facts are checked where the proxies find them.
TEST_F(PanelAccessTest, TheSkinLeavesEveryStandardControlItsNameKindAndState) {
    struct Case {
        ControlId id;
        const wchar_t* text;
        LONG type;  // BS_TYPEMASK of a button's style, -1 for other kinds
    };
    // The skin draws the push buttons itself (BS_OWNERDRAW, which the button proxy
    // still calls a push button); check boxes stay check boxes.
    for (const Case c : {Case{ControlId::cmdEncrypt, L"加密", BS_OWNERDRAW},
                         Case{ControlId::cmdFileDecrypt, L"解密文件", BS_OWNERDRAW},
                         Case{ControlId::Check1, L"十六进制", BS_AUTOCHECKBOX},
                         Case{ControlId::chkTerminal, L"终端字体", BS_AUTOCHECKBOX},
                         Case{ControlId::chkFormat2, L"加强保护", BS_AUTOCHECKBOX}}) {
        const HWND control = Control(c.id);
        EXPECT_EQ(zelvora_test::Text(control), c.text);
        EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK, c.type) << Narrow(c.text);
        Accessible proxy = Standard(control);
        ASSERT_NE(proxy, nullptr);
        EXPECT_NE(Role(proxy.get()), -1);
    }
    const HWND hex = Control(ControlId::Check1);
    SendMessageW(hex, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(hex, BM_GETCHECK, 0, 0), BST_CHECKED) << "its state reads back";
    SendMessageW(hex, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_EQ(SendMessageW(hex, BM_GETCHECK, 0, 0), BST_UNCHECKED);

    const HWND keySize = Control(ControlId::cboKeySize);
    EXPECT_EQ(GetWindowLongW(keySize, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    EXPECT_EQ(zelvora_test::Text(keySize), L"128 Bit") << "the selected entry, its value";

    // The key box: masked, and neither its object nor a message from elsewhere
    // gives the key.
    const HWND keyBox = Control(ControlId::txtPassword);
    EXPECT_TRUE(GetWindowLongW(keyBox, GWL_STYLE) & ES_PASSWORD);
    Type(ControlId::txtPassword, L"秘密key");
    Accessible guarded = FromWindow(keyBox);
    ASSERT_NE(guarded, nullptr) << "the box answers WM_GETOBJECT itself";
    BSTR value = nullptr;
    EXPECT_EQ(guarded->get_accValue(Child(CHILDID_SELF), &value), E_ACCESSDENIED);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(Name(guarded.get()), L"密钥:") << "named by its label";
    EXPECT_EQ(Role(guarded.get()), ROLE_SYSTEM_TEXT);
    EXPECT_TRUE(State(guarded.get()) & STATE_SYSTEM_PROTECTED);
    EXPECT_TRUE(State(guarded.get()) & STATE_SYSTEM_FOCUSABLE);
    EXPECT_EQ(DefaultAction(guarded.get()).find(L"秘密key"), std::wstring::npos);
    // Without the box's own answer, the system's proxy would have named it by the
    // key (Wine's does): the guard is what keeps it out.
    Accessible plain = Standard(keyBox);
    ASSERT_NE(plain, nullptr);
    std::printf("[ note ] the system's own proxy names the key box '%s'\n",
                Name(plain.get()) == L"秘密key" ? "<the key>" : Narrow(Name(plain.get())).c_str());

    // WM_GETTEXT from another thread, as from another program, gets nothing; the
    // program's own thread reads the key.
    struct Reading {
        HWND box;
        std::wstring text = L"unset";
        LRESULT length = -1;
    } reading{keyBox};
    HANDLE reader = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* job = static_cast<Reading*>(p);
            wchar_t text[64] = L"x";
            SendMessageW(job->box, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
            job->text = text;
            job->length = SendMessageW(job->box, WM_GETTEXTLENGTH, 0, 0);
            return 0;
        },
        &reading, 0, nullptr);
    ASSERT_NE(reader, nullptr);
    RunLoopUntil(window, [&] { return WaitForSingleObject(reader, 0) == WAIT_OBJECT_0; });
    CloseHandle(reader);
    EXPECT_EQ(reading.text, L"");
    EXPECT_EQ(reading.length, 0);
    EXPECT_EQ(window->KeyText(), u"秘密key");
    Type(ControlId::txtPassword, L"");
}

}  // namespace
