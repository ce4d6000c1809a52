#pragma once
// The native tests' recording window with the system's own file dialogs (through
// mCommon) in place of scripted answers: the commands meet real dialogs, and the
// test still sees every event in order.

#include <string>

#include "app/mCommon_win32.h"
#include "native/app/RecordingWindow.h"

class DialogWindow : public RecordingWindow {
public:
    std::u16string FileDialog(bool save, const std::u16string& title, const std::u16string& filter,
                              const std::u16string& initialName) override {
        RecordingWindow::FileDialog(save, title, filter, initialName);
        return mCommon::FileDialog(save, title, filter, initialName, u"", u"");
    }
};
