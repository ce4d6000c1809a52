/*
 * Runs the portable FileDialog rules against Windows itself. The overload without a host creates
 * one on the stack and passes it on; the rules then call back into it for the clock, the dialog
 * and the message box. The host keeps no state between calls: what a dialog yields travels back in
 * the DialogRecord and the return value.
 */
#include "app/mCommon_win32.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <cderr.h>
#include <commdlg.h>

#include "common/WideText_win32.h"

namespace mCommon {

namespace {

// The record says "none" with an empty text; the system wants a null pointer.
const wchar_t* WideOrNull(const std::u16string& text) {
    return text.empty() ? nullptr : Wide(text);
}

}  // namespace

UINT MessageBoxIconStyle(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return 0;
    case MessageIcon::Information:
        return MB_ICONINFORMATION;
    case MessageIcon::Exclamation:
        return MB_ICONEXCLAMATION;
    case MessageIcon::Critical:
        return MB_ICONERROR;
    }
    // Reached by a value no case names: the box then has no icon.
    return 0;
}

int32_t SystemFileDialogHost::ShowDialog(DialogRecord& record) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // No owner: the main window stays enabled and keeps painting while the
    // dialog is open.
    ofn.hwndOwner = nullptr;
    ofn.hInstance = GetModuleHandleW(nullptr);
    ofn.lpstrFilter = WideOrNull(record.filter);
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = Wide(record.fileName);
    // Counted in characters, not bytes, and taken from the string itself, so fileName must already
    // have its full length: 32,767 units there give 32,767 here.
    ofn.nMaxFile = static_cast<DWORD>(record.fileName.size());
    ofn.lpstrFileTitle = Wide(record.fileTitle);
    ofn.nMaxFileTitle = static_cast<DWORD>(record.fileTitle.size());
    ofn.lpstrInitialDir = WideOrNull(record.initialDirectory);
    ofn.lpstrTitle = WideOrNull(record.title);
    ofn.lpstrDefExt = WideOrNull(record.defaultExtension);
    ofn.Flags = record.flags;
    const BOOL chosen = record.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    // The extended error is read only after a failure, before another dialog call can replace it.
    // A plain cancel leaves it 0, so nameTooLong becomes false and FileDialog stays silent.
    record.nameTooLong = !chosen && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL;
    return static_cast<int32_t>(chosen);
}

uint32_t SystemFileDialogHost::TickCount() { return GetTickCount(); }

void SystemFileDialogHost::ShowMessage(const std::u16string& text, const std::u16string& title,
                                       MessageIcon icon) {
    MessageBoxW(nullptr, Wide(text), Wide(title), MB_OK | MessageBoxIconStyle(icon));
}

std::u16string FileDialog(bool save, const std::u16string& title, const std::u16string& filter,
                          const std::u16string& initialName, const std::u16string& defaultExtension,
                          const std::u16string& initialDirectory) {
    SystemFileDialogHost host;
    return FileDialog(host, save, title, filter, initialName, defaultExtension, initialDirectory);
}

}  // namespace mCommon
