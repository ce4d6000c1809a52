#pragma once
// Whether the system's high-contrast setting is on. A person who turns it on
// cannot read the skin's own colours; every window then paints in the system's
// colours instead (GetSysColor), and goes back to the skin when it is turned off.

// SPI_GETHIGHCONTRAST's HCF_HIGHCONTRASTON, unless a test has set an answer.
bool HighContrastOn();

// Tests turn the setting on and off in-process with this; Reset goes back to
// asking the system.
void SetHighContrastForTest(bool on);
void ResetHighContrastForTest();
