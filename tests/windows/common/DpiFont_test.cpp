// The font a window owns and makes again at each DPI. A control keeps the handle
// WM_SETFONT gave it, so the old font must outlive the hand-over: deleted first,
// the control would draw with a handle the system may already have given to
// another object.

#include <windows.h>

#include <gtest/gtest.h>

#include "common/DpiLayout_win32.h"

namespace {

// GetObjectType returns 0 for a handle that no longer names a GDI object, so a deleted font
// answers false here, as does null.
bool IsFont(HFONT font) { return font && GetObjectType(font) == OBJ_FONT; }

// A negative height asks for the character height without internal leading: -12 gives 12 pixels.
// The zeroed fields leave the rest to the font mapper.
LOGFONTW LookOfHeight(LONG height) {
    LOGFONTW look{};
    look.lfHeight = height;
    lstrcpynW(look.lfFaceName, L"Tahoma", LF_FACESIZE);
    return look;
}

HFONT FontOf(HWND control) {
    return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

class DpiFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // WS_POPUP lets the control exist without a parent, and without WS_VISIBLE it stays off
        // the screen.
        control_ = CreateWindowExW(0, L"STATIC", L"字", WS_POPUP, 0, 0, 40, 20, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(control_, nullptr);
    }
    // Runs after the test body, so a DpiFont local there has already deleted its font while the
    // control still holds the handle.
    void TearDown() override { DestroyWindow(control_); }

    void Show(HGDIOBJ font) {
        SendMessageW(control_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }

    HWND control_ = nullptr;
};

TEST_F(DpiFontTest, TheOldFontIsDeletedOnlyAfterTheControlHoldsTheNewOne) {
    DpiFont font;
    ASSERT_TRUE(font.Remake(LookOfHeight(-12), [&](HFONT made) { Show(made); }));
    const HFONT old = font.Get();
    ASSERT_TRUE(IsFont(old));

    // Without this flag, a Remake that skipped the callback would skip the checks inside it
    // unnoticed.
    bool handedOver = false;
    ASSERT_TRUE(font.Remake(LookOfHeight(-18), [&](HFONT made) {
        EXPECT_EQ(font.Get(), made) << "held already while it is handed over";
        EXPECT_TRUE(IsFont(old)) << "the font the control still shows was deleted";
        Show(made);
        handedOver = true;
    }));
    EXPECT_TRUE(handedOver);
    EXPECT_FALSE(IsFont(old)) << "the replaced font was left alive";
    EXPECT_EQ(FontOf(control_), font.Get());
    // Read back through the control's own handle: -18 rather than -12 shows that it holds the
    // second font, still alive.
    LOGFONTW shown{};
    ASSERT_TRUE(GetObjectW(FontOf(control_), sizeof shown, &shown));
    EXPECT_EQ(shown.lfHeight, -18);
}

TEST_F(DpiFontTest, ReleasedItGoesAfterTheControlIsGivenAnother) {
    DpiFont font;
    ASSERT_TRUE(font.Remake(LookOfHeight(-12), [&](HFONT made) { Show(made); }));
    const HFONT old = font.Get();
    const HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
    // The callback has to move the control to another font, since the old one is gone once Release
    // returns.
    font.Release([&] {
        EXPECT_TRUE(IsFont(old)) << "the font the control still shows was deleted";
        Show(stock);
    });
    EXPECT_FALSE(IsFont(old));
    EXPECT_EQ(font.Get(), nullptr);
    EXPECT_EQ(FontOf(control_), stock);
    EXPECT_TRUE(IsFont(static_cast<HFONT>(stock))) << "a stock font is nobody's to delete";
}

TEST_F(DpiFontTest, ItsOwnerGoingTakesTheFontWithIt) {
    HFONT made = nullptr;
    {
        // The inner scope ends the owner's life before the last check; the callback only notes the
        // handle, so no control is involved.
        DpiFont font;
        ASSERT_TRUE(font.Remake(LookOfHeight(-12), [&](HFONT handle) { made = handle; }));
        ASSERT_TRUE(IsFont(made));
    }
    EXPECT_FALSE(IsFont(made));
}

}  // namespace
