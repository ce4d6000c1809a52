#include "app/mCommon.h"

#include <algorithm>

namespace mCommon {

const char16_t kFileDialogTitle[] = u"Zelvora - FileDialog Function";
const char16_t kFileNameOverflowText[] = u"Filename Length Overflow";

namespace {

// The dialog wants its filter as a list of NUL-terminated strings closed by an
// empty one; "|" is how the program writes it.
std::u16string DialogFilter(const std::u16string& filter) {
    std::u16string list = filter;
    std::replace(list.begin(), list.end(), u'|', u'\0');
    list.append(2, u'\0');
    return list;
}

}  // namespace

std::u16string FileDialog(FileDialogHost& host, bool save, const std::u16string& title,
                          const std::u16string& filter, const std::u16string& initialName,
                          const std::u16string& defaultExtension,
                          const std::u16string& initialDirectory) {
    // A longer name cannot go into the buffer, and a cut one would propose a
    // file the user never meant; say so rather than show the dialog.
    if (initialName.size() > kFileNameBuffer) {
        host.ShowMessage(kFileNameOverflowText, kFileDialogTitle, MessageIcon::Exclamation);
        return {};
    }

    DialogRecord record;
    record.save = save;
    record.title = title;
    record.filter = DialogFilter(filter);
    // A name of exactly kFileNameBuffer characters fills the buffer without a
    // NUL; the string's own terminator just past the end still closes it, and
    // the dialog is told the buffer is kFileNameBuffer long, so it never writes
    // there.
    record.fileName = initialName;
    record.fileName.resize(kFileNameBuffer, u'\0');
    record.fileTitle = std::u16string(kFileTitleBuffer - 1, u' ');
    record.fileTitle.push_back(u'\0');
    record.defaultExtension = defaultExtension;
    record.initialDirectory = initialDirectory;
    record.flags = kDialogFlags;

    // A dialog that closes at once was never seen: a key or click still queued
    // from the button that started the command can end it before it is drawn.
    // Ask once more, with an empty name; what that second dialog gives stands,
    // however quickly it returns.
    const uint32_t before = host.TickCount();
    int32_t result = host.ShowDialog(record);
    const uint32_t after = host.TickCount();
    // Unsigned subtraction: right across the tick count's wrap-around too.
    if (after - before < kQuickReturnMs) {
        record.fileName.assign(kFileNameBuffer, u'\0');
        record.nameTooLong = false;
        result = host.ShowDialog(record);
    }

    if (result != 1) {
        // Silence would look like a cancel, and the user would wonder where
        // their file went.
        if (record.nameTooLong)
            host.ShowMessage(kFileNameOverflowText, kFileDialogTitle, MessageIcon::Exclamation);
        return {};
    }
    return record.fileName.substr(0, record.fileName.find(u'\0'));
}

}  // namespace mCommon
