/*
 * Draws a progress line that overwrites itself: Show starts with a carriage return and no newline,
 * and End supplies the newline once something was shown. The rate is the average since
 * construction, not the current speed.
 */
#include "cli/ProgressLine.h"

#include "cli/CliOutput.h"

#include <algorithm>
#include <sstream>

void ProgressLine::Show(uint64_t done, uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    // A total of 0 means the size is unknown: no state then counts as the last, and megabytes
    // replace the percentage.
    const bool last = total != 0 && done >= total;
    if (shown_ && !last && now - lastShown_ < std::chrono::milliseconds(100)) return;
    lastShown_ = now;
    shown_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / 1e6 / seconds : 0;
    std::ostringstream line;
    line << '\r' << kCliName << what_ << name_ << "  ";
    if (total != 0) {
        line << std::min<uint64_t>(100, done * 100 / total) << "%  ";
    } else {
        line << done / 1'000'000 << " MB  ";
    }
    line.setf(std::ios::fixed);
    line.precision(1);
    line << rate << " MB/s";
    if (total != 0 && rate > 0) {
        // With 500 of 2000 MB done at 100 MB/s, 15 seconds remain, shown as "0:15 left"; the 0.5
        // rounds to the nearest second.
        const auto left = static_cast<uint64_t>(
            static_cast<double>(total - std::min(done, total)) / 1e6 / rate + 0.5);
        line << "  " << left / 60 << ':' << (left % 60 < 10 ? "0" : "") << left % 60 << " left";
    }
    // Clears what a longer line before left behind.
    line << "   ";
    err_ << line.str() << std::flush;
}

void ProgressLine::End() {
    if (shown_) err_ << '\n' << std::flush;
    shown_ = false;
}
