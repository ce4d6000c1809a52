#pragma once
// The Windows side of mCommon: the system's file dialogs, clock and message box
// behind FileDialog, and the two file-system helpers. Wide calls throughout, so a
// file name the ANSI code page cannot spell still works.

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

// True when path names an existing file, whatever its read-only, hidden, system
// and archive attributes; a folder does not count, nor does an empty path.
bool FileExists(const std::u16string& path);

// Deletes the file of that name, also when it is read-only, hidden or system.
// Nothing happens when FileExists(path) is false. Returns false only when a file
// was there and could not be deleted.
bool KillFile(const std::u16string& path);

}  // namespace mCommon
