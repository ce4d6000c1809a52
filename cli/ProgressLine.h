#pragma once
// The file commands' progress on a terminal: one line on standard error,
// written over after every chunk, saying how far, how fast and how long still.

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

class ProgressLine {
public:
    // what is "encrypting " or "decrypting ", name the input as the user gave it.
    ProgressLine(std::ostream& err, const char* what, const std::string& name)
        : err_(err), what_(what), name_(name) {}

    // At most ten times a second, so a fast disk does not spend its time on the
    // terminal; the last state always shows.
    void Show(uint64_t done, uint64_t total);

    // The line is finished: what follows starts on a line of its own.
    void End();

private:
    std::ostream& err_;
    const char* what_;
    std::string name_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastShown_;
    bool shown_ = false;
};
