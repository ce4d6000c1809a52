#pragma once
// What a file command does to the window, for the native tests (recording
// double) and the end-to-end tests (the system's dialogs): the two dialogs each
// command opens, with their titles and type lists, and the status captions
// around the work, all in the window's own declared texts.

#include <string>
#include <vector>

#include "app/WindowTexts.h"
#include "native/app/RecordingWindow.h"

namespace file_command_events {

using Events = std::vector<WindowEvent>;

inline const std::u16string kEncryptTitle = kEncryptInputTitle;
inline const std::u16string kEncryptSaveTitle = kEncryptOutputTitle;
inline const std::u16string kDecryptTitle = kDecryptInputTitle;
inline const std::u16string kDecryptSaveTitle = kDecryptOutputTitle;
inline const std::u16string kAll = kAllFilesFilter;
inline const std::u16string kDvp = kEncryptedFilesFilter;

inline const Events kEncrypting = {
    CaptionEvent(std::u16string(kAppTitle) + u" - " + kEncryptingFileStatus),
    CaptionEvent(kAppTitle)};
inline const Events kDecrypting = {
    CaptionEvent(std::u16string(kAppTitle) + u" - " + kDecryptingFileStatus),
    CaptionEvent(kAppTitle)};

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
inline const std::u16string kFolderNameText = FileProblemText(FileProblem::Folder, {});
inline const std::u16string kSpecialNameText = FileProblemText(FileProblem::SpecialFile, {});

// One file's chosen output that can never be written, told after the save
// dialog instead of any question or work.
inline WindowEvent NeverWrittenEvent(const std::u16string& output, const std::u16string& why) {
    return MessageEvent(NeverWrittenText(output, why), MessageIcon::Exclamation);
}

inline Events Then(Events events, const Events& more) {
    events.insert(events.end(), more.begin(), more.end());
    return events;
}

}  // namespace file_command_events
