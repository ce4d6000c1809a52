#include "linkpanel/PanelDate.h"

#include <chrono>
#include <ctime>

namespace vbgg {

namespace {
// 30 December 1899, the runtime's day 0, counted from 1 January 1970.
constexpr std::chrono::sys_days kSerialZero = std::chrono::year{1899} / std::chrono::December / 30;
}  // namespace

int32_t DateSerial(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days date = std::chrono::year{year} /
                          std::chrono::month(static_cast<unsigned>(month)) /
                          std::chrono::day(static_cast<unsigned>(day));
    return static_cast<int32_t>((date - kSerialZero).count());
}

bool PanelShownOn(int32_t dateSerial) { return dateSerial >= PanelShowDate; }

bool PanelShownOn(int year, int month, int day) {
    return PanelShownOn(DateSerial(year, month, day));
}

int32_t TodayLocalSerial() {
    // The GUI runs on one thread, so localtime's shared buffer is safe to use here,
    // and it is the one local-time call both the C runtime of mingw and glibc have.
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (!local) return PanelShowDate;  // a clock past what tm can hold is certainly later
    return DateSerial(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
}

}  // namespace vbgg
