// The main window moved to monitors of other scales. Wine has one DPI for every
// monitor and never sends WM_DPICHANGED itself, so the tests send it as Windows
// does when the window crosses to a monitor at 125, 150 or 200 %: the new DPI in
// both words of wParam, the suggested window rectangle in lParam.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/ZelvoraLayout.h"
#include "common/Twips.h"
#include "linkpanel/vbgg_win32.h"
#include "skin/SkinDraw.h"
#include "support/TempFolder.h"
#include "windows/app/ChunkHold.h"
#include "windows/app/DialogDriver.h"
#include "windows/support/DibPixels.h"
#include "windows/support/GdiTally.h"
#include "windows/support/MessagePump.h"
#include "windows/app/ZelvoraWindowFixture.h"
#include "windows/skin/SkinPixels.h"

namespace {

using test_pixels::Dib;
using test_pixels::Grab;
using test_pixels::Pixels;
using zelvora_test::kPanelDate;
using zelvora_test::Pump;
using zelvora_test::ZelvoraWindowTest;

constexpr int kDpis[] = {120, 144, 192};

RECT OuterRect(HWND window) {
    RECT rc;
    GetWindowRect(window, &rc);
    return rc;
}

// The control's rectangle within its container's client area.
RECT PlaceOf(HWND control) {
    RECT rc = OuterRect(control);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

RECT TwipsRect(int left, int top, int width, int height, int dpi) {
    const int x = TwipsToPixels(left, dpi), y = TwipsToPixels(top, dpi);
    return {x, y, x + TwipsToPixels(width, dpi), y + TwipsToPixels(height, dpi)};
}

std::string Show(const RECT& rc) {
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + ")-(" +
           std::to_string(rc.right) + "," + std::to_string(rc.bottom) + ")";
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
}

// What the control's font makes of a text: its width and the font's line height.
SIZE Extent(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    size.cy = tm.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

// The whole window as the screen shows it, without the data box's caret.
Pixels GrabWhole(HWND window, HWND caretHolder) {
    HideCaret(caretHolder);
    const RECT rc = OuterRect(window);
    HDC dc = GetWindowDC(window);
    Pixels out = Grab(dc, 0, 0, rc.right - rc.left, rc.bottom - rc.top);
    ReleaseDC(window, dc);
    ShowCaret(caretHolder);
    return out;
}

// For a person to look at: with ZELVORA_DPI_SHOTS set to a folder, the window at
// each DPI is written there as a bitmap file.
void KeepShot(const Pixels& shot, int dpi) {
    const char* folder = std::getenv("ZELVORA_DPI_SHOTS");
    if (!folder || !*folder) return;
    const std::string name = std::string(folder) + "/zelvora-" + std::to_string(dpi) + ".bmp";
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = shot.w;
    info.biHeight = -shot.h;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD bytes = static_cast<DWORD>(shot.p.size() * 4);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    if (FILE* out = std::fopen(name.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info, sizeof info, 1, out);
        std::fwrite(shot.p.data(), 4, shot.p.size(), out);
        std::fclose(out);
    }
}

// A push button's state image as the skin must render it at any size: face i of
// the button sheet with its 3-pixel corners copied pixel for pixel and only its
// edges and middle repeated (never blended), and the caption on it.
Pixels ExpectedButtonImage(int state, int w, int h, HWND button) {
    Dib image(w, h);
    HDC dc = image.dc();
    skin_test::DrawButtonFaceByHand(dc, state, w, h);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, state == 3 ? RGB(121, 138, 150) : RGB(0, 0, 0));
    char caption[64] = {};
    GetWindowTextA(button, caption, sizeof caption);
    RECT rc{2, 2, w - 2, h - 2};
    DrawTextA(dc, caption, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    return image.Read();
}

int Differing(const Pixels& a, const Pixels& b) {
    if (a.w != b.w || a.h != b.h) return -1;
    int n = 0;
    for (size_t i = 0; i < a.p.size(); ++i) n += a.p[i] != b.p[i];
    return n;
}

// The window as it is at 96 DPI, taken once before any test moves it.
struct AtStart {
    RECT window{};
    std::map<ControlId, RECT> places;
    std::map<ControlId, LONG> fontHeights;
    LONG searchBoxFontHeight = 0;
    RECT searchBox{};
    Pixels pixels;
};

class ZelvoraDpiTest : public ZelvoraWindowTest {
protected:
    // With the link panel shown: it must follow the window too.
    static void SetUpTestSuite() {
        shared_ = Open(kPanelDate);
        if (!shared_) return;
        Zelvora& w = *shared_;
        SetFocus(w.Control(ControlId::Text1));
        Pump();
        start_.window = OuterRect(w.Handle());
        for (const ControlSpec& entry : kZelvoraControls) {
            start_.places[entry.id] = PlaceOf(w.Control(entry.id));
            if (entry.id != ControlId::vbgg1)
                start_.fontHeights[entry.id] = FontOf(w.Control(entry.id)).lfHeight;
        }
        start_.searchBoxFontHeight = FontOf(w.SearchBox()).lfHeight;
        start_.searchBox = PlaceOf(w.SearchBox());
        start_.pixels = GrabWhole(w.Handle(), w.Control(ControlId::Text1));
    }

    void SetUp() override {
        ZelvoraWindowTest::SetUp();
        ASSERT_EQ(window->Dpi(), 96) << "these tests start from a system at 96 DPI";
    }
    void TearDown() override {
        if (window && window->Dpi() != 96) MoveTo(96, start_.window);
    }

    // What Windows suggests for a window that keeps its corner and scales with
    // the monitor: the current rectangle's size times the change of scale.
    RECT Suggested(int dpi) const {
        const RECT now = OuterRect(window->Handle());
        const int from = window->Dpi();
        return {now.left, now.top, now.left + MulDiv(now.right - now.left, dpi, from),
                now.top + MulDiv(now.bottom - now.top, dpi, from)};
    }
    void MoveTo(int dpi, RECT suggested) {
        SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        Pump();
    }
    RECT MoveTo(int dpi) {
        const RECT suggested = Suggested(dpi);
        MoveTo(dpi, suggested);
        return suggested;
    }

    static inline AtStart start_;
};

TEST_F(ZelvoraDpiTest, TakesTheSuggestedRectangleAndLaysOutEveryControlFromTheTwips) {
    for (const int dpi : kDpis) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        const RECT suggested = MoveTo(dpi);
        EXPECT_EQ(window->Dpi(), dpi);
        EXPECT_EQ(Show(OuterRect(window->Handle())), Show(suggested));
        for (const ControlSpec& entry : kZelvoraControls) {
            SCOPED_TRACE(entry.name);
            const RECT want = TwipsRect(entry.left, entry.top, entry.width, entry.height, dpi);
            RECT got = PlaceOf(Control(entry.id));
            // A closed drop-down list is as high as its font makes it; the height
            // it was given is its list's.
            if (entry.kind == ControlKind::DropDownList) got.bottom = want.bottom;
            EXPECT_EQ(Show(got), Show(want));
        }
        // The panel's own contents: its search box from the panel's twips.
        EXPECT_EQ(Show(PlaceOf(window->SearchBox())), Show(TwipsRect(120, 120, 2415, 270, dpi)));
        MoveTo(96, start_.window);
    }
}

TEST_F(ZelvoraDpiTest, MakesTheFontsAgainInTheirSizesAtEachDpi) {
    for (const int dpi : kDpis) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        MoveTo(dpi);
        for (const ControlSpec& entry : kZelvoraControls) {
            if (entry.id == ControlId::vbgg1) continue;
            SCOPED_TRACE(entry.name);
            EXPECT_EQ(FontOf(Control(entry.id)).lfHeight,
                      MulDiv(start_.fontHeights[entry.id], dpi, 96));
        }
        EXPECT_EQ(FontOf(window->SearchBox()).lfHeight,
                  MulDiv(start_.searchBoxFontHeight, dpi, 96));
        MoveTo(96, start_.window);
    }
}

TEST_F(ZelvoraDpiTest, TheFontToggleFontIsMadeAgainInItsPoints) {
    Zelvora::FontInfo font = window->DataBoxFont();
    font.points = 12;
    window->SetDataBoxFont(font);
    const LONG at96 = FontOf(Control(ControlId::Text1)).lfHeight;
    EXPECT_EQ(at96, -16);
    MoveTo(192);
    EXPECT_EQ(FontOf(Control(ControlId::Text1)).lfHeight, -32);
    EXPECT_EQ(window->DataBoxFont().points, 12);
    MoveTo(96, start_.window);
    EXPECT_EQ(FontOf(Control(ControlId::Text1)).lfHeight, at96);
    // Back to the control font it had, as every other test expects.
    font.points = -start_.fontHeights[ControlId::Text1] * 72.0 / 96;
    window->SetDataBoxFont(font);
}

TEST_F(ZelvoraDpiTest, NothingIsClippedByTheClientAreaOrByANeighbour) {
    for (const int dpi : kDpis) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        MoveTo(dpi);
        // What each shown control must show whole: a caption, or a box's text line.
        struct Shown {
            const ControlSpec* entry;
            HWND hwnd;
            RECT place;    // in the container
            RECT content;  // in the container
        };
        std::vector<Shown> shown;
        for (const ControlSpec& entry : kZelvoraControls) {
            HWND hwnd = Control(entry.id);
            if (!IsWindowVisible(hwnd)) continue;
            SCOPED_TRACE(entry.name);
            const RECT place = PlaceOf(hwnd);
            RECT container;
            GetClientRect(GetParent(hwnd), &container);
            EXPECT_TRUE(Inside(place, container)) << Show(place) << " in " << Show(container);
            RECT content = place;
            const std::wstring caption = zelvora_test::Text(hwnd);
            const SIZE text = Extent(hwnd, caption);
            switch (entry.kind) {
            case ControlKind::PushButton:
                // The skin's caption rectangle, 2 pixels in.
                InflateRect(&content, -2, -2);
                EXPECT_LE(text.cx, content.right - content.left) << "caption wider than button";
                EXPECT_LE(text.cy, content.bottom - content.top) << "caption higher than button";
                break;
            case ControlKind::Label:
                content.right = content.left + text.cx;
                content.bottom = content.top + text.cy;
                EXPECT_TRUE(Inside(content, place)) << "text " << Show(content);
                break;
            case ControlKind::Frame:
                // The caption is drawn from 8 pixels in, on its own background.
                content.bottom = content.top + text.cy;
                content.left += 6;
                content.right = content.left + text.cx + 4;
                EXPECT_TRUE(Inside(content, place)) << "caption " << Show(content);
                break;
            case ControlKind::PasswordBox:
            case ControlKind::MultiLineTextBox: {
                GetClientRect(hwnd, &content);
                MapWindowPoints(hwnd, GetParent(hwnd), reinterpret_cast<POINT*>(&content), 2);
                EXPECT_LE(text.cy, content.bottom - content.top) << "a line higher than the box";
                break;
            }
            case ControlKind::LinkPanel: {
                HWND box = window->SearchBox();
                RECT boxClient;
                GetClientRect(box, &boxClient);
                EXPECT_LE(Extent(box, L"减肥").cy, boxClient.bottom) << "search box's line";
                break;
            }
            default:
                break;
            }
            shown.push_back({&entry, hwnd, place, content});
        }
        // Two controls side by side may touch at their edges (the key box's frame
        // lies over the end of its label), but neither may cover what the other
        // shows. The frames only group the buttons drawn over them.
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Shown& a = shown[i];
                const Shown& b = shown[j];
                if (GetParent(a.hwnd) != GetParent(b.hwnd)) continue;
                if (a.entry->kind == ControlKind::Frame || b.entry->kind == ControlKind::Frame)
                    continue;
                RECT overlap;
                if (!IntersectRect(&overlap, &a.place, &b.place)) continue;
                RECT covered;
                EXPECT_FALSE(IntersectRect(&covered, &overlap, &a.content) ||
                             IntersectRect(&covered, &overlap, &b.content))
                    << a.entry->name << " and " << b.entry->name << " overlap at " << Show(overlap);
            }
        MoveTo(96, start_.window);
    }
}

TEST_F(ZelvoraDpiTest, TheSkinDrawsCrisplyAtEachDpi) {
    for (const int dpi : kDpis) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        MoveTo(dpi);
        KeepShot(GrabWhole(window->Handle(), Control(ControlId::Text1)), dpi);
        // Every push button's four state images at its new size.
        for (ControlId id : {ControlId::cmdEncrypt, ControlId::cmdDecrypt,
                             ControlId::cmdFileEncrypt, ControlId::cmdFileDecrypt}) {
            const ControlSpec& entry = FindControl(id);
            SCOPED_TRACE(entry.name);
            HWND button = Control(id);
            const int w = TwipsToPixels(entry.width, dpi), h = TwipsToPixels(entry.height, dpi);
            for (int state = 0; state < 4; ++state) {
                HDC image = reinterpret_cast<HDC>(
                    GetPropA(button, ("HDC" + std::to_string(state)).c_str()));
                ASSERT_NE(image, nullptr);
                EXPECT_EQ(
                    Differing(Grab(image, 0, 0, w, h), ExpectedButtonImage(state, w, h, button)), 0)
                    << "state image " << state;
            }
        }
        // The data box's flat one-pixel frame at its new size, all the way round.
        HWND data = Control(ControlId::Text1);
        const RECT outer = OuterRect(data);
        const int w = outer.right - outer.left, h = outer.bottom - outer.top;
        HDC dc = GetWindowDC(data);
        const Pixels ring = Grab(dc, 0, 0, w, h);
        ReleaseDC(data, dc);
        int off = 0;
        for (int x = 0; x < w; ++x)
            off += (ring.At(x, 0) != 0x54A5D5) + (ring.At(x, h - 1) != 0x54A5D5);
        for (int y = 0; y < h; ++y)
            off += (ring.At(0, y) != 0x54A5D5) + (ring.At(w - 1, y) != 0x54A5D5);
        EXPECT_EQ(off, 0) << "pixels of the data box's frame not in the border colour";
        // The panel: its search label's light blue box and each link's dark blue
        // text where the twips put them at this DPI.
        HWND panel = Control(ControlId::vbgg1);
        RECT client;
        GetClientRect(panel, &client);
        HDC pdc = GetDC(panel);
        const Pixels shown = Grab(pdc, 0, 0, client.right, client.bottom);
        ReleaseDC(panel, pdc);
        const RECT label = TwipsRect(2640, 120, 1575, 270, dpi);
        EXPECT_EQ(shown.At(label.left + 2, (label.top + label.bottom) / 2), 0xC0C0FFu);
        EXPECT_EQ(shown.At(label.right - 3, (label.top + label.bottom) / 2), 0xC0C0FFu);
        for (int i = 0; i < 5; ++i) {
            const RECT link = TwipsRect(120 + 840 * i, 480, 735, 255, dpi);
            int ink = 0;
            for (int y = link.top; y < std::min<LONG>(link.bottom, shown.h); ++y)
                for (int x = link.left; x < link.right; ++x) ink += shown.At(x, y) == 0x0000C0;
            EXPECT_GT(ink, 0) << "no text of link " << i;
            // None of it left of or above its place.
            for (int y = 0; y < shown.h; ++y)
                EXPECT_NE(shown.At(std::max<LONG>(link.left - 1, 0), y), 0x0000C0u) << y;
        }
        MoveTo(96, start_.window);
    }
}

TEST_F(ZelvoraDpiTest, BackAt96TheWindowIsExactlyAsItWasAndNoGdiObjectIsLeft) {
    GdiTally tally;
    MoveTo(192);
    MoveTo(96, start_.window);
    EXPECT_EQ(tally.Growth(), 0) << "made and still alive: " << tally.Describe();
    EXPECT_GT(tally.Created(), 0) << "nothing was made again";

    EXPECT_EQ(Show(OuterRect(window->Handle())), Show(start_.window));
    for (const ControlSpec& entry : kZelvoraControls) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(Show(PlaceOf(Control(entry.id))), Show(start_.places[entry.id]));
        if (entry.id != ControlId::vbgg1) {
            EXPECT_EQ(FontOf(Control(entry.id)).lfHeight, start_.fontHeights[entry.id]);
        }
    }
    EXPECT_EQ(Show(PlaceOf(window->SearchBox())), Show(start_.searchBox));
    EXPECT_EQ(FontOf(window->SearchBox()).lfHeight, start_.searchBoxFontHeight);
    // The stock GUI font again, as before any move.
    EXPECT_EQ(SendMessageW(window->SearchBox(), WM_GETFONT, 0, 0),
              reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
    SetFocus(Control(ControlId::Text1));
    Pump();
    const Pixels now = GrabWhole(window->Handle(), Control(ControlId::Text1));
    EXPECT_EQ(Differing(now, start_.pixels), 0) << "pixels differ from the window at start";
}

// The progress window as the looking thread finds it.
struct ProgressLook {
    RECT client{};
    RECT frame{};
    RECT owner{};
    std::map<std::wstring, RECT> places;  // by class name
    LONG fontHeight = 0;
};

ProgressLook LookAt(HWND progress) {
    ProgressLook look;
    GetClientRect(progress, &look.client);
    look.frame = OuterRect(progress);
    look.owner = OuterRect(GetWindow(progress, GW_OWNER));
    for (HWND child = GetWindow(progress, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        look.places[name] = PlaceOf(child);
        if (wcscmp(name, L"ThunderRT6CommandButton") == 0) {
            DWORD_PTR font = 0;
            SendMessageTimeoutW(child, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 1000, &font);
            LOGFONTW lf{};
            GetObjectW(reinterpret_cast<HFONT>(font), sizeof lf, &lf);
            look.fontHeight = lf.lfHeight;
        }
    }
    return look;
}

// Its layout in pixels at 96 DPI, scaled.
RECT At(int x, int y, int w, int h, int dpi) {
    return {MulDiv(x, dpi, 96), MulDiv(y, dpi, 96), MulDiv(x, dpi, 96) + MulDiv(w, dpi, 96),
            MulDiv(y, dpi, 96) + MulDiv(h, dpi, 96)};
}

void ExpectProgressLaidOutAt(ProgressLook look, int dpi, LONG fontHeight96) {
    SCOPED_TRACE("progress window at " + std::to_string(dpi) + " DPI");
    EXPECT_EQ(Show(look.places[L"Static"]), Show(At(12, 12, 336, 20, dpi)));
    EXPECT_EQ(Show(look.places[L"ProgressBar20WndClass"]), Show(At(12, 38, 336, 18, dpi)));
    EXPECT_EQ(Show(look.places[L"ThunderRT6CommandButton"]), Show(At(264, 72, 84, 28, dpi)));
    EXPECT_EQ(look.fontHeight, MulDiv(fontHeight96, dpi, 96));
    // Nothing of it outside its client area, and it sits over its owner.
    EXPECT_GE(look.client.right, MulDiv(360, dpi, 96));
    EXPECT_GE(look.client.bottom, MulDiv(112, dpi, 96));
    EXPECT_NEAR(look.frame.left + look.frame.right, look.owner.left + look.owner.right, 1);
    EXPECT_NEAR(look.frame.top + look.frame.bottom, look.owner.top + look.owner.bottom, 1);
}

TEST_F(ZelvoraDpiTest, TheProgressWindowIsMadeAtItsOwnersDpiAndFollowsIt) {
    const TempFolder folder{L"zelvora dpi "};
    zelvora_test::WriteBytes(folder / L"big.txt", zelvora_test::Pattern(zelvora_test::kBigSize));
    zelvora_test::WriteBytes(folder / L"small.txt", zelvora_test::Pattern(100));
    Type(ControlId::txtPassword, L"abc");
    MoveTo(144);

    const HWND main = window->Handle();
    zelvora_test::ChunkHold hold({1});
    dialog_driver::Driver driver({{dialog_driver::Act::Ok}});  // the list of written files
    ProgressLook made, moved, draggedAlone;
    RECT alone{};
    bool found = false;
    std::thread looker([&] {
        if (!hold.WaitHeld(1)) return;
        HWND progress = nullptr;
        found = message_pump::WaitUntil(
            [&] {
                progress = FindWindowW(L"ZelvoraProgress", nullptr);
                return progress && IsWindowVisible(progress);
            },
            zelvora_test::ChunkHold::kWaitMs);
        if (found) {
            made = LookAt(progress);
            // The owner moves on to a monitor at 200 % while the work runs.
            RECT suggested = OuterRect(main);
            suggested.right = suggested.left + MulDiv(suggested.right - suggested.left, 192, 144);
            suggested.bottom = suggested.top + MulDiv(suggested.bottom - suggested.top, 192, 144);
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(main, WM_DPICHANGED, MAKEWPARAM(192, 192),
                                reinterpret_cast<LPARAM>(&suggested), SMTO_ABORTIFHUNG, 5000,
                                &ignored);
            moved = LookAt(progress);
            // Then the progress window alone is dragged to a monitor at 150 %: it
            // goes where it is put and keeps its owner's layout whole.
            alone = {moved.frame.left + 40, moved.frame.top + 30, moved.frame.right + 40,
                     moved.frame.bottom + 30};
            SendMessageTimeoutW(progress, WM_DPICHANGED, MAKEWPARAM(144, 144),
                                reinterpret_cast<LPARAM>(&alone), SMTO_ABORTIFHUNG, 5000, &ignored);
            draggedAlone = LookAt(progress);
        }
        hold.Release(1);
    });
    PostMessageW(main, WM_DROPFILES,
                 reinterpret_cast<WPARAM>(
                     zelvora_test::MakeDrop({folder / L"big.txt", folder / L"small.txt"})),
                 0);
    const bool ended =
        zelvora_test::RunLoopUntil(window, [&] { return driver.SeenWindows().size() >= 1; });
    looker.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(found) << "no progress window";

    const LONG fontHeight96 = start_.fontHeights[ControlId::cmdEncrypt];
    ExpectProgressLaidOutAt(made, 144, fontHeight96);
    ExpectProgressLaidOutAt(moved, 192, fontHeight96);
    EXPECT_EQ(draggedAlone.frame.left, alone.left);
    EXPECT_EQ(draggedAlone.frame.top, alone.top);
    EXPECT_GE(draggedAlone.client.right, MulDiv(360, 192, 96));
    EXPECT_GE(draggedAlone.client.bottom, MulDiv(112, 192, 96));
    EXPECT_EQ(Show(draggedAlone.places[L"ThunderRT6CommandButton"]),
              Show(At(264, 72, 84, 28, 192)));
    EXPECT_TRUE(driver.Problems().empty());
}

}  // namespace
