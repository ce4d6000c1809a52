#pragma once
// mCommon: the program's small file utilities. The rules of FileDialog (the name
// limit, the filter form, the name buffer, the flags, the second call after a
// dialog that came back at once) are portable code on top of a small host that
// shows the dialog, reads the clock and shows a message box. The Win32 host
// (mCommon_win32.cpp) hands the record to GetOpenFileNameW/GetSaveFileNameW;
// tests hand it to a fake that records every call.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/MainWindowPort.h"

namespace mCommon {

// The dialog's name buffer, terminating NUL included: the longest path the
// system allows (32,767 characters with the NUL, in the extended form), and the
// longest name the program may propose. Names past the classic 260 characters
// occur on Windows; a dialog whose buffer cut them off would lose the file the
// user chose.
constexpr size_t kFileNameBuffer = 32767;

// OFN_OVERWRITEPROMPT (0x2) | OFN_HIDEREADONLY (0x4) | OFN_CREATEPROMPT (0x2000),
// the same for both kinds of dialog: replacing a file or naming a new one is
// always confirmed by the user, and there is no read-only box to tick.
constexpr uint32_t kDialogFlags = 0x2006;

// The file-title buffer, NUL included: a file name alone, which no file system
// lets grow past 255 characters.
constexpr size_t kFileTitleBuffer = 260;

// A dialog that comes back sooner than this was never seen by the user.
constexpr uint32_t kQuickReturnMs = 20;

// Everything one dialog call is given. The host points the system's record at
// these buffers, so the dialog writes the chosen name straight into fileName.
struct DialogRecord {
    bool save = false;  // save dialog, else open dialog
    std::u16string title;
    std::u16string filter;     // display text and pattern, NUL-separated, two NULs at the end
    std::u16string fileName;   // kFileNameBuffer units: the proposed name, then NULs
    std::u16string fileTitle;  // kFileTitleBuffer units; the dialog fills it, nobody reads it
    std::u16string defaultExtension;  // empty: none
    std::u16string initialDirectory;  // empty: none
    uint32_t flags = 0;
    // Set by the host when the dialog did not return because the name the user
    // chose would not fit fileName (FNERR_BUFFERTOOSMALL).
    bool nameTooLong = false;
};

// What FileDialog needs from the system. Dialogs and boxes have no owner window.
class FileDialogHost {
public:
    virtual ~FileDialogHost() = default;
    // Shows the modal dialog described by record and returns the system call's
    // result: 1 when the user chose a name, anything else when not.
    virtual int32_t ShowDialog(DialogRecord& record) = 0;
    // Milliseconds since the system started; wraps around after 49.7 days.
    virtual uint32_t TickCount() = 0;
    // A modal box with an OK button.
    virtual void ShowMessage(const std::u16string& text, const std::u16string& title,
                             MessageIcon icon) = 0;
};

// The title and the text of FileDialog's own message box.
extern const char16_t kFileDialogTitle[];       // u"Zelvora - FileDialog Function"
extern const char16_t kFileNameOverflowText[];  // u"Filename Length Overflow"

// Shows the open (save false) or save dialog and returns the chosen full path,
// or empty when the user cancelled, the dialog failed, or a name did not fit
// the buffer: initialName longer than kFileNameBuffer characters, or a chosen
// name the dialog could not return (both told to the user). filter is given with
// "|" between its parts. defaultExtension and initialDirectory: empty for none.
std::u16string FileDialog(FileDialogHost& host, bool save, const std::u16string& title,
                          const std::u16string& filter, const std::u16string& initialName,
                          const std::u16string& defaultExtension,
                          const std::u16string& initialDirectory);

}  // namespace mCommon
