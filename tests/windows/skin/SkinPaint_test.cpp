// What the skin paints, read back pixel by pixel from real windows under Wine:
// push buttons (their four state images, the blend that shows them, focus,
// captions, resizing), captions and fonts given to buttons and toggles after the
// skin took them in, flat frames of lists, grids and sunken edges, and progress
// bars. Every test builds a host form with its controls, hands the form
// to the skin as the program does, and destroys it again at the end.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "skin/SkinDraw.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"
#include "skin/SkinSprites.h"
#include "skin/mSkinner.h"
#include "windows/support/GdiTally.h"
#include "windows/skin/SkinPixels.h"
#include "windows/skin/SkinWindows.h"

namespace {

using skin_test::Pump;
using skin_test::ToColorRef;
using skin_test::WindowGuard;
using skin_test::WindowRegion;

using skin_test::kBorder;
using skin_test::kBorderDisabled;
using skin_test::kDisabledCaption;
using skin_test::kFill;
using skin_test::kWhite;
constexpr uint32_t kBlack = 0x000000;
// Painted over a window before a message, so that what the message did not
// paint shows.
constexpr uint32_t kSentinel = skin_test::kUnpainted;

constexpr UINT kCaptionFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// ---------------------------------------------------------------- pixels

using skin_test::Count;
using skin_test::Dib;
using skin_test::DrawButtonFaceByHand;
using skin_test::Grab;
using skin_test::GrabWindow;
using skin_test::Hex;
using skin_test::OnRing;
using skin_test::Pixels;
using skin_test::RingIs;
using skin_test::SamePixels;

SIZE OuterSize(HWND window) {
    RECT rc{};
    GetWindowRect(window, &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

SIZE ClientSize(HWND window) {
    RECT rc{};
    GetClientRect(window, &rc);
    return {rc.right, rc.bottom};
}

Pixels GrabClient(HWND window) {
    const SIZE size = ClientSize(window);
    HDC dc = GetDC(window);
    Pixels out = Grab(dc, 0, 0, size.cx, size.cy);
    ReleaseDC(window, dc);
    return out;
}

// Push-button state image i, as the skin keeps it.
HDC ImageSurface(HWND button, int i) {
    return mSkinner::GetSkinHandle<HDC>(button, mSkinner::ImageSurfaceProp(i).c_str());
}

SIZE BitmapSize(HGDIOBJ bitmap) {
    BITMAP bm{};
    if (!GetObjectW(bitmap, sizeof bm, &bm)) return {0, 0};
    return {bm.bmWidth, bm.bmHeight};
}

Pixels GrabImage(HWND button, int i) {
    HDC image = ImageSurface(button, i);
    const SIZE size = BitmapSize(GetCurrentObject(image, OBJ_BITMAP));
    return Grab(image, 0, 0, size.cx, size.cy);
}

void PaintWindowWith(HWND window, uint32_t rgb) {
    const SIZE size = OuterSize(window);
    HDC dc = GetWindowDC(window);
    mSkinner::FillRectColor(dc, 0, 0, size.cx, size.cy, ToColorRef(rgb));
    ReleaseDC(window, dc);
}

void PaintClientWith(HWND window, uint32_t rgb) {
    const SIZE size = ClientSize(window);
    HDC dc = GetDC(window);
    mSkinner::FillRectColor(dc, 0, 0, size.cx, size.cy, ToColorRef(rgb));
    ReleaseDC(window, dc);
}

// Every pixel the colour that `expected` names for it.
template <typename Expected>
testing::AssertionResult PixelsAre(const Pixels& got, Expected expected) {
    Pixels want{got.w, got.h, std::vector<uint32_t>(got.p.size())};
    for (int y = 0; y < got.h; ++y)
        for (int x = 0; x < got.w; ++x) want.p[static_cast<size_t>(y) * got.w + x] = expected(x, y);
    return SamePixels(got, want);
}

// ---------------------------------------------------------------- expected button images

struct ImageLook {
    std::string caption;
    HFONT font = nullptr;
    UINT flags = kCaptionFlags;
    bool withCaption = true;
};

Pixels ExpectedImage(int state, int w, int h, const ImageLook& look) {
    Dib image(w, h);
    DrawButtonFaceByHand(image.dc(), state, w, h);
    if (look.withCaption) {
        if (look.font) SelectObject(image.dc(), look.font);
        SetBkMode(image.dc(), TRANSPARENT);
        SetTextColor(image.dc(), ToColorRef(state == 3 ? kDisabledCaption : kBlack));
        RECT rc{2, 2, w - 2, h - 2};
        DrawTextA(image.dc(), look.caption.c_str(), -1, &rc, look.flags);
        SelectObject(image.dc(), GetStockObject(SYSTEM_FONT));
    }
    return image.Read();
}

// Where the caption drew: the pixels that differ from the bare face.
RECT InkBox(const Pixels& image, const Pixels& face) {
    RECT box{image.w, image.h, -1, -1};
    for (int y = 0; y < image.h; ++y)
        for (int x = 0; x < image.w; ++x)
            if (image.At(x, y) != face.At(x, y)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// A caption or font given after the skin took the control in. The save dialog
// makes its OK button as 打开(&O) and renames it 保存(&S); forms set their fonts
// after making their controls.
enum class Change { Text, FontRedrawn, FontThenPaint };

struct CaptionKind {
    const char* what;
    const wchar_t* cls;
    DWORD style;
    bool images;  // a push button: its four state images are compared as well
};

// ---------------------------------------------------------------- the host form

class SkinPaint : public testing::Test {
protected:
    static void SetUpTestSuite() {
        using skin_test::RegisterSuperclass;
        ASSERT_TRUE(skin_test::RegisterFormClass(L"ThunderRT6FormDC"));
        // Not a form's class name: the skin must never take the twins' form in when
        // it is activated from the skinned one.
        ASSERT_TRUE(skin_test::RegisterFormClass(L"ZelvoraTwinHost"));
        ASSERT_TRUE(RegisterSuperclass(L"msctls_progress32", L"ProgressBar20WndClass"));
        ASSERT_TRUE(RegisterSuperclass(L"Edit", L"ThunderRT6TextBox"));
        ASSERT_TRUE(RegisterSuperclass(L"ListBox", L"DataListWndClass"));
        ASSERT_TRUE(RegisterSuperclass(L"Static", L"ApexGridX"));
        ASSERT_TRUE(RegisterLocalCopy(L"ListBox", L"ComboLBox"));
        ASSERT_TRUE(RegisterSuperclass(L"Button", L"ThunderRT6CommandButton"));
        ASSERT_TRUE(RegisterSuperclass(L"Button", L"ThunderRT6CheckBox"));
        ASSERT_TRUE(RegisterSuperclass(L"Button", L"ThunderRT6OptionButton"));
        // The pointer far away from every control: a button under it would start a
        // hover fade of its own.
        SetCursorPos(1279, 1023);
    }

    // The system already has a "ComboLBox" (the drop-down part of its combo
    // boxes), which needs a combo box behind it; this module's own class of that
    // name is a plain list box, found before the system's.
    static bool RegisterLocalCopy(const wchar_t* base, const wchar_t* name) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc) &&
            wc.hInstance == GetModuleHandleW(nullptr))
            return true;
        if (!GetClassInfoExW(nullptr, base, &wc)) return false;
        wc.cbSize = sizeof wc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = name;
        wc.style &= ~CS_GLOBALCLASS;
        return RegisterClassExW(&wc) != 0;
    }

    void SetUp() override {
        twinHost_ = CreateWindowExW(0, L"ZelvoraTwinHost", L"twins", WS_POPUP | WS_VISIBLE, 780, 10,
                                    490, 560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(twinHost_, nullptr);
        host_ = CreateWindowExW(0, L"ThunderRT6FormDC", L"host", WS_POPUP | WS_VISIBLE, 10, 10, 760,
                                560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(host_, nullptr);
        Pump();
    }

    void TearDown() override {
        if (IsWindow(host_)) DestroyWindow(host_);
        if (IsWindow(twinHost_)) DestroyWindow(twinHost_);
        Pump();
        EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
    }

    HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x, int y,
               int w, int h) {
        return MakeChild(host_, cls, text, style, exStyle, x, y, w, h);
    }

    // The same window on a form the skin never sees, to compare with: a list
    // box on the skinned form would be taken in as it first paints.
    HWND Twin(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, int x, int y,
              int w, int h) {
        HWND twin = MakeChild(twinHost_, cls, text, style, exStyle, x, y, w, h);
        Pump();
        EXPECT_EQ(GetPropA(twin, "PROCADDR"), nullptr);
        return twin;
    }

    static HWND MakeChild(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style,
                          DWORD exStyle, int x, int y, int w, int h) {
        HWND child = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                     parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(child, nullptr) << "class " << std::string(cls, cls + std::wcslen(cls));
        if (child) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
        return child;
    }

    HWND Button(const wchar_t* caption, int x, int y, int w = 75, int h = 23,
                DWORD style = BS_PUSHBUTTON) {
        return Child(L"Button", caption, style, 0, x, y, w, h);
    }

    // The form and everything in it, as the program's Load step does it.
    void Skin() {
        ASSERT_EQ(mSkinner::SkinWindow(host_), 1);
        Pump();
    }

    static HFONT Font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

    // Repaints the client area through the window procedure now (WM_PAINT only).
    static void Repaint(HWND window) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }

    // A control on the skinned form, with its caption and font, taken in on its
    // own once both are set and painted once.
    HWND Attached(const CaptionKind& kind, const wchar_t* caption, HFONT font, int x, int y) {
        HWND control = CreateWindowExW(WS_EX_NOPARENTNOTIFY, kind.cls, caption,
                                       WS_CHILD | WS_VISIBLE | kind.style, x, y, 120, 24, host_,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!control) return nullptr;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        EXPECT_EQ(mSkinner::AttachSkin(control), 1);
        RedrawWindow(control, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        Pump();
        return control;
    }

    HWND host_ = nullptr;
    HWND twinHost_ = nullptr;
};

// ---------------------------------------------------------------- push buttons at rest

TEST_F(SkinPaint, ButtonAtRestShowsTheNormalImageWithItsCaptionCentred) {
    HWND button = Button(L"Encrypt", 20, 20);
    Skin();
    ASSERT_EQ(mSkinner::GetSkinProp(button, "OLDSTATE"), 0);
    EXPECT_EQ(mSkinner::GetSkinProp(button, "ALPHALEVEL"), 255) << "the paint showed it whole";

    const ImageLook look{"Encrypt", Font()};
    const Pixels image = GrabImage(button, 0);
    EXPECT_TRUE(SamePixels(image, ExpectedImage(0, 75, 23, look)));

    // The caption: black, centred in (2, 2)-(73, 21).
    ImageLook bare = look;
    bare.withCaption = false;
    const RECT ink = InkBox(image, ExpectedImage(0, 75, 23, bare));
    ASSERT_LT(ink.left, ink.right) << "no caption drawn";
    EXPECT_GT(Count(image, kBlack), 0);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 75 / 2.0, 1.5);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 23 / 2.0, 2.5);

    // And every repaint shows exactly that image, wherever the region lets it show.
    WindowRegion region(button);
    ASSERT_NE(region.get(), nullptr);
    EXPECT_TRUE(
        SamePixels(GrabWindow(button), image, [&](int x, int y) { return region.Contains(x, y); }));
    PaintWindowWith(button, kSentinel);
    Repaint(button);
    EXPECT_TRUE(
        SamePixels(GrabWindow(button), image, [&](int x, int y) { return region.Contains(x, y); }));
}

// Every image carries the caption as the platform lays it out: centred on one
// line, "&" underlining the next character, an ellipsis where it does not fit.
TEST_F(SkinPaint, CaptionIsLaidOutAsOneCentredLine) {
    struct Case {
        const wchar_t* caption;
        const char* ansi;
        UINT otherFlags;  // a layout that must look different, 0 for none
    };
    const Case cases[] = {
        {L"OK", "OK", 0},
        {L"\x52A0\x5BC6", "\xBC\xD3\xC3\xDC", 0},  // the program's own captions are GBK
        {L"&Encrypt", "&Encrypt", kCaptionFlags | DT_NOPREFIX},
        {L"Decrypt every file of the folder", "Decrypt every file of the folder",
         kCaptionFlags & ~static_cast<UINT>(DT_END_ELLIPSIS)},
    };
    std::vector<HWND> buttons;
    for (size_t i = 0; i < std::size(cases); ++i)
        buttons.push_back(Button(cases[i].caption, 20, 20 + 30 * static_cast<int>(i)));
    Skin();
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        for (int i = 0; i < 4; ++i) {
            const Pixels image = GrabImage(buttons[k], i);
            EXPECT_TRUE(SamePixels(image, ExpectedImage(i, 75, 23, {c.ansi, Font()})))
                << c.ansi << ", image " << i;
            ImageLook bare{c.ansi, Font()};
            bare.withCaption = false;
            EXPECT_FALSE(SamePixels(image, ExpectedImage(i, 75, 23, bare)))
                << c.ansi << ": no caption in image " << i;
            if (c.otherFlags != 0) {
                EXPECT_FALSE(
                    SamePixels(image, ExpectedImage(i, 75, 23, {c.ansi, Font(), c.otherFlags})))
                    << c.ansi << ": the layout makes no difference here, so it shows nothing";
            }
        }
    }
}

// Image 3, with the pale caption, whatever state the button showed before, and
// whether it was disabled before the skin came or after.
TEST_F(SkinPaint, DisabledButtonRepaintsToTheDisabledImage) {
    HWND before = Button(L"Decrypt", 20, 20);
    HWND after = Button(L"Decrypt", 120, 20);
    EnableWindow(before, FALSE);
    Skin();
    EXPECT_EQ(mSkinner::GetSkinProp(before, "OLDSTATE"), 3);
    EnableWindow(after, FALSE);
    Pump();

    for (HWND button : {before, after}) {
        for (int shown : {0, 1, 2}) {
            mSkinner::SetSkinProp(button, "OLDSTATE", shown);
            Repaint(button);
            EXPECT_EQ(mSkinner::GetSkinProp(button, "OLDSTATE"), 3) << "after showing " << shown;
            const Pixels image = GrabImage(button, 3);
            WindowRegion region(button);
            EXPECT_TRUE(SamePixels(GrabWindow(button), image,
                                   [&](int x, int y) { return region.Contains(x, y); }))
                << (button == before ? "disabled before" : "disabled after") << ", showing "
                << shown;
        }
    }
    const Pixels image = GrabImage(before, 3);
    EXPECT_TRUE(SamePixels(image, ExpectedImage(3, 75, 23, {"Decrypt", Font()})));
    EXPECT_GT(Count(image, kDisabledCaption), 0) << "caption in (121, 138, 150)";
    EXPECT_EQ(Count(image, kBlack), 0);
}

// ---------------------------------------------------------------- blends

// The four images are made uniform, so that every pixel of a blend can be
// predicted: image 0 white, image 1 a pattern; the targets black or a pattern.
class SkinBlend : public SkinPaint {
protected:
    void SetUp() override {
        SkinPaint::SetUp();
        button_ = Button(L"Blend", 20, 20);
        Skin();
        PatBlt(ImageSurface(button_, 0), 0, 0, 75, 23, WHITENESS);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 75; ++x)
                SetPixel(ImageSurface(button_, 1), x, y, ToColorRef(Pattern(x, y)));
    }
    static uint32_t Pattern(int x, int y) {
        return (uint32_t(x * 3) << 16) | (uint32_t(y * 11) << 8) | uint32_t(255 - x * 2);
    }
    static uint32_t Other(int x, int y) {
        return (uint32_t(200 - y * 5) << 16) | (uint32_t(x * 2 + 40) << 8) | uint32_t(y * 7);
    }
    void Show(int state, int alpha) {
        mSkinner::SetSkinProp(button_, "OLDSTATE", state);
        mSkinner::SetSkinProp(button_, "ALPHALEVEL", alpha);
    }
    HWND button_ = nullptr;
};

TEST_F(SkinBlend, WhiteOverBlackGivesTheOpacityInEveryChannel) {
    struct Case {
        int alpha;
        uint32_t grey;
    };
    for (const Case& c :
         {Case{0, 0x000000}, Case{255, 0xFFFFFF}, Case{60, 0x3C3C3C}, Case{140, 0x8C8C8C}}) {
        Dib target(75, 23, kBlack);
        Show(0, c.alpha);
        EXPECT_EQ(mSkinner::PaintButton(button_, target.dc()), 0);
        EXPECT_TRUE(PixelsAre(target.Read(), [&](int, int) { return c.grey; }))
            << "opacity " << c.alpha;
        EXPECT_EQ(mSkinner::GetSkinProp(button_, "ALPHALEVEL"), c.alpha) << "read, not written";
        EXPECT_EQ(mSkinner::GetSkinProp(button_, "OLDSTATE"), 0);
    }
}

// Per channel (source x a + target x (255 - a)) / 255, over what the target shows
// already: a second blend builds on the first.
TEST_F(SkinBlend, EachChannelMixesImageAndTarget) {
    struct Case {
        int alpha;
        double tolerance;  // the platform may round the mix either way; the ends are exact
    };
    for (const Case& c : {Case{0, 0.0}, Case{100, 1.0}, Case{255, 0.0}}) {
        Dib target(75, 23);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 75; ++x) SetPixel(target.dc(), x, y, ToColorRef(Other(x, y)));
        Show(1, c.alpha);
        mSkinner::PaintButton(button_, target.dc());
        const Pixels got = target.Read();
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 75; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int s = skin_test::Channel(Pattern(x, y), k);
                    const int d = skin_test::Channel(Other(x, y), k);
                    ASSERT_NEAR(skin_test::Channel(got.At(x, y), k),
                                (s * c.alpha + d * (255 - c.alpha)) / 255.0, c.tolerance)
                        << "opacity " << c.alpha << ", channel " << k << " at " << x << "," << y;
                }
    }

    Dib black(75, 23, kBlack);
    Show(0, 60);
    mSkinner::PaintButton(button_, black.dc());
    mSkinner::PaintButton(button_, black.dc());
    const int twice = skin_test::Channel(black.Read().At(40, 10), 0);
    EXPECT_NEAR(twice, (255 * 60 + 60 * 195) / 255.0, 1.0);
}

// Without a context the blend goes onto the window itself.
TEST_F(SkinBlend, WithoutAContextTheWindowIsTheTarget) {
    PaintWindowWith(button_, kBlack);
    Show(0, 60);
    EXPECT_EQ(mSkinner::PaintButton(button_, nullptr), 0);
    WindowRegion region(button_);
    EXPECT_TRUE(SamePixels(GrabWindow(button_),
                           Pixels{75, 23, std::vector<uint32_t>(75 * 23, 0x3C3C3C)},
                           [&](int x, int y) { return region.Contains(x, y); }));
}

// ---------------------------------------------------------------- focus

TEST_F(SkinPaint, FocusedButtonImagesCarryTheDottedRectangle) {
    HWND button = Button(L"Encrypt", 20, 20);
    Skin();
    std::vector<Pixels> plain;
    for (int i = 0; i < 4; ++i) {
        plain.push_back(GrabImage(button, i));
        ASSERT_TRUE(SamePixels(plain[i], ExpectedImage(i, 75, 23, {"Encrypt", Font()})))
            << "image " << i << " without the focus";
    }

    SetFocus(button);
    ASSERT_EQ(GetFocus(), button);
    mSkinner::RenderButtonImages(button);
    for (int i = 0; i < 4; ++i) {
        Dib want(75, 23);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 75; ++x) SetPixel(want.dc(), x, y, ToColorRef(plain[i].At(x, y)));
        const RECT ring{2, 2, 73, 21};
        DrawFocusRect(want.dc(), &ring);
        const Pixels image = GrabImage(button, i);
        EXPECT_TRUE(SamePixels(image, want.Read())) << "image " << i;
        int changed = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 75; ++x)
                if (image.At(x, y) != plain[i].At(x, y)) {
                    ++changed;
                    EXPECT_TRUE(OnRing(x, y, 75, 23, 2))
                        << "image " << i << " at " << x << "," << y;
                }
        EXPECT_GT(changed, 20) << "image " << i;
        EXPECT_LT(changed, 2 * (71 + 19)) << "dotted, not solid: image " << i;
    }

    SetFocus(host_);
    ASSERT_NE(GetFocus(), button);
    mSkinner::RenderButtonImages(button);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SamePixels(GrabImage(button, i), plain[i])) << "image " << i;
}

// ---------------------------------------------------------------- resizing

TEST_F(SkinPaint, ResizedButtonGetsImagesAndARegionOfTheNewSize) {
    HWND button = Button(L"Encrypt", 20, 20);
    Skin();
    HGDIOBJ old[4];
    for (int i = 0; i < 4; ++i) {
        old[i] = GetCurrentObject(ImageSurface(button, i), OBJ_BITMAP);
        ASSERT_EQ(old[i], GetPropA(button, mSkinner::ImageBitmapProp(i).c_str()));
    }

    ASSERT_TRUE(
        SetWindowPos(button, nullptr, 0, 0, 100, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    Pump();
    for (int i = 0; i < 4; ++i) {
        HDC image = ImageSurface(button, i);
        HGDIOBJ now = GetCurrentObject(image, OBJ_BITMAP);
        const SIZE size = BitmapSize(now);
        EXPECT_EQ(size.cx, 100) << "image " << i;
        EXPECT_EQ(size.cy, 30) << "image " << i;
        EXPECT_EQ(GetPropA(button, mSkinner::ImageBitmapProp(i).c_str()), now) << "BMP" << i;
        EXPECT_EQ(GetObjectType(old[i]), 0u) << "the replaced bitmap " << i << " still exists";
        EXPECT_TRUE(
            SamePixels(GrabImage(button, i), ExpectedImage(i, 100, 30, {"Encrypt", Font()})))
            << "image " << i;
    }

    // The round rectangle (0, 0)-(101, 31) with 3 x 3 corners, as GDI makes it:
    // GDI leaves the last column and row of a round rectangle out, so it covers
    // the 100 x 30 window whole but for its corner pixels.
    WindowRegion region(button);
    ASSERT_NE(region.get(), nullptr);
    HRGN want = CreateRoundRectRgn(0, 0, 101, 31, 3, 3);
    EXPECT_TRUE(EqualRgn(region.get(), want));
    DeleteObject(want);
    RECT box{};
    GetRgnBox(region.get(), &box);
    EXPECT_EQ(box.right - box.left, 100);
    EXPECT_EQ(box.bottom - box.top, 30);
    EXPECT_FALSE(region.Contains(0, 0));
    EXPECT_FALSE(region.Contains(99, 29));
    EXPECT_TRUE(region.Contains(1, 0));
    EXPECT_TRUE(region.Contains(50, 29));

    // The resize repainted it in its current state, caption in the middle.
    EXPECT_TRUE(SamePixels(GrabWindow(button), GrabImage(button, 0),
                           [&](int x, int y) { return region.Contains(x, y); }));
}

// Images and regions replaced on every resize, and all of it given back when the
// form goes: nothing of this program's GDI objects outlives it.
TEST_F(SkinPaint, ResizingLeavesNoGdiObjectsBehind) {
    HWND button = Button(L"Encrypt", 20, 20);
    Skin();
    GdiTally tally;
    for (int n = 0; n < 10; ++n) {
        SetWindowPos(button, nullptr, 0, 0, 75 + n * 5, 23 + n, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
    }
    EXPECT_GT(tally.Created(), 40);
    DestroyWindow(host_);
    Pump();
    EXPECT_EQ(tally.Live(), 0u) << tally.Describe();
}

// ---------------------------------------------------------------- check-box-style buttons

TEST_F(SkinPaint, CheckBoxOfTheButtonClassKeepsItsOwnDrawing) {
    HWND check = Button(L"Remember", 20, 20, 75, 23, BS_AUTOCHECKBOX);
    Skin();
    HWND twin = Twin(L"Button", L"Remember", BS_AUTOCHECKBOX, 0, 20, 20, 75, 23);
    ASSERT_EQ(mSkinner::GetSkinProp(check, "OLDSTYLE") & BS_TYPEMASK, BS_AUTOCHECKBOX);

    // PaintButton leaves it alone.
    PaintWindowWith(check, kSentinel);
    mSkinner::SetSkinProp(check, "OLDSTATE", 0);
    mSkinner::SetSkinProp(check, "ALPHALEVEL", 255);
    EXPECT_EQ(mSkinner::PaintButton(check, nullptr), 0);
    WindowRegion region(check);
    EXPECT_TRUE(SamePixels(GrabWindow(check),
                           Pixels{75, 23, std::vector<uint32_t>(75 * 23, kSentinel)},
                           [&](int x, int y) { return region.Contains(x, y); }));

    // WM_PAINT reaches its own procedure, which draws it like its unskinned twin.
    InvalidateRect(check, nullptr, TRUE);
    UpdateWindow(check);
    EXPECT_TRUE(SamePixels(GrabWindow(check), GrabWindow(twin),
                           [&](int x, int y) { return region.Contains(x, y); }));
    EXPECT_EQ(mSkinner::GetSkinProp(check, "ALPHALEVEL"), 255) << "the paint did not touch it";

    // A resize still gives it images and a region of the new size.
    SetWindowPos(check, nullptr, 0, 0, 100, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    for (int i = 0; i < 4; ++i) {
        const SIZE size = BitmapSize(GetCurrentObject(ImageSurface(check, i), OBJ_BITMAP));
        EXPECT_EQ(size.cx, 100) << "image " << i;
        EXPECT_EQ(size.cy, 30) << "image " << i;
    }
    WindowRegion resized(check);
    HRGN want = CreateRoundRectRgn(0, 0, 101, 31, 3, 3);
    ASSERT_NE(resized.get(), nullptr);
    EXPECT_TRUE(EqualRgn(resized.get(), want));
    DeleteObject(want);
}

// ---------------------------------------------------------------- paint during a fade

TEST_F(SkinPaint, PaintEndsARunningFadeAndShowsTheImageWhole) {
    HWND button = Button(L"Encrypt", 20, 20);
    Skin();
    ASSERT_NE(mSkinner::StartFadeTimer(button), 0);
    ASSERT_NE(mSkinner::GetSkinProp(button, "TIMERID"), 0);
    mSkinner::SetSkinProp(button, "OLDSTATE", 1);
    mSkinner::SetSkinProp(button, "ALPHALEVEL", 30);

    Repaint(button);  // no message is pumped in between: no tick can come first
    EXPECT_EQ(mSkinner::GetSkinProp(button, "TIMERID"), 0);
    EXPECT_FALSE(KillTimer(button, mSkinner::kFadeTimerId)) << "the timer still runs";
    EXPECT_EQ(mSkinner::GetSkinProp(button, "ALPHALEVEL"), 255);
    EXPECT_EQ(mSkinner::GetSkinProp(button, "OLDSTATE"), 1);
    WindowRegion region(button);
    EXPECT_TRUE(SamePixels(GrabWindow(button), GrabImage(button, 1),
                           [&](int x, int y) { return region.Contains(x, y); }));
}

// ---------------------------------------------------------------- captions that change

// A control renamed or given a new font looks exactly like one that had that
// caption and font from the start: on screen, and in every state image a push
// button keeps for later (hover, pressed, disabled).
TEST_F(SkinPaint, RenamedOrRefontedControlLooksLikeOneMadeThatWay) {
    const wchar_t* const kOpen = L"\x6253\x5F00(&O)";
    const wchar_t* const kSave = L"\x4FDD\x5B58(&S)";
    const auto other = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    const CaptionKind kinds[] = {
        {"push button", L"Button", BS_PUSHBUTTON, true},
        {"default push button", L"Button", BS_DEFPUSHBUTTON, true},
        {"disabled push button", L"Button", BS_PUSHBUTTON | WS_DISABLED, true},
        {"command button", L"ThunderRT6CommandButton", BS_PUSHBUTTON, true},
        {"check box", L"ThunderRT6CheckBox", BS_AUTOCHECKBOX, false},
        {"option button", L"ThunderRT6OptionButton", BS_AUTORADIOBUTTON, false},
    };
    const struct {
        const char* what;
        Change change;
    } changes[] = {{"WM_SETTEXT", Change::Text},
                   {"WM_SETFONT, redrawn", Change::FontRedrawn},
                   {"WM_SETFONT, then a paint", Change::FontThenPaint}};
    Skin();

    for (const CaptionKind& kind : kinds) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(kind.what) + ", " + c.what);
            const bool text = c.change == Change::Text;
            WindowGuard changed(Attached(kind, text ? kOpen : kSave, Font(), 20, 20));
            WindowGuard fresh(Attached(kind, kSave, text ? Font() : other, 220, 20));
            ASSERT_TRUE(changed.get() && fresh.get());
            ASSERT_FALSE(SamePixels(GrabWindow(changed), GrabWindow(fresh)))
                << "the change would not show";

            switch (c.change) {
            case Change::Text:
                SendMessageW(changed, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kSave));
                break;
            case Change::FontRedrawn:
                SendMessageW(changed, WM_SETFONT, reinterpret_cast<WPARAM>(other), TRUE);
                break;
            case Change::FontThenPaint:
                SendMessageW(changed, WM_SETFONT, reinterpret_cast<WPARAM>(other), FALSE);
                InvalidateRect(changed, nullptr, TRUE);
                break;
            }
            Pump();

            EXPECT_TRUE(SamePixels(GrabWindow(changed), GrabWindow(fresh))) << "on screen";
            for (int i = 0; kind.images && i < 4; ++i)
                EXPECT_TRUE(SamePixels(GrabImage(changed, i), GrabImage(fresh, i)))
                    << "image " << i;
        }
    }
}

// ---------------------------------------------------------------- progress bars

struct BarCase {
    const char* what;
    DWORD style;
    int cw, ch;     // client size
    int low, high;  // the control's own range
    int position;
    RECT bar;  // filled part of the client area, right and bottom exclusive
    bool enabled = true;
    // The progress bars of the old runtime carry a thin edge; the system's own
    // here has none unless asked.
    DWORD exStyle = WS_EX_STATICEDGE;
};

// A client area of exactly cw x ch, whatever frame the control gives itself.
HWND MakeProgressBar(HWND host, int x, int y, const BarCase& c) {
    HWND bar =
        CreateWindowExW(c.exStyle, L"ProgressBar20WndClass", L"", WS_CHILD | WS_VISIBLE | c.style,
                        x, y, c.cw, c.ch, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!bar) return nullptr;
    const SIZE outer = OuterSize(bar), client = ClientSize(bar);
    SetWindowPos(bar, nullptr, 0, 0, outer.cx + c.cw - client.cx, outer.cy + c.ch - client.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(bar, PBM_SETRANGE32, c.low, c.high);
    SendMessageW(bar, PBM_SETPOS, c.position, 0);
    if (!c.enabled) EnableWindow(bar, FALSE);
    return bar;
}

bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The bar grows with the position over 30000, not over the control's range; it
// never leaves the client area, past full or below empty.
TEST_F(SkinPaint, ProgressBarsAreFilledAgainstAFixedScaleOf30000) {
    const BarCase cases[] = {
        {"empty", 0, 200, 20, 0, 65535, 0, {0, 0, 0, 0}},
        {"half", 0, 200, 20, 0, 65535, 15000, {0, 0, 100, 20}},
        {"full", 0, 200, 20, 0, 65535, 30000, {0, 0, 200, 20}},
        {"beyond full", 0, 200, 20, 0, 65535, 45000, {0, 0, 200, 20}},
        {"below empty", 0, 200, 20, -30000, 30000, -15000, {0, 0, 0, 0}},
        {"half of 101: 50.5 rounds to even", 0, 101, 20, 0, 65535, 15000, {0, 0, 50, 20}},
        {"vertical quarter", PBS_VERTICAL, 20, 100, 0, 65535, 7500, {0, 75, 20, 100}},
        {"vertical half of 101, down to the last row",
         PBS_VERTICAL,
         20,
         101,
         0,
         65535,
         15000,
         {0, 50, 20, 101}},
        {"vertical beyond full", PBS_VERTICAL, 20, 100, 0, 65535, 45000, {0, 0, 20, 100}},
        {"vertical below empty", PBS_VERTICAL, 20, 100, -30000, 30000, -15000, {0, 0, 0, 0}},
        {"border and edge: the client area starts at (2, 2)",
         WS_BORDER,
         200,
         20,
         0,
         65535,
         45000,
         {0, 0, 200, 20}},
        {"vertical with a plain border",
         PBS_VERTICAL | WS_BORDER,
         20,
         100,
         0,
         65535,
         45000,
         {0, 0, 20, 100},
         true,
         0},
        {"disabled", 0, 200, 20, 0, 65535, 15000, {0, 0, 100, 20}, false},
    };
    std::vector<HWND> bars;
    int x = 10, y = 10;
    for (const BarCase& c : cases) {
        if (y + c.ch + 10 > 540) {
            y = 10;
            x += 240;
        }
        bars.push_back(MakeProgressBar(host_, x, y, c));
        ASSERT_NE(bars.back(), nullptr) << c.what;
        y += c.ch + 10;
    }
    Skin();

    for (size_t k = 0; k < std::size(cases); ++k) {
        const BarCase& c = cases[k];
        HWND bar = bars[k];
        ASSERT_EQ(ClientSize(bar).cx, c.cw) << c.what;
        ASSERT_EQ(ClientSize(bar).cy, c.ch) << c.what;
        ASSERT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.position) << c.what;

        // The whole window: a one-pixel border, never greyed; white inside; the
        // bar within the client area, which starts at (bx, by).
        const mSkinner::BorderMetrics border = mSkinner::GetBorderMetrics(bar);
        ASSERT_GE(border.bx, 1) << c.what;
        PaintWindowWith(bar, kSentinel);
        EXPECT_EQ(SendMessageW(bar, WM_NCPAINT, 1, 0), 0) << c.what;
        const Pixels whole = GrabWindow(bar);
        EXPECT_TRUE(PixelsAre(whole,
                              [&](int px, int py) {
                                  if (OnRing(px, py, whole.w, whole.h, 0)) return kBorder;
                                  return Inside(c.bar, px - border.bx, py - border.by) ? kFill
                                                                                       : kWhite;
                              }))
            << c.what << ", whole window";

        // The client area alone, on WM_PAINT.
        PaintClientWith(bar, kSentinel);
        Repaint(bar);
        EXPECT_TRUE(
            PixelsAre(GrabClient(bar),
                      [&](int px, int py) { return Inside(c.bar, px, py) ? kFill : kWhite; }))
            << c.what << ", client area";
    }
}

// ---------------------------------------------------------------- flat borders

TEST_F(SkinPaint, SunkenEdgeBecomesAOnePixelLineWithWhiteInside) {
    HWND enabled =
        Child(L"ThunderRT6TextBox", L"", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 20, 20, 120, 24);
    HWND disabled =
        Child(L"ThunderRT6TextBox", L"", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 20, 60, 120, 24);
    EnableWindow(disabled, FALSE);
    Skin();

    struct Case {
        HWND box;
        uint32_t outline;
    };
    for (const Case& c : {Case{enabled, kBorder}, Case{disabled, kBorderDisabled}}) {
        ASSERT_EQ(mSkinner::GetBorderMetrics(c.box).bx, 2);
        // After the skin's attach.
        const Pixels attached = GrabWindow(c.box);
        EXPECT_TRUE(RingIs(attached, 0, c.outline));
        EXPECT_TRUE(RingIs(attached, 1, kWhite));

        // After a WM_NCPAINT alone: the client area is left as it was, except that
        // ring 2 takes its first column and row; its last ones stay untouched.
        PaintWindowWith(c.box, kSentinel);
        SendMessageW(c.box, WM_NCPAINT, 1, 0);
        const Pixels got = GrabWindow(c.box);
        const int w = got.w, h = got.h;
        EXPECT_TRUE(PixelsAre(got, [&](int x, int y) {
            if (OnRing(x, y, w, h, 0)) return c.outline;
            if (OnRing(x, y, w, h, 1)) return kWhite;
            if ((x == 2 || y == 2) && x < w - 2 && y < h - 2) return kWhite;
            return kSentinel;
        })) << (c.box == enabled ? "enabled" : "disabled");
    }
}

TEST_F(SkinPaint, WindowWithoutASunkenEdgeKeepsItsOwnFrame) {
    HWND box = Child(L"ThunderRT6TextBox", L"", WS_BORDER, 0, 20, 20, 120, 24);
    Skin();
    HWND twin = Twin(L"ThunderRT6TextBox", L"", WS_BORDER, 0, 20, 20, 120, 24);
    SendMessageW(box, WM_NCPAINT, 1, 0);
    EXPECT_TRUE(SamePixels(GrabWindow(box), GrabWindow(twin)));
}

// ---------------------------------------------------------------- lists and grids

HWND FillList(HWND list) {
    for (const wchar_t* item : {L"alpha", L"beta", L"gamma"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return list;
}

// Framed on WM_PAINT, over the window's own painting: each is painted over
// first, so the frame seen must come from the paint itself (and from every one).
TEST_F(SkinPaint, ListsAndGridsAreFramedAfterTheirOwnPainting) {
    struct Case {
        const char* what;
        const wchar_t* cls;
        DWORD style, exStyle;
        bool enabled;
        uint32_t outline;
        bool whiteRing;
    };
    constexpr DWORD kList = LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
    const Case cases[] = {
        {"data list", L"DataListWndClass", kList, WS_EX_CLIENTEDGE, true, kBorder, true},
        {"data list, disabled", L"DataListWndClass", kList, WS_EX_CLIENTEDGE, false,
         kBorderDisabled, true},
        {"drop-down list", L"ComboLBox", kList | WS_BORDER, 0, true, kBorder, true},
        {"drop-down list, disabled", L"ComboLBox", kList | WS_BORDER, 0, false, kBorderDisabled,
         true},
        {"grid with a border", L"ApexGridX", WS_BORDER, 0, true, kBorder, false},
        {"grid with a border, disabled", L"ApexGridX", WS_BORDER, 0, false, kBorderDisabled, false},
    };
    std::vector<HWND> windows;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        HWND w = Child(c.cls, L"grid", c.style, c.exStyle, 20 + 180 * static_cast<int>(k % 4),
                       20 + 120 * static_cast<int>(k / 4), 150, 90);
        if (c.cls != std::wstring(L"ApexGridX")) FillList(w);
        if (!c.enabled) EnableWindow(w, FALSE);
        windows.push_back(w);
    }
    Skin();

    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        for (int round = 0; round < 2; ++round) {
            PaintWindowWith(windows[k], kSentinel);
            InvalidateRect(windows[k], nullptr, TRUE);
            UpdateWindow(windows[k]);
            const Pixels got = GrabWindow(windows[k]);
            EXPECT_TRUE(RingIs(got, 0, c.outline)) << c.what << ", paint " << round;
            if (c.whiteRing) {
                EXPECT_TRUE(RingIs(got, 1, kWhite)) << c.what << ", paint " << round;
            }
        }
    }
}

TEST_F(SkinPaint, GridWithoutABorderIsNotFramed) {
    HWND grid = Child(L"ApexGridX", L"grid", 0, 0, 20, 20, 150, 90);
    Skin();
    HWND twin = Twin(L"ApexGridX", L"grid", 0, 0, 20, 20, 150, 90);
    Repaint(grid);
    EXPECT_TRUE(SamePixels(GrabWindow(grid), GrabWindow(twin)));
}

// The data list's frame comes from its WM_PAINT only: a WM_NCPAINT alone brings
// back the sunken edge its own procedure draws.
TEST_F(SkinPaint, DataListLeavesItsNonClientAreaToItsOwnProcedure) {
    constexpr DWORD kList = LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
    HWND list = FillList(Child(L"DataListWndClass", L"", kList, WS_EX_CLIENTEDGE, 20, 20, 150, 90));
    Skin();
    HWND twin = FillList(Twin(L"DataListWndClass", L"", kList, WS_EX_CLIENTEDGE, 20, 20, 150, 90));
    Pump();
    ASSERT_TRUE(RingIs(GrabWindow(list), 0, kBorder));

    SendMessageW(list, WM_NCPAINT, 1, 0);
    const Pixels got = GrabWindow(list), want = GrabWindow(twin);
    ASSERT_FALSE(RingIs(want, 0, kBorder)) << "the twin's own edge looks like the skin's";
    EXPECT_TRUE(SamePixels(got, want, [&](int x, int y) {
        return OnRing(x, y, got.w, got.h, 0) || OnRing(x, y, got.w, got.h, 1);
    }));
}

// ---------------------------------------------------------------- resources

TEST_F(SkinPaint, PaintingLeavesNoGdiObjectsBehind) {
    HWND button = Button(L"Encrypt", 20, 20);
    Child(L"ProgressBar20WndClass", L"", 0, 0, 20, 60, 202, 22);
    Child(L"ProgressBar20WndClass", L"", PBS_VERTICAL, 0, 240, 20, 22, 102);
    Child(L"ThunderRT6TextBox", L"", 0, WS_EX_CLIENTEDGE, 20, 100, 120, 24);
    FillList(
        Child(L"DataListWndClass", L"", LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE, 20, 140, 150, 90));
    FillList(Child(L"ComboLBox", L"", LBS_NOINTEGRALHEIGHT | WS_BORDER, 0, 200, 140, 150, 90));
    Child(L"ApexGridX", L"grid", WS_BORDER, 0, 380, 140, 150, 90);
    Skin();
    EnumChildWindows(
        host_, [](HWND w, LPARAM) { return SendMessageW(w, PBM_SETPOS, 12345, 0), TRUE; }, 0);

    GdiTally tally;
    for (int n = 0; n < 20; ++n) {
        RedrawWindow(host_, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        mSkinner::SetSkinProp(button, "ALPHALEVEL", 90);
        mSkinner::PaintButton(button, nullptr);
        mSkinner::RenderButtonImages(button);
    }
    Pump();
    EXPECT_GT(tally.Created(), 100) << "the painters ran";
    EXPECT_EQ(tally.Live(), 0u) << tally.Describe();
}

}  // namespace
