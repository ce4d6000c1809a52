// Check boxes, option buttons, combo boxes, drive lists and column headers as the
// skin draws them over real controls under Wine, read back pixel by pixel from the
// windows themselves.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/Rounding.h"
#include "skin/SkinDraw.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"
#include "skin/SkinSprites.h"
#include "skin/mSkinner.h"
#include "windows/support/GdiTally.h"
#include "windows/skin/SkinPixels.h"
#include "windows/skin/SkinWindows.h"

namespace {

using skin_test::kKey;
using skin_test::ToColorRef;

using skin_test::kBorder;
using skin_test::kBorderDisabled;
using skin_test::kHeaderBottomLine;
using skin_test::kPressedBorder;
using skin_test::kWhite;
constexpr uint32_t kSentinel = 0x123456;  // painted before a call that must draw nothing

// ---------------------------------------------------------------- pixels

using skin_test::Grab;
using skin_test::GrabWindow;
using skin_test::Pixels;
using skin_test::SamePixels;

void Fill(HWND window, int x, int y, int w, int h, uint32_t rgb) {
    HDC dc = GetWindowDC(window);
    mSkinner::FillRectColor(dc, x, y, w, h, ToColorRef(rgb));
    ReleaseDC(window, dc);
}

Pixels Sprite(HDC sheet, const mSkinner::SpriteRect& r) {
    return Grab(sheet, r.x, r.y, r.width, r.height);
}

// Where a keyed glyph lands on `base` at (gx, gy): its own pixels, and the base
// everywhere else (key pixels included).
::testing::AssertionResult IsOverlay(const Pixels& drawn, const Pixels& base, const Pixels& glyph,
                                     int gx, int gy) {
    for (int y = 0; y < drawn.h; ++y)
        for (int x = 0; x < drawn.w; ++x) {
            const int ix = x - gx, iy = y - gy;
            const bool inGlyph =
                ix >= 0 && iy >= 0 && ix < glyph.w && iy < glyph.h && glyph.At(ix, iy) != kKey;
            const uint32_t want = inGlyph ? glyph.At(ix, iy) : base.At(x, y);
            if (drawn.At(x, y) != want)
                return ::testing::AssertionFailure()
                       << "at " << x << "," << y << ": " << std::hex << drawn.At(x, y)
                       << " instead of " << want << (inGlyph ? " (glyph)" : " (under it)");
        }
    return ::testing::AssertionSuccess();
}

// dst is src enlarged or kept: the same values in the same order, each repeated
// one or more times. Runs of equal neighbours are compared as one value, so
// sources with repeated colours are judged fairly.
template <typename T>
std::vector<T> Runs(const std::vector<T>& v) {
    std::vector<T> out;
    for (const T& e : v)
        if (out.empty() || !(out.back() == e)) out.push_back(e);
    return out;
}

template <typename T>
bool IsStretchOf(const std::vector<T>& src, const std::vector<T>& dst) {
    return Runs(src) == Runs(dst);
}

std::vector<uint32_t> Column(const Pixels& img, int x, int y0, int y1) {
    std::vector<uint32_t> c;
    for (int y = y0; y < y1; ++y) c.push_back(img.At(x, y));
    return c;
}

std::vector<std::vector<uint32_t>> Rows(const Pixels& img, int x0, int x1, int y0, int y1) {
    std::vector<std::vector<uint32_t>> rows;
    for (int y = y0; y < y1; ++y) {
        std::vector<uint32_t> r;
        for (int x = x0; x < x1; ++x) r.push_back(img.At(x, y));
        rows.push_back(r);
    }
    return rows;
}

::testing::AssertionResult IsRing(const Pixels& img, int x0, int y0, int w, int h,
                                  uint32_t colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const bool ring = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
            if (ring && img.At(x, y) != colour)
                return ::testing::AssertionFailure()
                       << "ring pixel " << x << "," << y << " is " << std::hex << img.At(x, y);
        }
    return ::testing::AssertionSuccess();
}

bool AllOf(const Pixels& img, uint32_t colour) {
    for (uint32_t p : img.p)
        if (p != colour) return false;
    return true;
}

int Ink(const Pixels& img, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = x0; x < x1; ++x) n += skin_test::Luminance(img.At(x, y)) < 96 ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- metrics

// The system's check size and scroll-bar width. Wine reports the usual 13 x 13 and
// 17; the positions below are written out for those, and derived otherwise.
struct Metrics {
    int cx = GetSystemMetrics(SM_CXMENUCHECK);
    int cy = GetSystemMetrics(SM_CYMENUCHECK);
    int v = GetSystemMetrics(SM_CXVSCROLL);
    bool standardCheck() const { return cx == 13 && cy == 13; }
    // A glyph of size n centred in the box, halves to even.
    int Centre(int box, int n, int at13) const {
        return standardCheck() ? at13 : RoundHalfEven((box - n) / 2.0);
    }
};

// ---------------------------------------------------------------- the own procedure's paints

// Sits between the skin and a control's own procedure and counts the WM_PAINTs
// that reach the control.
std::map<HWND, WNDPROC> g_ownProc;
std::map<HWND, int> g_ownPaints;

LRESULT CALLBACK PaintSpy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++g_ownPaints[window];
    return CallWindowProcW(g_ownProc[window], window, message, wParam, lParam);
}

void Spy(HWND window) {
    g_ownProc[window] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintSpy)));
    g_ownPaints[window] = 0;
}

// ---------------------------------------------------------------- fixture

// A skinned host form; every control is made on it and attached on its own.
// Destroying the form at the end detaches everything and releases the sprites.
class SkinToggles : public testing::Test {
protected:
    static void SetUpTestSuite() {
        skin_test::RegisterFormClass(L"ThunderRT6FormDC");
        skin_test::RegisterSuperclass(L"BUTTON", L"ThunderRT6CheckBox");
        skin_test::RegisterSuperclass(L"BUTTON", L"ThunderRT6OptionButton");
        skin_test::RegisterSuperclass(L"COMBOBOX", L"ThunderRT6ComboBox");
        skin_test::RegisterSuperclass(L"COMBOBOX", L"ThunderRT6DriveListBox");
        // Far from every window, so that no mouse move makes anything hot.
        SetCursorPos(1270, 1015);
    }

    void SetUp() override {
        host_ = CreateWindowExW(0, L"ThunderRT6FormDC", L"host",
                                WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 640, 480, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host_, nullptr);
        ASSERT_EQ(mSkinner::SkinWindow(host_), 1);
        UpdateWindow(host_);
        skin_test::Pump();
    }

    void TearDown() override {
        DestroyWindow(host_);
        skin_test::Pump();
        EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
        g_ownProc.clear();
        g_ownPaints.clear();
    }

    // A control on the host, attached to the skin and painted once. The host is
    // not told of it, so the test attaches it itself, after a spy if it wants one.
    HWND Make(const wchar_t* cls, DWORD style, int x, int y, int w, int h,
              const wchar_t* text = L"", bool spy = false) {
        HWND window =
            CreateWindowExW(WS_EX_NOPARENTNOTIFY, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w,
                            h, host_, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window, nullptr);
        if (!window) return nullptr;
        if (spy) Spy(window);
        EXPECT_EQ(mSkinner::AttachSkin(window), 1);
        Repaint(window);
        return window;
    }

    static void Repaint(HWND window) {
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
        skin_test::Pump();
    }

    static int32_t OldState(HWND window) {
        return mSkinner::GetSkinProp(window, mSkinner::kPropOldState);
    }

    HWND host_ = nullptr;
    Metrics m_;
};

// ---------------------------------------------------------------- check boxes

enum class Interior { White, HoverStrip, PressedStrip };

struct CheckLook {
    const char* what;
    bool enabled;
    int32_t state;
    uint32_t ring;
    Interior interior;
};

// The box's frame and inside for each state, then the mark and the square placed
// over exactly that look.
TEST_F(SkinToggles, CheckBoxLooksByState) {
    HWND box = Make(L"ThunderRT6CheckBox", BS_AUTO3STATE, 20, 20, 120, 20, L"Check1");
    const int cx = m_.cx, cy = m_.cy;
    const int top = RoundHalfEven((20 - cy) / 2.0);
    const Pixels mark = Sprite(mSkinner::GlyphSheet(), mSkinner::kCheckMark);
    const Pixels markOff = Sprite(mSkinner::GlyphSheet(), mSkinner::kCheckMarkDisabled);
    const Pixels square = Sprite(mSkinner::GlyphSheet(), mSkinner::kIndeterminateSquare);
    const Pixels squareOff = Sprite(mSkinner::GlyphSheet(), mSkinner::kIndeterminateSquareDisabled);
    const Pixels hover = Sprite(mSkinner::OptionSheet(), mSkinner::kCheckHoverStrip);
    const Pixels pressed = Sprite(mSkinner::OptionSheet(), mSkinner::kCheckPressedStrip);

    const CheckLook looks[] = {
        {"normal", true, 0, kBorder, Interior::White},
        {"hover", true, 1, kBorder, Interior::HoverStrip},
        {"pressed", true, 2, kPressedBorder, Interior::PressedStrip},
        {"disabled", false, 0, kBorderDisabled, Interior::White},
        {"disabled, hover asked", false, 1, kBorderDisabled, Interior::White},
        {"disabled, pressed asked", false, 2, kBorderDisabled, Interior::White},
    };
    for (const CheckLook& look : looks) {
        SCOPED_TRACE(look.what);
        EnableWindow(box, look.enabled);
        skin_test::Pump();

        SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
        ASSERT_EQ(mSkinner::PaintCheckBox(box, look.state, true), 1);
        EXPECT_EQ(OldState(box), look.state);
        const Pixels plain = GrabWindow(box, 0, top, cx, cy);
        EXPECT_TRUE(IsRing(plain, 0, 0, cx, cy, look.ring));
        const Pixels inside = GrabWindow(box, 1, top + 1, cx - 2, cy - 2);
        if (look.interior == Interior::White) {
            EXPECT_TRUE(AllOf(inside, kWhite));
        } else {
            // The 11 x 5 strip stretched over the inside: its rows in order, each
            // repeated, every column kept.
            const Pixels& strip = look.interior == Interior::HoverStrip ? hover : pressed;
            ASSERT_EQ(inside.w, strip.w) << "a 13-pixel box keeps the strip's width";
            EXPECT_TRUE(IsStretchOf(Rows(strip, 0, strip.w, 0, strip.h),
                                    Rows(inside, 0, inside.w, 0, inside.h)));
        }

        SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
        mSkinner::PaintCheckBox(box, look.state, true);
        EXPECT_TRUE(IsOverlay(GrabWindow(box, 0, top, cx, cy), plain, look.enabled ? mark : markOff,
                              m_.Centre(cx, 9, 2), m_.Centre(cy, 8, 2)))
            << "check mark";

        // Indeterminate: the square alone, no mark under it.
        SendMessageW(box, BM_SETCHECK, BST_INDETERMINATE, 0);
        mSkinner::PaintCheckBox(box, look.state, true);
        EXPECT_TRUE(IsOverlay(GrabWindow(box, 0, top, cx, cy), plain,
                              look.enabled ? square : squareOff, m_.Centre(cx, 7, 3),
                              m_.Centre(cy, 7, 3)))
            << "indeterminate square";
    }
}

// The box sits at the left edge, centred on the window's height with halves
// going to the even row.
TEST_F(SkinToggles, CheckBoxIsCentredVerticallyHalvesToEven) {
    struct Case {
        int height, topAt13;
    };
    for (const Case& c : {Case{20, 4}, Case{19, 3}, Case{22, 4}, Case{24, 6}}) {
        SCOPED_TRACE("height " + std::to_string(c.height));
        HWND box = Make(L"ThunderRT6CheckBox", BS_AUTOCHECKBOX, 20, 60, 120, c.height, L"Check1");
        const int top = m_.standardCheck() ? c.topAt13 : RoundHalfEven((c.height - m_.cy) / 2.0);
        Fill(box, 0, 0, 30, c.height, kSentinel);
        mSkinner::PaintCheckBox(box, 0, true);
        const Pixels whole = GrabWindow(box, 0, 0, m_.cx + 1, c.height);
        EXPECT_TRUE(IsRing(whole, 0, top, m_.cx, m_.cy, kBorder));
        for (int y = 0; y < c.height; ++y) {
            if (y >= top && y < top + m_.cy) continue;
            EXPECT_EQ(whole.At(0, y), kSentinel) << "row " << y << " is outside the box";
        }
        for (int y = 0; y < c.height; ++y) EXPECT_EQ(whole.At(m_.cx, y), kSentinel) << "row " << y;
        DestroyWindow(box);
    }
}

// ---------------------------------------------------------------- option buttons

TEST_F(SkinToggles, OptionCircleByStateKeyedOverTheControl) {
    if (!m_.standardCheck()) GTEST_SKIP() << "the circle is compared unscaled at 13 x 13";
    HWND option = Make(L"ThunderRT6OptionButton", BS_AUTORADIOBUTTON, 20, 20, 120, 20, L"Option1");
    const int top = 4;  // (20 - 13) / 2 = 3.5
    const Pixels dot = Sprite(mSkinner::GlyphSheet(), mSkinner::kOptionDot);
    const Pixels dotOff = Sprite(mSkinner::GlyphSheet(), mSkinner::kOptionDotDisabled);

    struct Case {
        bool enabled;
        int32_t state;
        int32_t circle;
    };
    const Case cases[] = {{true, 0, 0},  {true, 1, 1},  {true, 2, 2},
                          {false, 0, 3}, {false, 1, 3}, {false, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE("enabled " + std::to_string(c.enabled) + ", state " + std::to_string(c.state));
        EnableWindow(option, c.enabled);
        skin_test::Pump();
        const Pixels circle = Sprite(mSkinner::OptionSheet(), mSkinner::OptionCircle(c.circle));

        SendMessageW(option, BM_SETCHECK, BST_UNCHECKED, 0);
        Fill(option, 0, 0, 30, 20, kSentinel);
        ASSERT_EQ(mSkinner::PaintOptionButton(option, c.state, true), 1);
        EXPECT_EQ(OldState(option), c.state);
        const Pixels plain = GrabWindow(option, 0, top, 13, 13);
        const Pixels sentinel{13, 13, std::vector<uint32_t>(13 * 13, kSentinel)};
        EXPECT_TRUE(IsOverlay(plain, sentinel, circle, 0, 0))
            << "the circle, with what the control showed around it";
        EXPECT_TRUE(AllOf(GrabWindow(option, 0, 0, 13, top), kSentinel)) << "above the circle";

        // Setting the check redraws the control at once: the background again.
        SendMessageW(option, BM_SETCHECK, BST_CHECKED, 0);
        Fill(option, 0, 0, 30, 20, kSentinel);
        mSkinner::PaintOptionButton(option, c.state, true);
        EXPECT_TRUE(
            IsOverlay(GrabWindow(option, 0, top, 13, 13), plain, c.enabled ? dot : dotOff, 4, 4))
            << "the dot at x = 4";
    }
}

// The dot's row is rounded after adding the circle's top: with an odd window
// height the circle moves, the dot with it.
TEST_F(SkinToggles, OptionDotFollowsTheCircle) {
    for (int height : {19, 20, 25}) {
        SCOPED_TRACE("height " + std::to_string(height));
        HWND option =
            Make(L"ThunderRT6OptionButton", BS_AUTORADIOBUTTON, 20, 60, 120, height, L"O");
        const int top = RoundHalfEven((height - m_.cy) / 2.0);
        SendMessageW(option, BM_SETCHECK, BST_UNCHECKED, 0);
        Fill(option, 0, 0, 30, height, kSentinel);
        mSkinner::PaintOptionButton(option, 0, true);
        const Pixels plain = GrabWindow(option, 0, 0, m_.cx, height);
        SendMessageW(option, BM_SETCHECK, BST_CHECKED, 0);
        Fill(option, 0, 0, 30, height, kSentinel);
        mSkinner::PaintOptionButton(option, 0, true);
        EXPECT_TRUE(IsOverlay(GrabWindow(option, 0, 0, m_.cx, height), plain,
                              Sprite(mSkinner::GlyphSheet(), mSkinner::kOptionDot),
                              m_.Centre(m_.cx, 5, 4), RoundHalfEven(top + (m_.cy - 5) / 2.0)));
        DestroyWindow(option);
    }
}

// ---------------------------------------------------------------- remembered state

// Asked again for the state it drew last, a painter leaves the window alone
// unless forced; a different state is drawn and remembered.
TEST_F(SkinToggles, CheckAndOptionSkipTheStateTheyDrewLast) {
    struct Case {
        const wchar_t* cls;
        DWORD style;
        int32_t (*paint)(HWND, int32_t, bool);
    };
    const Case cases[] = {
        {L"ThunderRT6CheckBox", BS_AUTOCHECKBOX, &mSkinner::PaintCheckBox},
        {L"ThunderRT6OptionButton", BS_AUTORADIOBUTTON, &mSkinner::PaintOptionButton}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls, c.cls + wcslen(c.cls)));
        HWND w = Make(c.cls, c.style, 20, 20, 120, 20, L"Toggle");
        ASSERT_EQ(OldState(w), 0) << "repainted normal";

        Fill(w, 0, 0, 30, 20, kSentinel);
        EXPECT_EQ(c.paint(w, 0, false), 0);
        EXPECT_TRUE(AllOf(GrabWindow(w, 0, 0, 30, 20), kSentinel)) << "drew the state it had drawn";
        EXPECT_EQ(OldState(w), 0);

        EXPECT_EQ(c.paint(w, 0, true), 1);
        EXPECT_FALSE(AllOf(GrabWindow(w, 0, 0, 30, 20), kSentinel)) << "forced, it draws";

        EXPECT_EQ(c.paint(w, 1, false), 1);
        EXPECT_EQ(OldState(w), 1);
        Fill(w, 0, 0, 30, 20, kSentinel);
        EXPECT_EQ(c.paint(w, 1, false), 0);
        EXPECT_EQ(OldState(w), 1);
        EXPECT_TRUE(AllOf(GrabWindow(w, 0, 0, 30, 20), kSentinel));

        EXPECT_EQ(c.paint(w, 2, false), 1);
        EXPECT_EQ(OldState(w), 2);
        DestroyWindow(w);
    }
}

// A repaint lets the control draw itself (caption and all), then puts the normal
// box or circle over its own, whatever state was showing before.
TEST_F(SkinToggles, CheckAndOptionRepaintOverTheirOwnPaintingInStateNormal) {
    const int top = RoundHalfEven((20 - m_.cy) / 2.0);
    struct Case {
        const wchar_t* cls;
        DWORD style;
    };
    for (const Case& c : {Case{L"ThunderRT6CheckBox", BS_AUTOCHECKBOX},
                          Case{L"ThunderRT6OptionButton", BS_AUTORADIOBUTTON}}) {
        SCOPED_TRACE(std::string(c.cls, c.cls + wcslen(c.cls)));
        HWND w = Make(c.cls, c.style, 20, 20, 160, 20, L"Zelvora toggle", true);
        const bool check = c.style == BS_AUTOCHECKBOX;
        if (check)
            mSkinner::PaintCheckBox(w, 1, true);
        else
            mSkinner::PaintOptionButton(w, 2, true);
        const int paintsBefore = g_ownPaints[w];

        Repaint(w);
        EXPECT_EQ(g_ownPaints[w], paintsBefore + 1) << "its own procedure painted";
        EXPECT_EQ(OldState(w), 0);
        const Pixels box = GrabWindow(w, 0, top, m_.cx, m_.cy);
        if (check) {
            EXPECT_TRUE(IsRing(box, 0, 0, m_.cx, m_.cy, kBorder));
            EXPECT_TRUE(AllOf(GrabWindow(w, 1, top + 1, m_.cx - 2, m_.cy - 2), kWhite));
        } else if (m_.standardCheck()) {
            const Pixels circle = Sprite(mSkinner::OptionSheet(), mSkinner::OptionCircle(0));
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 13; ++x)
                    if (circle.At(x, y) != kKey) {
                        EXPECT_EQ(box.At(x, y), circle.At(x, y)) << x << "," << y;
                    }
        }
        EXPECT_GT(Ink(GrabWindow(w), m_.cx + 2, 160), 10) << "the caption is the control's own";
        DestroyWindow(w);
    }
}

// ---------------------------------------------------------------- combo boxes

// Gives the selection field the item height that makes the combo `height` pixels
// high. How the two relate is the combo's own business (Wine adds a padding to
// what it is given), so the heights are simply tried in turn.
void SetComboHeight(HWND combo, int height) {
    for (int item = 1; item < 64; ++item) {
        if (mSkinner::GetWindowBounds(combo).height == height) return;
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item);
    }
}

class SkinCombo : public SkinToggles {
protected:
    HWND MakeCombo(const wchar_t* cls, DWORD style, int width, int height, bool spy = false) {
        HWND combo =
            Make(cls, style | WS_VSCROLL, 20, 20, width, style == CBS_SIMPLE ? 120 : 200, L"", spy);
        if (combo && style != CBS_SIMPLE) SetComboHeight(combo, height);
        Repaint(combo);
        return combo;
    }

    // The drop-down button in window coordinates.
    RECT ButtonRect(HWND combo) const {
        const mSkinner::WindowBounds b = mSkinner::GetWindowBounds(combo);
        const int left = b.width - m_.v - 2;
        return {left, 1, left + m_.v + 1, b.height - 1};
    }
};

// The 121 x 21 combo: button at (102, 1), 18 x 19, white, with the arrow's top
// left at (108, 9); the frame around it.
TEST_F(SkinCombo, ButtonGeometryOnAHundredTwentyOneByTwentyOne) {
    HWND combo = MakeCombo(L"ThunderRT6ComboBox", CBS_DROPDOWNLIST, 121, 21);
    ASSERT_EQ(mSkinner::GetWindowBounds(combo).height, 21) << "the combo could not be sized";
    const bool standard = m_.v == 17;
    const RECT button = ButtonRect(combo);
    const int bx = standard ? 102 : static_cast<int>(button.left);
    const int bw = standard ? 18 : m_.v + 1;
    const int ax = standard ? 108 : bx + RoundHalfEven((m_.v - 6) / 2.0);
    const int ay = 9;  // 1 + (21 - 6) / 2 = 1 + 7.5, rounded to 8

    const Pixels whole = GrabWindow(combo);
    const Pixels arrow = Sprite(mSkinner::ComboSheet(), mSkinner::kComboArrow);
    const Pixels white{bw, 19, std::vector<uint32_t>(static_cast<size_t>(bw) * 19, kWhite)};
    EXPECT_TRUE(IsOverlay(GrabWindow(combo, bx, 1, bw, 19), white, arrow, ax - bx, ay - 1));
    EXPECT_TRUE(IsRing(whole, 0, 0, 121, 21, kBorder));
    EXPECT_TRUE(IsRing(whole, 1, 1, bx - 1, 19, kWhite)) << "ring 1, left of the button";
    EXPECT_EQ(OldState(combo), 0);
}

// Faces by state: white, or the hover and pressed faces scaled by nine-slice
// (margins left 2, top 1, right 1, bottom 1); the arrow over them, paler when the
// combo is disabled, and the frame likewise.
TEST_F(SkinCombo, ButtonFacesByStateAndDisabledArrow) {
    HWND combo = MakeCombo(L"ThunderRT6ComboBox", CBS_DROPDOWNLIST, 121, 21);
    const RECT b = ButtonRect(combo);
    const int bw = b.right - b.left, bh = b.bottom - b.top;
    const int ax = RoundHalfEven((m_.v - 6) / 2.0), ay = RoundHalfEven((21 - 6) / 2.0);

    struct Case {
        const char* what;
        bool enabled;
        int32_t state;
        const mSkinner::SpriteRect* face;  // null: white
        uint32_t topCentre, bottomCentre;  // face rows 0 and 17 in the middle column
    };
    const Case cases[] = {
        {"normal", true, 0, nullptr, kWhite, kWhite},
        {"hover", true, 1, &mSkinner::kComboHoverFace, 0xE8F9FF, 0xC0E1F3},
        {"pressed", true, 2, &mSkinner::kComboPressedFace, 0xBEE1F3, 0xE6F8FE},
        {"disabled hover", false, 1, &mSkinner::kComboHoverFace, 0xE8F9FF, 0xC0E1F3},
        {"disabled normal", false, 0, nullptr, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnableWindow(combo, c.enabled);
        Repaint(combo);
        EXPECT_TRUE(
            IsRing(GrabWindow(combo), 0, 0, 121, 21, c.enabled ? kBorder : kBorderDisabled));

        int32_t state = c.state;
        mSkinner::PaintComboButton(combo, nullptr, state, true);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(OldState(combo), c.state);

        skin_test::Canvas face(bw, bh, kWhite);
        if (c.face)
            mSkinner::DrawNineSlice(face.dc(), 0, 0, bw, bh, mSkinner::ComboSheet(), c.face->x,
                                    c.face->y, c.face->width, c.face->height, 2, 1, 1, 1);
        const Pixels want = Grab(face.dc(), 0, 0, bw, bh);
        EXPECT_EQ(want.At(bw / 2, 0), c.topCentre);
        EXPECT_EQ(want.At(bw / 2, bh - 1), c.bottomCentre);
        const Pixels arrow =
            Sprite(mSkinner::ComboSheet(),
                   c.enabled ? mSkinner::kComboArrow : mSkinner::kComboArrowDisabled);
        EXPECT_EQ(arrow.At(3, 0), c.enabled ? 0x19555Fu : 0x84A5ACu);
        EXPECT_TRUE(IsOverlay(GrabWindow(combo, b.left, b.top, bw, bh), want, arrow, ax, ay));
    }
}

// An open list holds the button down: the painter draws it pressed, remembers 2
// and hands 2 back, whatever it was asked for.
TEST_F(SkinCombo, DroppedDownIsPressed) {
    HWND combo = MakeCombo(L"ThunderRT6ComboBox", CBS_DROPDOWNLIST, 121, 21);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"C:"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"D:"));
    const RECT b = ButtonRect(combo);
    const int bw = b.right - b.left, bh = b.bottom - b.top;

    int32_t held = 2;
    mSkinner::PaintComboButton(combo, nullptr, held, true);
    const Pixels pressed = GrabWindow(combo, b.left, b.top, bw, bh);
    int32_t normal = 0;
    mSkinner::PaintComboButton(combo, nullptr, normal, true);
    ASSERT_NE(GrabWindow(combo, b.left, b.top, bw, bh), pressed);

    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_NE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    // The combo may have repainted itself while opening; start from normal.
    mSkinner::SetSkinProp(combo, mSkinner::kPropOldState, 0);
    Fill(combo, b.left, b.top, bw, bh, kSentinel);

    int32_t state = 1;
    mSkinner::PaintComboButton(combo, nullptr, state, false);
    EXPECT_EQ(state, 2) << "the caller's variable";
    EXPECT_EQ(OldState(combo), 2);
    EXPECT_TRUE(SamePixels(GrabWindow(combo, b.left, b.top, bw, bh), pressed));

    // Pressed is now what it drew last: unforced, nothing more.
    Fill(combo, b.left, b.top, bw, bh, kSentinel);
    state = 0;
    mSkinner::PaintComboButton(combo, nullptr, state, false);
    EXPECT_EQ(state, 2);
    EXPECT_TRUE(AllOf(GrabWindow(combo, b.left, b.top, bw, bh), kSentinel));

    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    skin_test::Pump();
    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    state = 1;
    mSkinner::PaintComboButton(combo, nullptr, state, false);
    EXPECT_EQ(state, 1) << "closed again, the state is the caller's";
    EXPECT_EQ(OldState(combo), 1);
}

TEST_F(SkinCombo, UnchangedStateIsNotRedrawnUnlessForced) {
    HWND combo = MakeCombo(L"ThunderRT6ComboBox", CBS_DROPDOWNLIST, 121, 21);
    const RECT b = ButtonRect(combo);
    Fill(combo, b.left, b.top, b.right - b.left, b.bottom - b.top, kSentinel);
    int32_t state = 0;
    mSkinner::PaintComboButton(combo, nullptr, state, false);
    EXPECT_TRUE(
        AllOf(GrabWindow(combo, b.left, b.top, b.right - b.left, b.bottom - b.top), kSentinel));
    mSkinner::PaintComboButton(combo, nullptr, state, true);
    EXPECT_FALSE(
        AllOf(GrabWindow(combo, b.left, b.top, b.right - b.left, b.bottom - b.top), kSentinel));

    // Onto a context the caller gives, in its coordinates; the window is left alone.
    const int bw = b.right - b.left, bh = b.bottom - b.top;
    const Pixels normal = GrabWindow(combo, b.left, b.top, bw, bh);
    skin_test::Canvas target(140, 30, kSentinel);
    state = 1;
    mSkinner::PaintComboButton(combo, target.dc(), state, false);
    EXPECT_EQ(OldState(combo), 1);
    EXPECT_TRUE(SamePixels(GrabWindow(combo, b.left, b.top, bw, bh), normal));
    mSkinner::PaintComboButton(combo, nullptr, state, true);
    const Pixels hover = GrabWindow(combo, b.left, b.top, bw, bh);
    EXPECT_FALSE(SamePixels(hover, normal));
    EXPECT_TRUE(SamePixels(Grab(target.dc(), b.left, b.top, bw, bh), hover));
    EXPECT_EQ(target.At(b.left - 1, b.top), kSentinel);
    EXPECT_EQ(target.At(b.left, b.top - 1), kSentinel);
    EXPECT_EQ(target.At(b.left, b.bottom), kSentinel);
}

// The repaint of each combo kind: who paints first, what the skin adds.
TEST_F(SkinCombo, RepaintByKindAndStyle) {
    struct Case {
        const char* what;
        const wchar_t* cls;
        DWORD style;
        bool ownPaints;  // the control's own procedure sees WM_PAINT
        bool whiteRing;  // ring 1 white (a white face for the editable combo)
        bool button;
    };
    const Case cases[] = {
        {"drop-down list", L"ThunderRT6ComboBox", CBS_DROPDOWNLIST, true, true, true},
        {"editable", L"ThunderRT6ComboBox", CBS_DROPDOWN, false, true, true},
        {"simple", L"ThunderRT6ComboBox", CBS_SIMPLE, true, true, false},
        {"drive list", L"ThunderRT6DriveListBox", CBS_DROPDOWNLIST, true, true, true},
        {"drive list, editable style", L"ThunderRT6DriveListBox", CBS_DROPDOWN, true, true, true},
    };
    for (const Case& c : cases) {
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (enabled ? "" : ", disabled"));
            HWND combo = MakeCombo(c.cls, c.style, 121, 21, true);
            EnableWindow(combo, enabled);
            mSkinner::SetSkinProp(combo, mSkinner::kPropOldState, 1);
            g_ownPaints[combo] = 0;
            Repaint(combo);
            EXPECT_EQ(g_ownPaints[combo], c.ownPaints ? 1 : 0);

            const mSkinner::WindowBounds bounds = mSkinner::GetWindowBounds(combo);
            const Pixels whole = GrabWindow(combo);
            EXPECT_TRUE(IsRing(whole, 0, 0, bounds.width, bounds.height,
                               enabled ? kBorder : kBorderDisabled));
            EXPECT_EQ(whole.At(1, 1), kWhite);
            EXPECT_EQ(whole.At(1, bounds.height - 2), kWhite);

            const RECT b = ButtonRect(combo);
            const Pixels arrow =
                Sprite(mSkinner::ComboSheet(),
                       enabled ? mSkinner::kComboArrow : mSkinner::kComboArrowDisabled);
            const int ax = b.left + RoundHalfEven((m_.v - 6) / 2.0);
            const int ay = 1 + RoundHalfEven((bounds.height - 6) / 2.0);
            const bool arrowShown = whole.At(ax + 3, ay) == arrow.At(3, 0) &&
                                    whole.At(ax + 3, ay + 3) == arrow.At(3, 3);
            EXPECT_EQ(arrowShown, c.button);
            if (c.button) {
                // Repainted in the state it had drawn, the hover face.
                EXPECT_EQ(whole.At(b.left, b.top), 0x4EA0D1u) << "the hover face's border column";
                EXPECT_EQ(OldState(combo), 1);
            } else {
                EXPECT_EQ(OldState(combo), 1) << "left as it was";
                mSkinner::SetSkinProp(combo, mSkinner::kPropOldState, 0);
                Fill(combo, b.left, b.top, b.right - b.left, b.bottom - b.top, kSentinel);
                int32_t state = 2;
                mSkinner::PaintComboButton(combo, nullptr, state, true);
                EXPECT_EQ(OldState(combo), 0) << "a simple combo has no button to remember";
                EXPECT_TRUE(
                    AllOf(GrabWindow(combo, b.left, b.top, b.right - b.left, b.bottom - b.top),
                          kSentinel));
            }
            if (c.style == CBS_DROPDOWN && !c.ownPaints) {
                // Everything around the edit field is white: no 3-D face of its own.
                HWND edit = GetWindow(combo, GW_CHILD);
                ASSERT_NE(edit, nullptr);
                RECT er{};
                GetWindowRect(edit, &er);
                MapWindowPoints(nullptr, combo, reinterpret_cast<POINT*>(&er), 2);
                for (int y = 1; y < bounds.height - 1; ++y)
                    for (int x = 1; x < b.left; ++x) {
                        if (x >= er.left && x < er.right && y >= er.top && y < er.bottom) continue;
                        EXPECT_EQ(whole.At(x, y), kWhite) << x << "," << y;
                    }
            }
            DestroyWindow(combo);
        }
    }
}

// ---------------------------------------------------------------- headers

const mSkinner::SpriteRect& FaceOf(int32_t state) {
    return state == 1   ? mSkinner::kHeaderHotFace
           : state == 2 ? mSkinner::kHeaderPressedFace
                        : mSkinner::kHeaderNormalFace;
}

// A face at the sheet's own height, 20 rows: left column, middle column repeated,
// right column.
Pixels FaceAt20(int32_t state, int width) {
    const mSkinner::SpriteRect& f = FaceOf(state);
    Pixels img{width, 20, std::vector<uint32_t>(static_cast<size_t>(width) * 20)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = x == 0 ? 0 : x == width - 1 ? 2 : 1;
            img.p[static_cast<size_t>(y) * width + x] =
                skin_test::At(mSkinner::HeaderSheet(), f.x + sx, y);
        }
    return img;
}

void AddItem(HWND header, int width, const wchar_t* text) {
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    item.cxy = width;
    item.pszText = const_cast<wchar_t*>(text);
    item.fmt = HDF_STRING | HDF_LEFT;
    const auto count = SendMessageW(header, HDM_GETITEMCOUNT, 0, 0);
    SendMessageW(header, HDM_INSERTITEMW, count, reinterpret_cast<LPARAM>(&item));
}

RECT ItemRect(HWND header, int index) {
    RECT rc{};
    SendMessageW(header, HDM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rc));
    return rc;
}

class SkinHeader : public SkinToggles {
protected:
    void TearDown() override {
        SkinToggles::TearDown();
        if (font_) DeleteObject(font_);
    }

    HWND MakeHeader(int width, int height, bool spy = false) {
        return Make(WC_HEADERW, HDS_HORZ | HDS_BUTTONS, 20, 20, width, height, L"", spy);
    }

    static Pixels GrabItem(HWND header, int index) {
        const RECT rc = ItemRect(header, index);
        return GrabWindow(header, rc.left, 0, rc.right - rc.left, rc.bottom);
    }

    static void SetHeld(HWND header, int32_t held, int32_t hot) {
        mSkinner::SetSkinProp(header, mSkinner::kPropHdIndex, held);
        mSkinner::SetSkinProp(header, mSkinner::kPropHmIndex, hot);
        Repaint(header);
    }

    // A font that no default could pass for.
    HFONT BigFont() {
        if (!font_)
            font_ =
                CreateFontW(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        return font_;
    }

    // An item as a caption drawn over `face` with DrawTextInRect would look.
    Pixels Captioned(const Pixels& face, const std::string& text, HFONT font) {
        skin_test::Canvas c(face.w, face.h, 0);
        for (int y = 0; y < face.h; ++y)
            for (int x = 0; x < face.w; ++x) c.Set(x, y, face.At(x, y));
        SelectObject(c.dc(), font);
        SetBkMode(c.dc(), TRANSPARENT);
        SetTextColor(c.dc(), RGB(0, 0, 0));
        mSkinner::DrawTextInRect(c.dc(), text, 0, 0, face.w, face.h, mSkinner::kSkinTextFlags);
        SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
        return Grab(c.dc(), 0, 0, face.w, face.h);
    }

    HFONT font_ = nullptr;
};

TEST_F(SkinHeader, WithoutItemsOnlyTheBackgroundStrip) {
    HWND header = MakeHeader(300, 20, true);
    EXPECT_EQ(g_ownPaints[header], 0) << "the header's own procedure never paints";
    const Pixels whole = GrabWindow(header);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(whole.At(x, y), skin_test::At(mSkinner::HeaderSheet(), 1, y))
                << x << "," << y;

    // Higher than the sheet: the column stretched, its bottom line with it.
    HWND tall = MakeHeader(300, 27);
    const Pixels t = GrabWindow(tall);
    std::vector<uint32_t> column;
    for (int y = 0; y < 20; ++y) column.push_back(skin_test::At(mSkinner::HeaderSheet(), 1, y));
    for (int x = 0; x < 300; x += 37) EXPECT_TRUE(IsStretchOf(column, Column(t, x, 0, 27))) << x;
    EXPECT_EQ(t.At(150, 26), kHeaderBottomLine);
}

// Faces chosen by the held and the hot item; one item both held and hot is drawn
// held. Right of the last item the background continues.
TEST_F(SkinHeader, FacesFollowHeldAndHotItems) {
    HWND header = MakeHeader(300, 20);
    const int widths[] = {60, 70, 80};
    for (int w : widths) AddItem(header, w, L"");
    struct Case {
        int32_t held, hot;
        int32_t states[3];
    };
    const Case cases[] = {{-1, -1, {0, 0, 0}}, {-1, 1, {0, 1, 0}}, {2, -1, {0, 0, 2}},
                          {1, 1, {0, 2, 0}},   {0, 2, {2, 0, 1}},  {7, 9, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.held) + ", hot " + std::to_string(c.hot));
        SetHeld(header, c.held, c.hot);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(SamePixels(GrabItem(header, i), FaceAt20(c.states[i], widths[i])))
                << "item " << i;
        const Pixels rest = GrabWindow(header, 210, 0, 90, 20);
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ(rest.At(45, y), skin_test::At(mSkinner::HeaderSheet(), 1, y)) << "row " << y;
    }
}

// Every face keeps its bottom line and its edge columns, however narrow or wide
// and however high the header.
TEST_F(SkinHeader, ItemsKeepBottomLineAndEdgeColumnsAtAnySize) {
    const int widths[] = {2, 3, 7, 80};
    for (int height : {20, 26}) {
        SCOPED_TRACE("height " + std::to_string(height));
        HWND header = MakeHeader(200, height);
        for (int w : widths) AddItem(header, w, L"");
        for (int32_t state : {0, 1, 2}) {
            SCOPED_TRACE("state " + std::to_string(state));
            SetHeld(header, state == 2 ? 3 : -1, state == 1 ? 3 : -1);
            for (int i = 0; i < 4; ++i) {
                const Pixels item = GrabItem(header, i);
                ASSERT_EQ(item.w, widths[i]);
                ASSERT_EQ(item.h, height);
                const Pixels face = FaceAt20(i == 3 ? state : 0, widths[i]);
                for (int x = 0; x < item.w; ++x) {
                    EXPECT_EQ(item.At(x, height - 1), kHeaderBottomLine)
                        << "item " << i << " x " << x;
                    EXPECT_EQ(item.At(x, 0), face.At(x, 0)) << "item " << i << " x " << x;
                    // Each column is the face's column stretched to the height.
                    EXPECT_TRUE(IsStretchOf(Column(face, x, 1, 19), Column(item, x, 1, height - 1)))
                        << "item " << i << " column " << x;
                }
            }
        }
        DestroyWindow(header);
    }
}

// Captions in the header's own font, black on the face; too long for the item
// they end in an ellipsis inside it; empty, the face alone. The text is the
// header's ANSI text, as DrawTextA draws it.
TEST_F(SkinHeader, CaptionsInTheHeadersFont) {
    HWND header = MakeHeader(300, 20);
    SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(BigFont()), FALSE);
    const std::string longCaption = "Encrypted file name and size";
    AddItem(header, 50, L"Encrypted file name and size");
    AddItem(header, 90, L"\x52A0\x5BC6");  // GBK: BC D3 C3 DC
    AddItem(header, 70, L"");
    Repaint(header);

    const Pixels first = GrabItem(header, 0);
    EXPECT_TRUE(SamePixels(first, Captioned(FaceAt20(0, 50), longCaption, BigFont())));
    EXPECT_GT(Ink(first, 0, 50), 10);
    EXPECT_NE(first, Captioned(FaceAt20(0, 50), longCaption,
                               static_cast<HFONT>(GetStockObject(SYSTEM_FONT))))
        << "the font makes a difference";
    const Pixels second = GrabItem(header, 1);
    EXPECT_TRUE(SamePixels(second, Captioned(FaceAt20(0, 90), "\xBC\xD3\xC3\xDC", BigFont())));
    EXPECT_GT(Ink(second, 0, 90), 10);
    EXPECT_TRUE(SamePixels(GrabItem(header, 2), FaceAt20(0, 70)));
}

// An item of width 0 draws nothing at all, neither face nor caption, in the
// repaint or alone.
TEST_F(SkinHeader, ZeroWidthItemDrawsNothing) {
    HWND header = MakeHeader(300, 20);
    SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(BigFont()), FALSE);
    AddItem(header, 60, L"");
    AddItem(header, 0, L"A hidden column with a long caption");
    Repaint(header);
    const RECT rc = ItemRect(header, 1);
    ASSERT_EQ(rc.right - rc.left, 0);
    ASSERT_EQ(rc.left, 60);
    EXPECT_TRUE(SamePixels(GrabItem(header, 0), FaceAt20(0, 60)));
    const Pixels rest = GrabWindow(header, 60, 0, 240, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 240; ++x)
            ASSERT_EQ(rest.At(x, y), skin_test::At(mSkinner::HeaderSheet(), 1, y)) << x << "," << y;

    Fill(header, 0, 0, 300, 20, kSentinel);
    EXPECT_EQ(mSkinner::PaintHeaderItem(header, nullptr, 1, 1), 0);
    EXPECT_TRUE(AllOf(GrabWindow(header), kSentinel));
}

// One item drawn alone looks as the repaint draws it in the same state, on the
// header or on a context the caller gives. Index -1 draws nothing; a state
// other than hot or pressed is normal.
TEST_F(SkinHeader, SingleItemMatchesTheRepaint) {
    HWND header = MakeHeader(300, 20);
    SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(BigFont()), FALSE);
    AddItem(header, 80, L"Name");
    AddItem(header, 60, L"A caption too long for it");
    AddItem(header, 100, L"");

    for (int index = 0; index < 3; ++index) {
        for (int32_t state : {0, 1, 2}) {
            SCOPED_TRACE("item " + std::to_string(index) + ", state " + std::to_string(state));
            SetHeld(header, state == 2 ? index : -1, state == 1 ? index : -1);
            const Pixels repainted = GrabItem(header, index);
            EXPECT_EQ(Column(repainted, 0, 0, 20), Column(FaceAt20(state, 3), 0, 0, 20));

            SetHeld(header, -1, -1);
            const RECT rc = ItemRect(header, index);
            Fill(header, 0, 0, 300, 20, kSentinel);
            EXPECT_EQ(mSkinner::PaintHeaderItem(header, nullptr, index, state), 0);
            EXPECT_TRUE(SamePixels(GrabItem(header, index), repainted));
            EXPECT_TRUE(AllOf(GrabWindow(header, rc.right, 0, 300 - rc.right, 20), kSentinel))
                << "drawn beyond the item";

            skin_test::Canvas target(300, 20, kSentinel);
            mSkinner::PaintHeaderItem(header, target.dc(), index, state);
            EXPECT_TRUE(
                SamePixels(Grab(target.dc(), rc.left, 0, rc.right - rc.left, 20), repainted));
            if (rc.left > 0) {
                EXPECT_EQ(target.At(rc.left - 1, 10), kSentinel);
            }
        }
    }

    SetHeld(header, -1, -1);
    const Pixels normal = GrabItem(header, 1);
    Fill(header, 0, 0, 300, 20, kSentinel);
    EXPECT_EQ(mSkinner::PaintHeaderItem(header, nullptr, -1, 1), 0);
    EXPECT_TRUE(AllOf(GrabWindow(header), kSentinel));
    mSkinner::PaintHeaderItem(header, nullptr, 1, 5);
    EXPECT_TRUE(SamePixels(GrabItem(header, 1), normal));
}

// ---------------------------------------------------------------- GDI objects

// Every painter of this file at once, on the header fixture for its font.
class SkinPainters : public SkinHeader {};

// A program repaints these controls for hours: hundreds of paints of every
// painter, in every state, must leave no object or context behind.
TEST_F(SkinPainters, HundredsOfPaintsLeaveNoGdiObjectBehind) {
    HWND check = Make(L"ThunderRT6CheckBox", BS_AUTO3STATE, 20, 20, 120, 20, L"Check1");
    HWND checkOff = Make(L"ThunderRT6CheckBox", BS_AUTOCHECKBOX, 20, 45, 120, 19, L"Check2");
    HWND option = Make(L"ThunderRT6OptionButton", BS_AUTORADIOBUTTON, 20, 70, 120, 20, L"Option1");
    HWND optionOff = Make(L"ThunderRT6OptionButton", BS_AUTORADIOBUTTON, 20, 95, 120, 20, L"O2");
    HWND list = Make(L"ThunderRT6ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 160, 20, 121, 200);
    HWND editable = Make(L"ThunderRT6ComboBox", CBS_DROPDOWN | WS_VSCROLL, 160, 50, 121, 200);
    HWND simple = Make(L"ThunderRT6ComboBox", CBS_SIMPLE | WS_VSCROLL, 160, 80, 121, 100);
    HWND drive = Make(L"ThunderRT6DriveListBox", CBS_DROPDOWNLIST | WS_VSCROLL, 160, 190, 121, 200);
    HWND header = Make(WC_HEADERW, HDS_HORZ | HDS_BUTTONS, 300, 20, 300, 20);
    SendMessageW(header, WM_SETFONT, reinterpret_cast<WPARAM>(BigFont()), FALSE);
    AddItem(header, 80, L"Name");
    AddItem(header, 0, L"Hidden");
    AddItem(header, 60, L"A caption too long for it");
    AddItem(header, 100, L"");
    EnableWindow(checkOff, FALSE);
    EnableWindow(optionOff, FALSE);
    SendMessageW(checkOff, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(optionOff, BM_SETCHECK, BST_CHECKED, 0);
    const HWND all[] = {check, checkOff, option, optionOff, list, editable, simple, drive, header};
    for (HWND w : all) Repaint(w);
    skin_test::Canvas target(300, 30, kWhite);

    GdiTally tally;
    for (int i = 0; i < 300 && tally.Live() == 0; ++i) {
        const int32_t state = i % 3;
        SendMessageW(check, BM_SETCHECK, static_cast<WPARAM>(i % 3), 0);
        SendMessageW(option, BM_SETCHECK, static_cast<WPARAM>(i % 2), 0);
        for (HWND w : {check, checkOff}) mSkinner::PaintCheckBox(w, state, i % 2 == 0);
        for (HWND w : {option, optionOff}) mSkinner::PaintOptionButton(w, state, i % 2 == 0);
        for (HWND w : {list, editable, simple, drive}) {
            int32_t s = state;
            mSkinner::PaintComboButton(w, i % 4 == 0 ? target.dc() : nullptr, s, i % 2 == 0);
        }
        mSkinner::PaintHeaderItem(header, i % 5 == 0 ? target.dc() : nullptr, i % 5 - 1, state);
        if (i % 10 == 0)
            for (HWND w : all) Repaint(w);
    }
    EXPECT_EQ(tally.Live(), 0u) << "left alive: " << tally.Describe();
    EXPECT_GT(tally.Created(), 300 * 20) << "the tally did not see the painters at work";
}

}  // namespace
