#pragma once
// Everything the commands of the main window read from it or do to it, and
// nothing else. The Win32 window implements this; tests use a recording double,
// so the flow of every command (its checks, statuses and messages) runs without
// a window.

#include <cstdint>
#include <string>

enum class MessageIcon {
    None,
    Information,
};

class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;

    // Read at the start of each command.
    virtual std::u16string DataText() const = 0;   // the data box (Text1)
    virtual std::u16string KeyText() const = 0;    // the key box (txtPassword)
    virtual bool HexMode() const = 0;              // Check1 ticked
    virtual int32_t KeyBits() const = 0;           // item data of cboKeySize's selection
    virtual int32_t BlockBits() const = 0;         // item data of cboBlockSize's selection

    // Replaces the data box's text; the box keeps text only up to a NUL.
    virtual void SetDataText(const std::u16string& text) = 0;
    // Sets the window caption and repaints at once, so a status shows while the
    // next step runs.
    virtual void SetCaption(const std::u16string& caption) = 0;
    // A modal box with an OK button, titled with the application title; returns
    // once the user has closed it.
    virtual void ShowMessage(const std::u16string& text, MessageIcon icon) = 0;
};
