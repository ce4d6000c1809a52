#pragma once
// Everything the commands of the main window read from it or do to it, and
// nothing else. The Win32 window implements this; tests use a recording double,
// so the flow of every command (its checks, statuses and messages) runs without
// a window.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

enum class Answer { Yes, No };

enum class MessageIcon {
    None,
    Information,
    Exclamation,  // a warning the user can act on (a file name too long for the dialog)
    Critical,     // something failed: a file could not be read or written
};

// What a file's work and the window share while the work runs on a thread of
// its own; nothing else is shared.
struct FileWorkLink {
    // Raised by the window: the user pressed cancel, or closes the window.
    std::atomic<bool> stop{false};
    // Set by the work after every chunk: input bytes worked through, and the
    // input's length (0 when unknown, for a stream).
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    // Set by the work before it returns when it ended in a failure the user is
    // then told about (a file that could not be read or written, a refusal, a
    // wrong key): the window shows it as an error until that message is read.
    std::atomic<bool> failed{false};
    // Raised by the work once it is sure to go on: at once for a .dvp file of
    // the first format, after the key check for the second (whose wrong key,
    // found after half a second of key derivation, must not flash a progress
    // window). The progress window waits for it; work that never raises it (a
    // text's key derivation) never shows one.
    std::atomic<bool> begun{false};
};

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;

    // Read at the start of each command.
    virtual std::u16string DataText() const = 0;  // the data box (Text1)
    virtual std::u16string KeyText() const = 0;   // the key box (txtPassword)
    virtual bool HexMode() const = 0;             // Check1 ticked
    virtual int32_t KeyBits() const = 0;          // item data of cboKeySize's selection
    virtual int32_t BlockBits() const = 0;        // item data of cboBlockSize's selection
    // chkFormat2 ticked: texts and files are encrypted in the second format.
    // Decryption tells the format from the data itself, whatever this says.
    virtual bool WritesFormat2() const = 0;

    // Replaces the data box's text; the box keeps text only up to a NUL.
    virtual void SetDataText(const std::u16string& text) = 0;
    // Sets the window caption and repaints at once, so a status shows while the
    // next step runs.
    virtual void SetCaption(const std::u16string& caption) = 0;
    // A modal box with an OK button, titled with the application title; returns
    // once the user has closed it.
    virtual void ShowMessage(const std::u16string& text, MessageIcon icon) = 0;
    // A modal question with the buttons 是 and 否 (Yes and No), titled with the
    // application title; defaultAnswer is the button Enter presses. Returns the
    // button the user chose.
    virtual Answer AskYesNo(const std::u16string& text, MessageIcon icon, Answer defaultAnswer) = 0;
    // Puts the keyboard focus into the key box: files that arrived before the
    // key wait there for it.
    virtual void FocusKeyBox() = 0;
    // Puts the keyboard focus into the data box: after "there is no data", the
    // next key belongs there.
    virtual void FocusDataBox() = 0;

    // Asks the user for a file name with the system's open (save false) or save
    // dialog. filter holds display text and pattern pairs separated by "|";
    // initialName is the proposed name or empty. Returns the chosen full path, or
    // empty when the user cancelled or no dialog could be shown. The window runs
    // this through mCommon::FileDialog.
    virtual std::u16string FileDialog(bool save, const std::u16string& title,
                                      const std::u16string& filter,
                                      const std::u16string& initialName) = 0;

    // Runs work (the engine on the file named fileName) and returns once it has
    // ended. The window runs it on a worker thread and keeps answering its own
    // messages meanwhile; after a moment it shows a progress window with the
    // file's name, link's progress and a cancel button that raises link.stop.
    // work never touches the window: whatever it has to say is shown afterwards.
    virtual void RunFileWork(const std::u16string& fileName, const std::function<void()>& work,
                             FileWorkLink& link) = 0;
    // The user has chosen, during file work, to close the window: the work is
    // being stopped, and nothing more is to be shown.
    virtual bool Closing() const = 0;
};
