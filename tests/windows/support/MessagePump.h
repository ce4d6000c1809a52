#pragma once
// The message loop of the window tests: what is queued for this thread is
// handled (paints, timers, posted messages, input) the way a plain GetMessage
// loop would, either once or until a condition holds.

#include <windows.h>

#include <functional>

namespace message_pump {

// Handles everything queued for this thread now, and returns.
inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps, waking for each new message or every few milliseconds, until done()
// holds (true) or timeoutMs have passed (false). done() is asked after each round.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        Pump();
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 15, QS_ALLINPUT);
    }
}

}  // namespace message_pump
