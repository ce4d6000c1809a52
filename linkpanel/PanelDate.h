#pragma once
// When the link panel is shown: from 20 April 2012 on, by the local calendar date.
// Dates are day serials as the old runtime counted them, days since 30 December
// 1899 (day 0), so 20 April 2012 is 41019. The rule is decided once, at start; a
// date that changes while the program runs changes nothing until the next start.

#include <cstdint>

namespace vbgg {

inline constexpr int32_t PanelShowDate = 41019;  // 20 April 2012

// The serial of a proleptic Gregorian date; days before 30 December 1899 are
// negative. month 1..12, day 1..31.
int32_t DateSerial(int year, int month, int day);

bool PanelShownOn(int32_t dateSerial);
bool PanelShownOn(int year, int month, int day);

// Today's date by the local clock and time zone, read when called.
int32_t TodayLocalSerial();

}  // namespace vbgg
