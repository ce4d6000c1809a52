// The main window's layout as the rules it must keep, rather than its numbers
// again: what is shown fits the client area, what is hidden lies below it, the
// buttons sit inside their frames, and twips become the pixels the window uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/ZelvoraLayout.h"

namespace {

// Compares raw positions, so both controls must be measured from the same origin. It does not suit
// a control whose position counts from the outer one's corner. Shared edges still count as inside.
bool Inside(const ControlSpec& inner, const ControlSpec& outer) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

TEST(ZelvoraLayout, ShownControlsFitTheClientArea) {
    for (const ControlSpec& c : kZelvoraControls) {
        // Zero in container marks a control placed straight on the window. Others count their
        // position from their container, so comparing them with the client area would mean
        // nothing.
        if (!c.shown || c.container != ControlId{0}) continue;
        // A failed EXPECT does not end the loop, so one run can report several controls; the trace
        // tells which one each failure belongs to.
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.left, 0);
        EXPECT_GE(c.top, 0);
        EXPECT_LE(c.left + c.width, kClientWidthTwips);
        EXPECT_LE(c.top + c.height, kClientHeightTwips);
    }
    // The data box fits inside its frame.
    EXPECT_LE(FindControl(ControlId::Text1).left + FindControl(ControlId::Text1).width,
              FindControl(ControlId::Frame1).width);
    // Text1's position counts from Frame1's corner, so its far edges are held against the frame's
    // width and height alone, without the frame's left and top.
    EXPECT_LE(FindControl(ControlId::Text1).top + FindControl(ControlId::Text1).height,
              FindControl(ControlId::Frame1).height);
}

TEST(ZelvoraLayout, HiddenControlsLieBelowTheClientArea) {
    // Only the link panel is hidden inside the window: the date rule shows it.
    for (const ControlSpec& c : kZelvoraControls) {
        if (c.shown || c.id == ControlId::vbgg1) continue;
        SCOPED_TRACE(c.name);
        // A top equal to the client height passes: the last visible row lies just above it.
        EXPECT_GE(c.top, kClientHeightTwips);
    }
    // The panel skipped in the loop must meet the opposite rule: hidden at first, but with its
    // bottom edge within the client area.
    const ControlSpec& panel = FindControl(ControlId::vbgg1);
    EXPECT_FALSE(panel.shown);
    EXPECT_LE(panel.top + panel.height, kClientHeightTwips);
}

TEST(ZelvoraLayout, ButtonsSitInsideTheirFrames) {
    const ControlSpec& textFrame = FindControl(ControlId::Frame2);
    const ControlSpec& fileFrame = FindControl(ControlId::Frame3);
    EXPECT_TRUE(Inside(FindControl(ControlId::cmdEncrypt), textFrame));
    EXPECT_TRUE(Inside(FindControl(ControlId::cmdDecrypt), textFrame));
    EXPECT_TRUE(Inside(FindControl(ControlId::cmdFileEncrypt), fileFrame));
    EXPECT_TRUE(Inside(FindControl(ControlId::cmdFileDecrypt), fileFrame));
}

TEST(ZelvoraLayout, TabOrderIsTheShownFocusableControlsInCreationOrder) {
    // The whole list is compared, so a shown control that takes the focus cannot be added, dropped
    // or moved without changing this list too.
    const std::vector<ControlId> expected = {
        ControlId::Text1,          ControlId::cmdEncrypt, ControlId::cmdDecrypt,
        ControlId::txtPassword,    ControlId::chkFormat2, ControlId::cmdFileEncrypt,
        ControlId::cmdFileDecrypt,
    };
    EXPECT_EQ(TabOrder(), expected);
}

bool Overlap(const ControlSpec& a, const ControlSpec& b) {
    // Strict comparisons let neighbours touch: a control ending at 100 and one starting at 100 do
    // not overlap.
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}

TEST(ZelvoraLayout, FormatCheckBoxSitsRightOfTheKeyBoxOverlappingNothing) {
    const ControlSpec& box = FindControl(ControlId::chkFormat2);
    const ControlSpec& key = FindControl(ControlId::txtPassword);
    EXPECT_EQ(box.kind, ControlKind::CheckBox);
    EXPECT_TRUE(box.shown);
    EXPECT_GE(box.left, key.left + key.width);
    // On the key box's line: its middle within the key box's height.
    const int32_t middle = box.top + box.height / 2;
    EXPECT_GT(middle, key.top);
    EXPECT_LT(middle, key.top + key.height);
    for (const ControlSpec& c : kZelvoraControls) {
        // The box would overlap itself, hidden controls cover nothing, and contained ones are
        // measured from another origin.
        if (c.id == box.id || !c.shown || c.container != ControlId{0}) continue;
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Overlap(box, c));
    }
}

TEST(ZelvoraLayout, CreationOrderHoldsEveryControlOnceWithFramesBehindTheirButtons) {
    std::set<ControlId> seen(kCreationOrder.begin(), kCreationOrder.end());
    EXPECT_EQ(seen.size(), kZelvoraControls.size());
    // Equal sizes alone would let one id stand in for another, so each control is looked up as
    // well.
    for (const ControlSpec& c : kZelvoraControls) EXPECT_TRUE(seen.count(c.id)) << c.name;
    // Made last, the button frames lie under the buttons in the z-order.
    const auto at = [](ControlId id) {
        // An id that is not found gives the list's length, which is past every real place.
        return std::find(kCreationOrder.begin(), kCreationOrder.end(), id) - kCreationOrder.begin();
    };
    // Each frame is held against all four buttons, not just its own two, so both frames must come
    // after the last button.
    for (ControlId frame : {ControlId::Frame2, ControlId::Frame3})
        for (ControlId button : {ControlId::cmdEncrypt, ControlId::cmdDecrypt,
                                 ControlId::cmdFileEncrypt, ControlId::cmdFileDecrypt})
            EXPECT_GT(at(frame), at(button));
}

// A twip is 1/1440 inch, so pixels are twips * dpi / 1440: 1095 at 96 DPI is 73.
struct TwipsCase {
    int32_t twips;
    int32_t dpi;
    int32_t pixels;
};

TEST(ZelvoraLayout, TwipsToPixels) {
    // The last row pins the rounding: 1095 at 144 DPI is 109.5 and must give 110, so the fraction
    // is not simply cut off.
    const TwipsCase cases[] = {
        {kClientWidthTwips, 96, 533},
        {kClientHeightTwips, 96, 384},
        {15, 96, 1},
        {0, 96, 0},
        {-120, 96, -8},
        {1095, 96, 73},
        // Larger fonts scale every control with the system DPI.
        {kClientWidthTwips, 120, 666},
        {kClientWidthTwips, 144, 800},
        {1095, 144, 110},
    };
    for (const TwipsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.twips) + " twips at " + std::to_string(c.dpi));
        EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels);
    }
}

TEST(ZelvoraLayout, SavedFontRoundsHalvesToEven) {
    // Rounding halves up would turn 10.5 into 11 and 8.5 into 9; to even they become 10 and 8,
    // while 11.5 still gives 12. These halves are exact in a double, so they are true ties.
    const struct {
        double points;
        int32_t saved;
    } cases[] = {{10.5, 10}, {11.5, 12}, {9, 9}, {9.4, 9}, {9.6, 10}, {8.5, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        const SavedFontRecord saved = SaveFont(u"宋体", true, c.points);
        EXPECT_EQ(saved.Size, c.saved);
        EXPECT_EQ(saved.Name, u"宋体");
        EXPECT_TRUE(saved.Bold);
    }
}

}  // namespace
