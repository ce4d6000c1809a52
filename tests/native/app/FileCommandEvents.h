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
inline Events Then(Events events, const Events& more) {
    events.insert(events.end(), more.begin(), more.end());
    return events;
}

}  // namespace file_command_events
