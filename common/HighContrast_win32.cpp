#include "common/HighContrast_win32.h"

#include <windows.h>

#include <atomic>

namespace {

// -1: ask the system; 0 or 1: a test's answer.
std::atomic<int> testAnswer{-1};

}  // namespace

bool HighContrastOn() {
    const int answer = testAnswer.load();
    if (answer >= 0) return answer != 0;
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0)) return false;
    return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void SetHighContrastForTest(bool on) { testAnswer = on ? 1 : 0; }

void ResetHighContrastForTest() { testAnswer = -1; }
