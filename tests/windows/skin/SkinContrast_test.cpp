// The skin in high contrast, read back pixel by pixel from real windows under
// Wine: with the setting on (through its in-process seam) every kind of skinned
// control is drawn in the system's colours, focus rectangles included; off
// again, the skin's own pixels come back exactly; and a top-level window that
// is told of the change while it is open repaints at once, both ways, with
// nothing else invalidating it.
//
// The system colours are the tests' own high-contrast scheme for the whole
// program (ContrastScheme.h).

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "skin/SkinDraw.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"
#include "skin/mSkinner.h"
#include "windows/support/ContrastScheme.h"
#include "windows/support/ImportSlot.h"
#include "windows/skin/SkinPixels.h"
#include "windows/skin/SkinWindows.h"

namespace {

using skin_test::Count;
using skin_test::GrabWindow;
using skin_test::Hex;
using skin_test::OnRing;
using skin_test::Pixels;
using skin_test::Pump;
using skin_test::PumpUntil;
using skin_test::RingIs;
using skin_test::SamePixels;
using skin_test::WindowRegion;

using contrast_test::ContrastOn;
using contrast_test::kBtnFace;
using contrast_test::kBtnText;
using contrast_test::kGrayText;
using contrast_test::kHighlight;
using contrast_test::kHighlightText;
using contrast_test::kWindow;
using contrast_test::kWindowText;

// The colour pairs the skin is to use, by state code, as a person reads them.
struct Pair {
    uint32_t back;
    uint32_t ink;
};
constexpr Pair kButtonPairs[] = {{kBtnFace, kBtnText},
                                 {kHighlight, kHighlightText},
                                 {kBtnText, kBtnFace},
                                 {kBtnFace, kGrayText}};
constexpr Pair kBoxPairs[] = {{kWindow, kWindowText},
                              {kHighlight, kHighlightText},
                              {kWindowText, kWindow},
                              {kWindow, kGrayText}};

// ---------------------------------------------------------------- pixels

// Whether every pixel is one of the pair, or between them in every channel, as
// the edges of smoothed text are.
testing::AssertionResult OnlyThePair(const Pixels& got, const Pair& pair) {
    for (int y = 0; y < got.h; ++y)
        for (int x = 0; x < got.w; ++x)
            for (int k = 0; k < 3; ++k) {
                const int c = skin_test::Channel(got.At(x, y), k);
                const int a = skin_test::Channel(pair.back, k), b = skin_test::Channel(pair.ink, k);
                if (c < std::min(a, b) || c > std::max(a, b))
                    return testing::AssertionFailure()
                           << Hex(got.At(x, y)) << " at " << x << "," << y << " is not of "
                           << Hex(pair.back) << " and " << Hex(pair.ink);
            }
    return testing::AssertionSuccess();
}

Pixels Crop(const Pixels& from, int x0, int y0, int w, int h) {
    Pixels out{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.p.push_back(from.At(x0 + x, y0 + y));
    return out;
}

// How many pixels of the glyph's pattern rows are set ('X').
int GlyphPixels(std::initializer_list<const char*> rows) {
    int n = 0;
    for (const char* row : rows)
        for (const char* c = row; *c; ++c) n += *c == 'X';
    return n;
}
const int kCheckMarkPixels = GlyphPixels({"........X", ".......XX", "......XXX", "XX...XXX.",
                                          "XXX.XXX..", ".XXXXX...", "..XXX....", "...X....."});
const int kSquarePixels = 49;
const int kArrowPixels = GlyphPixels({"XXXXXXX", ".XXXXX.", "..XXX..", "...X..."});

// Push-button state image i, as the skin keeps it.
Pixels GrabImage(HWND button, int i, int w, int h) {
    HDC image = mSkinner::GetSkinHandle<HDC>(button, mSkinner::ImageSurfaceProp(i).c_str());
    return skin_test::Grab(image, 0, 0, w, h);
}

// ---------------------------------------------------------------- the host form

class SkinContrast : public testing::Test {
protected:
    static void SetUpTestSuite() {
        using skin_test::RegisterSuperclass;
        ASSERT_TRUE(skin_test::RegisterFormClass(L"ThunderRT6FormDC"));
        ASSERT_TRUE(RegisterSuperclass(L"msctls_progress32", L"ProgressBar20WndClass"));
        ASSERT_TRUE(RegisterSuperclass(L"Edit", L"ThunderRT6TextBox"));
        ASSERT_TRUE(RegisterSuperclass(L"ListBox", L"DataListWndClass"));
        ASSERT_TRUE(RegisterSuperclass(L"Button", L"ThunderRT6CheckBox"));
        ASSERT_TRUE(RegisterSuperclass(L"Button", L"ThunderRT6OptionButton"));
        // The pointer far away from every control: a button under it would start a
        // hover fade of its own.
        SetCursorPos(1279, 1023);
        ASSERT_TRUE(scheme_.Set(contrast_test::Scheme()));
        Pump();
    }
    static void TearDownTestSuite() {
        scheme_.Restore();
        Pump();
    }

    void SetUp() override { host_ = MakeHost(L"ThunderRT6FormDC"); }

    void TearDown() override {
        ResetHighContrastForTest();
        if (IsWindow(host_)) DestroyWindow(host_);
        Pump();
        EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
    }

    static HWND MakeHost(const wchar_t* cls) {
        HWND host = CreateWindowExW(0, cls, L"host", WS_POPUP | WS_VISIBLE, 10, 10, 700, 520,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(host, nullptr);
        Pump();
        return host;
    }

    HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x, int y,
               int w, int h, HWND parent = nullptr) {
        HWND child =
            CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                            parent ? parent : host_, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(child, nullptr);
        if (child)
            SendMessageW(child, WM_SETFONT,
                         reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return child;
    }

    // The host and everything in it, as the program's Load step does it. (A dialog
    // may have been taken in already, as it took the activation.)
    void Skin(HWND host = nullptr) {
        if (!host) host = host_;
        mSkinner::SkinWindow(host);
        Pump();
        ASSERT_NE(GetPropA(host, "PROCADDR"), nullptr);
    }

    static void Repaint(HWND window) {
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        Pump();
    }

    static inline contrast_test::SysColours scheme_;
    HWND host_ = nullptr;
};

// ---------------------------------------------------------------- push buttons

// Each state image: the state's pair, face filled, outline and caption in ink,
// nothing of the sprites; and the window shows the image whole, whatever the
// fade's level, since a blend of two of the user's colours would be neither.
TEST_F(SkinContrast, PushButtonStatesAreTheSystemPairsShownWhole) {
    ContrastOn contrast;
    HWND button = Child(L"Button", L"OK", BS_PUSHBUTTON, 0, 20, 20, 75, 23);
    Skin();
    const int w = 75, h = 23;
    for (int state = 0; state < 4; ++state) {
        SCOPED_TRACE("image " + std::to_string(state));
        const Pair pair = kButtonPairs[state];
        const Pixels image = GrabImage(button, state, w, h);
        EXPECT_TRUE(RingIs(image, 0, pair.ink)) << "the outline";
        EXPECT_EQ(image.At(1, 1), pair.back);
        EXPECT_EQ(image.At(w - 2, h - 2), pair.back);
        EXPECT_TRUE(OnlyThePair(image, pair));
        const int captionInk = Count(Crop(image, 2, 2, w - 4, h - 4), pair.ink);
        EXPECT_GT(captionInk, 0) << "the caption in ink";
        EXPECT_TRUE(RingIs(Crop(image, 2, 2, w - 4, h - 4), 0, pair.back))
            << "no focus rectangle on a button without the focus";
    }

    // Hot and pressed as the input handlers show them, at a fade's first level.
    for (int state : {1, 2}) {
        mSkinner::SetSkinProp(button, "OLDSTATE", state);
        mSkinner::SetSkinProp(button, "ALPHALEVEL", 60);
        mSkinner::PaintButton(button, nullptr);
        WindowRegion region(button);
        EXPECT_TRUE(SamePixels(GrabWindow(button), GrabImage(button, state, w, h),
                               [&](int x, int y) { return region.Contains(x, y); }))
            << "state " << state << " shown whole at level 60";
    }
    EnableWindow(button, FALSE);
    Repaint(button);
    WindowRegion region(button);
    EXPECT_TRUE(SamePixels(GrabWindow(button), GrabImage(button, 3, w, h), [&](int x, int y) {
        return region.Contains(x, y);
    })) << "disabled";
}

// The focused button's images carry a dotted ring in each state's ink, inset by
// two pixels, every other pixel of it: visible on any of the user's colours.
TEST_F(SkinContrast, FocusedButtonShowsItsFocusRectangleInInk) {
    ContrastOn contrast;
    HWND button = Child(L"Button", L"OK", BS_PUSHBUTTON, 0, 20, 20, 75, 23);
    Skin();
    SetFocus(button);
    Pump();
    ASSERT_EQ(GetFocus(), button);
    const int w = 75, h = 23;
    const int ringLength = 2 * (w - 4) + 2 * (h - 4) - 4;
    for (int state = 0; state < 4; ++state) {
        const Pair pair = kButtonPairs[state];
        const Pixels inner = Crop(GrabImage(button, state, w, h), 2, 2, w - 4, h - 4);
        int inkOnRing = 0, backOnRing = 0;
        for (int y = 0; y < inner.h; ++y)
            for (int x = 0; x < inner.w; ++x)
                if (OnRing(x, y, inner.w, inner.h, 0)) {
                    inkOnRing += inner.At(x, y) == pair.ink;
                    backOnRing += inner.At(x, y) == pair.back;
                }
        EXPECT_EQ(inkOnRing, ringLength / 2) << "state " << state;
        EXPECT_EQ(inkOnRing + backOnRing, ringLength) << "state " << state;
        EXPECT_EQ(inner.At(0, 0), pair.ink) << "state " << state << ": the dots start at a corner";
        EXPECT_EQ(inner.At(1, 0), pair.back) << "state " << state;
    }
}

// ---------------------------------------------------------------- check boxes, option buttons

struct ToggleCase {
    const char* what;
    int state;
    bool enabled;
    LRESULT check;
};
constexpr ToggleCase kToggleCases[] = {
    {"normal, clear", 0, true, BST_UNCHECKED},     {"normal, ticked", 0, true, BST_CHECKED},
    {"hot, ticked", 1, true, BST_CHECKED},         {"pressed, ticked", 2, true, BST_CHECKED},
    {"pressed, clear", 2, true, BST_UNCHECKED},    {"disabled, ticked", 1, false, BST_CHECKED},
    {"indeterminate", 0, true, BST_INDETERMINATE},
};

// The box is the pair of its state (disabled: grey text on the window colour),
// its frame in ink, and the check mark or the square as their shapes in ink.
TEST_F(SkinContrast, CheckBoxBoxInTheSystemPairByState) {
    ContrastOn contrast;
    HWND box = Child(L"ThunderRT6CheckBox", L"Hex", BS_3STATE, 0, 20, 20, 120, 20);
    Skin();
    const int cx = GetSystemMetrics(SM_CXMENUCHECK), cy = GetSystemMetrics(SM_CYMENUCHECK);
    const int yTop = static_cast<int>(std::nearbyint((20 - cy) / 2.0));
    for (const ToggleCase& c : kToggleCases) {
        SCOPED_TRACE(c.what);
        EnableWindow(box, c.enabled);
        SendMessageW(box, BM_SETCHECK, static_cast<WPARAM>(c.check), 0);
        Pump();
        mSkinner::PaintCheckBox(box, c.state, true);
        const Pair pair = kBoxPairs[c.enabled ? c.state : 3];
        const Pixels drawn = GrabWindow(box, 0, yTop, cx, cy);
        EXPECT_TRUE(RingIs(drawn, 0, pair.ink));
        const Pixels inside = Crop(drawn, 1, 1, cx - 2, cy - 2);
        const int glyph = c.check == BST_CHECKED         ? kCheckMarkPixels
                          : c.check == BST_INDETERMINATE ? kSquarePixels
                                                         : 0;
        EXPECT_EQ(Count(inside, pair.ink), glyph);
        EXPECT_EQ(Count(inside, pair.back), inside.w * inside.h - glyph);
    }
}

// The circle: outline in ink, filled with the pair's back, the dot in ink; the
// corners around it keep the control's own background.
TEST_F(SkinContrast, OptionCircleInTheSystemPairByState) {
    ContrastOn contrast;
    HWND option = Child(L"ThunderRT6OptionButton", L"128", BS_RADIOBUTTON, 0, 20, 20, 120, 20);
    Skin();
    const int cx = GetSystemMetrics(SM_CXMENUCHECK), cy = GetSystemMetrics(SM_CYMENUCHECK);
    const int yTop = static_cast<int>(std::nearbyint((20 - cy) / 2.0));
    for (const ToggleCase& c : kToggleCases) {
        if (c.check == BST_INDETERMINATE) continue;
        SCOPED_TRACE(c.what);
        EnableWindow(option, c.enabled);
        SendMessageW(option, BM_SETCHECK, static_cast<WPARAM>(c.check), 0);
        Pump();
        mSkinner::PaintOptionButton(option, c.state, true);
        const Pair pair = kBoxPairs[c.enabled ? c.state : 3];
        const Pixels drawn = GrabWindow(option, 0, yTop, cx, cy);
        EXPECT_EQ(drawn.At(cx / 2, 0), pair.ink) << "top of the outline";
        EXPECT_EQ(drawn.At(0, cy / 2), pair.ink) << "left of the outline";
        EXPECT_EQ(drawn.At(2, cy / 2), pair.back) << "inside, left of the dot";
        EXPECT_EQ(drawn.At(cx / 2, cy / 2), c.check == BST_CHECKED ? pair.ink : pair.back)
            << "the dot";
        EXPECT_EQ(drawn.At(0, 0), kBtnFace) << "the corner is the control's own";
    }
}

// ---------------------------------------------------------------- combo boxes

// The drop-down button in the button pair of its state with the arrow's shape in
// ink (grey text when disabled); the frame in window text, the window colour
// inside it.
TEST_F(SkinContrast, ComboButtonAndFrameInTheSystemColours) {
    ContrastOn contrast;
    HWND combo = Child(L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL, 0, 20, 20, 121, 200);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"128 Bit"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    Skin();
    const mSkinner::WindowBounds bounds = mSkinner::GetWindowBounds(combo);
    const int w = bounds.width, h = bounds.height;
    const int v = GetSystemMetrics(SM_CXVSCROLL);
    for (bool enabled : {true, false}) {
        EnableWindow(combo, enabled);
        Repaint(combo);
        const Pixels whole = GrabWindow(combo);
        EXPECT_TRUE(RingIs(whole, 0, enabled ? kWindowText : kGrayText)) << enabled;
        EXPECT_EQ(whole.At(1, h / 2), kWindow) << "inner ring, left";
        for (int state = 0; state < 3; ++state) {
            if (!enabled && state > 0) continue;
            SCOPED_TRACE("state " + std::to_string(state) + (enabled ? "" : ", disabled"));
            int shown = state;
            mSkinner::PaintComboButton(combo, nullptr, shown, true);
            const Pixels button = GrabWindow(combo, w - v - 2, 1, v + 1, h - 2);
            const Pair pair = kButtonPairs[state];
            const uint32_t ink = enabled ? pair.ink : kGrayText;
            EXPECT_EQ(Count(button, ink), kArrowPixels);
            EXPECT_EQ(Count(button, pair.back), button.w * button.h - kArrowPixels);
        }
    }
}

// ---------------------------------------------------------------- frames, progress, headers

// Flat borders of sunken edges and the frames of lists: the outer line in window
// text (grey text when disabled), the window colour inside. A progress bar: a
// window-text border, the window colour, the part done in the highlight.
TEST_F(SkinContrast, FramesListsAndProgressBarsInTheSystemColours) {
    ContrastOn contrast;
    HWND edit = Child(L"ThunderRT6TextBox", L"", 0, WS_EX_CLIENTEDGE, 20, 20, 160, 24);
    HWND disabledEdit = Child(L"ThunderRT6TextBox", L"", 0, WS_EX_CLIENTEDGE, 200, 20, 160, 24);
    EnableWindow(disabledEdit, FALSE);
    HWND list = Child(L"DataListWndClass", L"", 0, 0, 20, 60, 160, 80);
    HWND bar = Child(L"ProgressBar20WndClass", L"", WS_BORDER, 0, 20, 160, 202, 22);
    SendMessageW(bar, PBM_SETRANGE32, 0, 30000);
    SendMessageW(bar, PBM_SETPOS, 15000, 0);
    Skin();
    for (HWND window : {edit, disabledEdit, list, bar}) Repaint(window);

    const Pixels editPixels = GrabWindow(edit);
    EXPECT_TRUE(RingIs(editPixels, 0, kWindowText));
    EXPECT_TRUE(RingIs(editPixels, 1, kWindow));
    EXPECT_TRUE(RingIs(GrabWindow(disabledEdit), 0, kGrayText));
    const Pixels listPixels = GrabWindow(list);
    EXPECT_TRUE(RingIs(listPixels, 0, kWindowText));
    EXPECT_TRUE(RingIs(listPixels, 1, kWindow));

    const Pixels barPixels = GrabWindow(bar);
    EXPECT_TRUE(RingIs(barPixels, 0, kWindowText));
    RECT client{};
    GetClientRect(bar, &client);
    const mSkinner::BorderMetrics border = mSkinner::GetBorderMetrics(bar);
    const int half = client.right / 2;
    const Pixels done = Crop(barPixels, border.bx, border.by, half, client.bottom);
    const Pixels left =
        Crop(barPixels, border.bx + half, border.by, client.right - half, client.bottom);
    EXPECT_EQ(Count(done, kHighlight), done.w * done.h);
    EXPECT_EQ(Count(left, kWindow), left.w * left.h);
}

void AddItem(HWND header, int width, const wchar_t* text) {
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    item.cxy = width;
    item.pszText = const_cast<wchar_t*>(text);
    item.fmt = HDF_LEFT | HDF_STRING;
    const auto count = SendMessageW(header, HDM_GETITEMCOUNT, 0, 0);
    SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(count),
                 reinterpret_cast<LPARAM>(&item));
}

// Items in the button pair of their state, each with its separator and bottom
// line in ink; the strip beyond them the button face. An item drawn alone looks
// as the whole repaint draws it.
TEST_F(SkinContrast, HeaderItemsInTheButtonPairByState) {
    ContrastOn contrast;
    HWND header = Child(WC_HEADERW, L"", HDS_BUTTONS, 0, 20, 20, 400, 22);
    AddItem(header, 100, L"Name");
    AddItem(header, 100, L"Size");
    AddItem(header, 100, L"Date");
    Skin();
    mSkinner::SetSkinProp(header, "HMINDEX", 0);
    mSkinner::SetSkinProp(header, "HDINDEX", 1);
    Repaint(header);
    const Pixels whole = GrabWindow(header);
    const int h = whole.h;
    const int states[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        const Pair pair = kButtonPairs[states[i]];
        const Pixels item = Crop(whole, 100 * i, 0, 100, h);
        EXPECT_EQ(item.At(2, 2), pair.back);
        for (int y = 0; y < h; ++y) EXPECT_EQ(item.At(99, y), pair.ink) << "separator, y " << y;
        for (int x = 0; x < 100; ++x) EXPECT_EQ(item.At(x, h - 1), pair.ink) << "bottom, x " << x;
        EXPECT_TRUE(OnlyThePair(item, pair));
    }
    const Pixels beyond = Crop(whole, 300, 0, 100, h);
    EXPECT_EQ(Count(beyond, kBtnFace), beyond.w * beyond.h) << "the background strip";

    mSkinner::PaintHeaderItem(header, nullptr, 0, 1);
    EXPECT_TRUE(SamePixels(Crop(GrabWindow(header), 0, 0, 100, h), Crop(whole, 0, 0, 100, h)))
        << "item 0 drawn hot alone, as the repaint drew it";
}

// ---------------------------------------------------------------- the switch while running

// Waits for a push button's fade to end (it ends by itself, at most 86 ticks).
void SettleFade(HWND button) {
    PumpUntil([button] { return mSkinner::GetSkinProp(button, "TIMERID") == 0; }, 5000);
    ASSERT_EQ(mSkinner::GetSkinProp(button, "TIMERID"), 0);
}

std::vector<Pixels> GrabAll(const std::vector<HWND>& windows) {
    std::vector<Pixels> out;
    for (HWND window : windows) out.push_back(GrabWindow(window));
    return out;
}

testing::AssertionResult SameAll(const std::vector<Pixels>& got, const std::vector<Pixels>& want) {
    for (size_t i = 0; i < got.size(); ++i)
        if (testing::AssertionResult same = SamePixels(got[i], want[i]); !same)
            return testing::AssertionFailure() << "control " << i << ": " << same.message();
    return testing::AssertionSuccess();
}

int CountAll(const std::vector<Pixels>& grabs, uint32_t rgb) {
    int n = 0;
    for (const Pixels& p : grabs) n += Count(p, rgb);
    return n;
}

const wchar_t* const kDialogClass =
    reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(0x8002));

struct HostCase {
    const char* what;
    const wchar_t* cls;
};

// A form of the program's kind and a dialog, every kind of control on each, are
// told of the change as the system tells a top-level window; nothing else
// invalidates them. On, they show the system's colours at once; off again, the
// skin's pixels exactly as before. A change of another setting repaints nothing.
TEST_F(SkinContrast, SwitchWhileOpenRepaintsAtOnceBothWays) {
    for (const HostCase& c :
         {HostCase{"form", L"ThunderRT6FormDC"}, HostCase{"dialog", kDialogClass}}) {
        SCOPED_TRACE(c.what);
        skin_test::WindowGuard host(MakeHost(c.cls));
        HWND button = Child(L"Button", L"OK", BS_PUSHBUTTON, 0, 20, 20, 75, 23, host);
        HWND check =
            Child(L"ThunderRT6CheckBox", L"Hex", BS_AUTOCHECKBOX, 0, 20, 60, 120, 20, host);
        HWND option =
            Child(L"ThunderRT6OptionButton", L"128", BS_AUTORADIOBUTTON, 0, 20, 90, 120, 20, host);
        HWND combo =
            Child(L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL, 0, 160, 20, 121, 200, host);
        HWND edit = Child(L"ThunderRT6TextBox", L"", 0, WS_EX_CLIENTEDGE, 160, 60, 160, 24, host);
        HWND list = Child(L"DataListWndClass", L"", 0, 0, 340, 20, 160, 80, host);
        HWND bar = Child(L"ProgressBar20WndClass", L"", WS_BORDER, 0, 20, 130, 202, 22, host);
        HWND header = Child(WC_HEADERW, L"", HDS_BUTTONS, 0, 20, 170, 300, 22, host);
        SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(option, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"128 Bit"));
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        SendMessageW(bar, PBM_SETRANGE32, 0, 30000);
        SendMessageW(bar, PBM_SETPOS, 15000, 0);
        AddItem(header, 100, L"Name");
        Skin(host);
        SetFocus(button);
        Pump();
        ASSERT_NO_FATAL_FAILURE(SettleFade(button));
        const std::vector<HWND> controls{button, check, option, combo, edit, list, bar, header};
        const std::vector<Pixels> skin = GrabAll(controls);
        ASSERT_GT(CountAll(skin, skin_test::kBorder), 0) << "the skin's own look to begin with";
        for (HWND window : controls) ASSERT_FALSE(GetUpdateRect(window, nullptr, FALSE));

        SetHighContrastForTest(true);
        Pump();
        EXPECT_TRUE(SameAll(GrabAll(controls), skin)) << "the answer alone repaints nothing";
        SendMessageW(host, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
        Pump();
        EXPECT_TRUE(SameAll(GrabAll(controls), skin)) << "another setting repaints nothing";

        SendMessageW(host, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        Pump();
        const std::vector<Pixels> contrast = GrabAll(controls);
        for (uint32_t skinColour :
             {skin_test::kBorder, skin_test::kBorderDisabled, skin_test::kFill, skin_test::kWhite})
            EXPECT_EQ(CountAll(contrast, skinColour), 0) << Hex(skinColour);
        EXPECT_EQ(contrast[0].At(4, 4), kBtnFace) << "button face";
        EXPECT_EQ(contrast[0].At(37, 0), kBtnText) << "button outline";
        EXPECT_GT(Count(Crop(contrast[0], 2, 2, 71, 19), kBtnText), 0) << "caption and focus";
        for (size_t i : {3u, 4u, 5u, 6u})
            EXPECT_TRUE(RingIs(contrast[i], 0, kWindowText)) << "frame of control " << i;
        EXPECT_EQ(contrast[7].At(2, 2), kBtnFace) << "header item";

        SetHighContrastForTest(false);
        SendMessageW(host, WM_SYSCOLORCHANGE, 0, 0);
        Pump();
        EXPECT_TRUE(SameAll(GrabAll(controls), skin)) << "the skin's pixels come back";
    }
}

// A window the skin does not hold itself, with skinned controls in it (the
// program's progress window), has them drawn anew through the same call.
TEST_F(SkinContrast, RepaintInSystemColoursServesAnUnskinnedWindow) {
    HWND button = Child(L"Button", L"OK", BS_PUSHBUTTON, 0, 20, 20, 75, 23);
    ASSERT_EQ(mSkinner::SkinWindow(button), 1);
    Pump();
    const Pixels skin = GrabWindow(button);
    {
        ContrastOn contrast;
        mSkinner::RepaintInSystemColours(host_);
        Pump();
        EXPECT_EQ(GrabWindow(button).At(4, 4), kBtnFace);
    }
    mSkinner::RepaintInSystemColours(host_);
    Pump();
    EXPECT_TRUE(SamePixels(GrabWindow(button), skin));
}

// The system's answer to SPI_GETHIGHCONTRAST, played by the test through the
// program's import of SystemParametersInfoW (Wine will not switch the real
// setting), counting how often it is asked. Every other question goes on to
// the system.
class SystemsContrastAnswer {
public:
    explicit SystemsContrastAnswer(bool on) {
        on_ = on;
        questions_ = 0;
        slot_ = import_slot::Find("user32.dll", "SystemParametersInfoW");
        if (slot_)
            real_ = reinterpret_cast<Function>(
                import_slot::Swap(slot_, reinterpret_cast<void*>(&Answer)));
    }
    ~SystemsContrastAnswer() {
        if (slot_) import_slot::Swap(slot_, reinterpret_cast<void*>(real_));
        real_ = nullptr;
    }
    SystemsContrastAnswer(const SystemsContrastAnswer&) = delete;
    SystemsContrastAnswer& operator=(const SystemsContrastAnswer&) = delete;

    bool Installed() const { return slot_ != nullptr; }
    void Turn(bool on) { on_ = on; }
    int Questions() const { return questions_; }

private:
    using Function = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);

    static BOOL WINAPI Answer(UINT action, UINT param, PVOID data, UINT winIni) {
        if (action != SPI_GETHIGHCONTRAST) return real_(action, param, data, winIni);
        ++questions_;
        static_cast<HIGHCONTRASTW*>(data)->dwFlags = on_ ? HCF_HIGHCONTRASTON : 0;
        return TRUE;
    }

    void** slot_ = nullptr;
    static inline Function real_ = nullptr;
    static inline bool on_ = false;
    static inline int questions_ = 0;
};

// Every paint of a skinned control asks whether high contrast is on (a fading
// button many times a second). The system is asked once, and again only after
// it has told the window that the setting or the colours changed; then the
// new answer is drawn at once.
TEST_F(SkinContrast, TheSystemIsAskedOnceUntilItTellsOfAChange) {
    SystemsContrastAnswer system(false);
    ASSERT_TRUE(system.Installed()) << "the test program imports SystemParametersInfoW";
    HWND edit = Child(L"ThunderRT6TextBox", L"", 0, WS_EX_CLIENTEDGE, 20, 20, 160, 24);
    Skin();
    // Whatever an earlier test left known is forgotten the way the system has it
    // forgotten.
    const int start = system.Questions();
    SendMessageW(host_, WM_SYSCOLORCHANGE, 0, 0);
    Pump();
    for (int i = 0; i < 10; ++i) Repaint(edit);
    EXPECT_EQ(system.Questions(), start + 1);
    EXPECT_TRUE(RingIs(GrabWindow(edit), 0, skin_test::kBorder));

    system.Turn(true);
    for (int i = 0; i < 3; ++i) Repaint(edit);
    EXPECT_EQ(system.Questions(), start + 1) << "not asked again before the system tells";

    struct Told {
        const char* what;
        UINT message;
        WPARAM wParam;
        bool on;
        uint32_t frame;
    };
    const Told told[] = {
        {"setting turned on", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, true, kWindowText},
        {"colours changed, setting off", WM_SYSCOLORCHANGE, 0, false, skin_test::kBorder},
    };
    for (const Told& t : told) {
        SCOPED_TRACE(t.what);
        system.Turn(t.on);
        const int before = system.Questions();
        SendMessageW(host_, t.message, t.wParam, 0);
        Pump();
        EXPECT_TRUE(RingIs(GrabWindow(edit), 0, t.frame)) << "drawn anew at once";
        for (int i = 0; i < 5; ++i) Repaint(edit);
        EXPECT_EQ(system.Questions(), before + 1);
    }
}

}  // namespace
