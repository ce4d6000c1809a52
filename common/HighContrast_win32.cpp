#include "common/HighContrast_win32.h"

#include <windows.h>

#include <atomic>

namespace {

// -1: not known; 0 or 1: the answer. Painting happens on the window's thread,
// but a question may come from any thread, so both are atomic.
std::atomic<int> testAnswer{-1};
std::atomic<int> systemAnswer{-1};

bool AskSystem() {
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)) return false;
    return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

bool HighContrastOn() {
    const int answer = testAnswer.load();
    if (answer >= 0) return answer != 0;
    const int kept = systemAnswer.load();
    if (kept >= 0) return kept != 0;
    const bool on = AskSystem();
    systemAnswer = on ? 1 : 0;
    return on;
}

void ForgetHighContrastAnswer() { systemAnswer = -1; }

void SetHighContrastForTest(bool on) { testAnswer = on ? 1 : 0; }

void ResetHighContrastForTest() {
    testAnswer = -1;
    systemAnswer = -1;
}
