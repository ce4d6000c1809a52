// The skin must not leak GDI objects: a program that repaints for hours would
// run out of them. Building and releasing the sheets and running every primitive
// a thousand times must leave nothing behind.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "skin/SkinDraw.h"
#include "skin/SkinSprites.h"
#include "windows/support/GdiTally.h"

namespace {

// The tally is only worth its zero if it sees what the skin makes.
TEST(SkinGdiTally, SeesASurfaceUntilItIsReleased) {
    GdiTally tally;
    HDC s = mSkinner::CreateMemSurface(3, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tally.Live(), 2u) << "the context and its bitmap: " << tally.Describe();
    mSkinner::ReleaseMemSurface(s);
    EXPECT_EQ(tally.Live(), 0u) << tally.Describe();
    EXPECT_EQ(tally.Created(), 3) << "the display context too";
}

// One round of everything the skin draws with, sheets included.
void RunEveryPrimitive(HWND window, HPALETTE palette) {
    mSkinner::BuildSkinSprites();
    {
        mSkinner::MemSurface canvas(80, 30);
        HDC dc = canvas.dc();
        mSkinner::DrawNineSlice(dc, 0, 0, 75, 23, mSkinner::ButtonSheet(), 0, 0, 7, 21, 3, 3, 3, 3);
        mSkinner::DrawNineSlice(dc, 0, 0, 13, 13, mSkinner::OptionSheet(), 0, 13, 13, 13, 5, 5, 5,
                                5, mSkinner::SpriteKeyColor);
        mSkinner::DrawNineSlice(dc, 0, 0, 40, 20, mSkinner::HeaderSheet(), 1, 0, 1, 20, 0, 0, 0, 0);
        mSkinner::StretchCopy(dc, 0, 0, 2, 15, mSkinner::HeaderSheet(), 0, 0, 3, 20);  // reduction
        mSkinner::BlitKeyed(dc, 2, 2, 9, 8, mSkinner::GlyphSheet(), 0, 0, mSkinner::SpriteKeyColor);
        mSkinner::BlitKeyed(dc, 2, 2, 7, 4, mSkinner::ComboSheet(), 8, 0,
                            0x80000000u | COLOR_WINDOW, palette);
        mSkinner::FillRectColor(dc, 0, 0, 80, 30, mSkinner::kSkinWhite);
        mSkinner::FrameRectColor(dc, 0, 0, 80, 30, mSkinner::SkinBorderColor);
        mSkinner::DrawFocusBox(dc, 2, 2, 76, 26);
        mSkinner::DrawTextInRect(dc, "Zelvora", 2, 2, 76, 26, mSkinner::kSkinTextFlags);
    }
    mSkinner::GetWindowBounds(window);
    mSkinner::GetBorderMetrics(window);
    EXPECT_EQ(mSkinner::GetWindowClassName(window), "ZelvoraSkinLeakHost");
    EXPECT_EQ(mSkinner::GetWindowCaption(window), "Zelvora");
    mSkinner::ReleaseSkinSprites();
}

TEST(SkinGdi, AThousandRunsLeaveNothingBehind) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZelvoraSkinLeakHost";
    RegisterClassA(&wc);
    HWND window =
        CreateWindowExA(WS_EX_CLIENTEDGE, wc.lpszClassName, "Zelvora", WS_POPUP | WS_VSCROLL, 0, 0,
                        120, 40, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    HPALETTE palette = CreateHalftonePalette(nullptr);

    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    {
        GdiTally tally;
        for (int run = 0; run < 1000; ++run) {
            RunEveryPrimitive(window, palette);
            if (tally.Live() != 0) break;  // one report, not a thousand
        }
        EXPECT_EQ(tally.Live(), 0u) << "left alive: " << tally.Describe();
        EXPECT_GT(tally.Created(), 1000 * 20) << "the tally did not see the skin at work";
    }
    // Where the system counts GDI objects itself, its count agrees.
    if (before != 0) {
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
    }

    DeleteObject(palette);
    DestroyWindow(window);
}

}  // namespace
