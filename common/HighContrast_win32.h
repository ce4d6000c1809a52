#pragma once
// Whether the system's high-contrast setting is on. A person who turns it on
// cannot read the skin's own colours; every window then paints in the system's
// colours instead (GetSysColor), and goes back to the skin when it is turned off.

// SPI_GETHIGHCONTRAST's HCF_HIGHCONTRASTON, unless a test has set an answer.
// Every skinned paint asks (a fading button many times a second), so the
// system's answer is kept after the first question until
// ForgetHighContrastAnswer.
bool HighContrastOn();

// The system tells its top-level windows when the setting or the colours
// change (WM_SETTINGCHANGE for SPI_SETHIGHCONTRAST, WM_SYSCOLORCHANGE); a
// window told so calls this before anything repaints, and the next question
// goes to the system again.
void ForgetHighContrastAnswer();

// Tests turn the setting on and off in-process with this; Reset goes back to
// asking the system.
void SetHighContrastForTest(bool on);
void ResetHighContrastForTest();
