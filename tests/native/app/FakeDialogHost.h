#pragma once
// A FileDialogHost for tests: each dialog call is recorded as the dialog received
// it (kind, title, filter with its NULs, name buffer, flags), each plays a scripted
// user (what they leave in the name buffer, what the call returns, how long the
// dialog stayed open on a fake clock), and message boxes are recorded with their
// titles. With no script left, a dialog is cancelled after a second.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/mCommon.h"

struct ScriptedDialog {
    int32_t result = 0;
    std::u16string chosen;   // written over the start of the buffer, then one NUL
    uint32_t openMs = 1000;  // how far the clock moves while the dialog is open
    bool tooLong =
        false;  // the name chosen did not fit the buffer (the system's FNERR_BUFFERTOOSMALL)
};

struct BoxCall {
    std::u16string text;
    std::u16string title;
    MessageIcon icon;

    bool operator==(const BoxCall&) const = default;
};

class FakeDialogHost : public mCommon::FileDialogHost {
public:
    uint32_t clock = 5000;
    std::deque<ScriptedDialog> script;

    std::vector<mCommon::DialogRecord> calls;  // as handed over, before the user acts
    std::vector<BoxCall> boxes;

    int32_t ShowDialog(mCommon::DialogRecord& record) override {
        calls.push_back(record);
        ScriptedDialog user;
        if (!script.empty()) {
            user = script.front();
            script.pop_front();
        }
        clock += user.openMs;
        if (!user.chosen.empty()) {
            // As the system does: the name and its NUL, the rest of the buffer as it was.
            record.fileName.replace(0, user.chosen.size() + 1, user.chosen + u'\0');
        }
        record.nameTooLong = user.tooLong;
        return user.result;
    }
    uint32_t TickCount() override { return clock; }
    void ShowMessage(const std::u16string& text, const std::u16string& title,
                     MessageIcon icon) override {
        boxes.push_back({text, title, icon});
    }
};
