#pragma once
// The message loop of the window tests: what is queued for this thread is
// handled (paints, timers, posted messages, input) the way a plain GetMessage
// loop would, either once or until a condition holds. And the wait of a thread
// that has no window to pump for.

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

// For a thread that owns no window (a test's second thread, which watches the
// window's thread from outside): asks done() every few milliseconds until it
// holds (true) or timeoutMs have passed (false). It handles no messages: the
// thread has none of its own, and a PeekMessage would give it a message queue
// that it otherwise never has.
inline bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(10);
    }
}

}  // namespace message_pump
