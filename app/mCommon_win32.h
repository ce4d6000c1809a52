#pragma once
// The Windows side of mCommon: the system's file dialogs, clock and message box
// behind FileDialog. Wide calls throughout, so a file name the ANSI code page
// cannot spell still works.

#include <string>

#include "app/mCommon.h"

namespace mCommon {

// The MessageBoxW icon style of a message's icon.
unsigned int MessageBoxIconStyle(MessageIcon icon);

// GetOpenFileNameW/GetSaveFileNameW on an OPENFILENAMEW without owner,
// GetTickCount, MessageBoxW without owner.
class SystemFileDialogHost : public FileDialogHost {
public:
    int32_t ShowDialog(DialogRecord& record) override;
    uint32_t TickCount() override;
    void ShowMessage(const std::u16string& text, const std::u16string& title,
                     MessageIcon icon) override;
};

// FileDialog on the system's dialogs.
std::u16string FileDialog(bool save, const std::u16string& title, const std::u16string& filter,
                          const std::u16string& initialName, const std::u16string& defaultExtension,
                          const std::u16string& initialDirectory);

}  // namespace mCommon
