#pragma once
// What a file command does to the window, declared once for the native tests
// (recording double) and the end-to-end tests (the system's dialogs): the two
// dialogs each command opens, with their titles and type lists, and the status
// captions around the work.

#include <string>
#include <vector>

#include "native/app/RecordingWindow.h"

namespace file_command_events {

using Events = std::vector<WindowEvent>;

inline const std::u16string kEncryptTitle = u"File to Encrypt";
inline const std::u16string kEncryptSaveTitle = u"Save Encrypted Data As ...";
inline const std::u16string kDecryptTitle = u"File to Decrypt";
inline const std::u16string kDecryptSaveTitle = u"Save Decrypted Data As ...";
inline const std::u16string kAll = u"*.*|*.*";
inline const std::u16string kDvp = u"*.dvp|*.dvp|*.*|*.*";

inline const Events kEncrypting = {CaptionEvent(u"Zelvora - Encrypting File"),
                                   CaptionEvent(u"Zelvora")};
inline const Events kDecrypting = {CaptionEvent(u"Zelvora - Decrypting File"),
                                   CaptionEvent(u"Zelvora")};

// The open dialog, then the save dialog proposing the input's name plus .dvp.
inline Events EncryptDialogs(const std::u16string& input) {
    return {OpenDialogEvent(kEncryptTitle, kAll),
            SaveDialogEvent(kEncryptSaveTitle, kDvp, input + u".dvp")};
}
// The open dialog, then the save dialog proposing the given name.
inline Events DecryptDialogs(const std::u16string& proposed) {
    return {OpenDialogEvent(kDecryptTitle, kDvp),
            SaveDialogEvent(kDecryptSaveTitle, kAll, proposed)};
}
// Why a result can never take a name: no answer could let it replace a folder,
// a device, pipe or socket.
inline const std::u16string kFolderNameText = u"这个名字是一个文件夹，不是文件";
inline const std::u16string kSpecialNameText =
    u"这个名字是一个设备、管道或套接字，不是普通文件，不会被替换";

// One file's chosen output that can never be written, told after the save
// dialog instead of any question or work.
inline WindowEvent NeverWrittenEvent(const std::u16string& output, const std::u16string& why) {
    return MessageEvent(u"无法写入“" + output + u"”：\r\n" + why + u"。\r\n请另选一个文件名。",
                        MessageIcon::Exclamation);
}

inline Events Then(Events events, const Events& more) {
    events.insert(events.end(), more.begin(), more.end());
    return events;
}

}  // namespace file_command_events
