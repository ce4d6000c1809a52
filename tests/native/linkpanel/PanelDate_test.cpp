// The date rule: the runtime's day serials, and the day the panel starts showing.

#include <gtest/gtest.h>

#include "linkpanel/PanelDate.h"

namespace {

using namespace vbgg;

struct SerialCase {
    int year, month, day;
    int32_t serial;
};

void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << c.year << "-" << c.month << "-" << c.day;
}

class DateSerialTest : public testing::TestWithParam<SerialCase> {};

TEST_P(DateSerialTest, CountsDaysFrom30December1899) {
    const SerialCase& c = GetParam();
    EXPECT_EQ(DateSerial(c.year, c.month, c.day), c.serial)
        << c.year << "-" << c.month << "-" << c.day;
}

// Known serials of the old runtime (and of spreadsheets from March 1900 on).
INSTANTIATE_TEST_SUITE_P(
    Known, DateSerialTest,
    testing::Values(SerialCase{1899, 12, 29, -1}, SerialCase{1899, 12, 30, 0},
                    SerialCase{1899, 12, 31, 1}, SerialCase{1900, 1, 1, 2},
                    SerialCase{1900, 3, 1, 61},  // 1900 was no leap year
                    SerialCase{2000, 1, 1, 36526}, SerialCase{2012, 2, 29, 40968},
                    SerialCase{2012, 4, 19, 41018}, SerialCase{2012, 4, 20, 41019},
                    SerialCase{2038, 1, 20, 50425}));  // past the 32-bit time_t end

TEST(PanelDate, ShowDateIs20April2012) {
    EXPECT_EQ(PanelShowDate, 41019);
    EXPECT_EQ(DateSerial(2012, 4, 20), PanelShowDate);
}

struct ShownCase {
    int year, month, day;
    bool shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.year << "-" << c.month << "-" << c.day;
}

class PanelShownTest : public testing::TestWithParam<ShownCase> {};

TEST_P(PanelShownTest, FromTheShowDateOn) {
    const ShownCase& c = GetParam();
    EXPECT_EQ(PanelShownOn(c.year, c.month, c.day), c.shown)
        << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(PanelShownOn(DateSerial(c.year, c.month, c.day)), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Dates, PanelShownTest,
                         testing::Values(ShownCase{1899, 12, 30, false},
                                         ShownCase{2011, 12, 31, false},
                                         ShownCase{2012, 3, 20, false},
                                         ShownCase{2012, 4, 19, false},
                                         ShownCase{2012, 4, 20, true}, ShownCase{2012, 4, 21, true},
                                         ShownCase{2012, 5, 1, true}, ShownCase{2013, 1, 1, true},
                                         ShownCase{2099, 12, 31, true}));

TEST(PanelDate, SerialBoundaryItself) {
    EXPECT_FALSE(PanelShownOn(41018));
    EXPECT_TRUE(PanelShownOn(41019));
}

TEST(PanelDate, TodayIsReadAsALocalCalendarDate) {
    // Not a check of the clock: a serial far from any plausible today means the
    // year, month or day were taken the wrong way (tm_year is counted from 1900,
    // tm_mon from 0).
    const int32_t today = TodayLocalSerial();
    EXPECT_GT(today, DateSerial(2020, 1, 1));
    EXPECT_LT(today, DateSerial(2200, 1, 1));
}

}  // namespace
