#pragma once
// Zelvora, the program's one window: the controls of the layout table as real
// Win32 controls, the four commands behind its buttons, and the start-up order
// (create hidden, load, initialize, show). It is the MainWindowPort the commands
// run against in the program and in the end-to-end tests.

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FileWork_win32.h"
#include "app/MainWindowPort.h"
#include "app/TaskbarProgress_win32.h"
#include "app/ZelvoraCommands.h"
#include "app/ZelvoraLayout.h"
#include "cipher/Format2.h"
#include "common/DpiLayout_win32.h"

class Zelvora final : public MainWindowPort, private FileWorkRunner::Owner {
public:
    struct StartOptions {
        // The local date the link panel's date rule looks at, as a date serial
        // (days since 30 December 1899); today's when empty. Tests pin it.
        std::optional<int32_t> dateSerial;
        // Closing the window ends the program; tests that open several windows
        // in one process turn this off.
        bool quitOnClose = true;
        // Files named on the command line: handled as if dropped on the window,
        // once its message loop runs.
        std::vector<std::u16string> files;
        // Makes the taskbar list once the shell says the window's button is
        // there; the system's ITaskbarList3 when empty. Tests put in a fake.
        TaskbarListFactory taskbarList;
        // Where the user's settings are kept, under HKEY_CURRENT_USER. Tests
        // keep theirs apart, so that no test leaves a setting to the next.
        std::u16string settingsKey = u"Software\\Zelvora";
        // What the second format writes into its headers; kWrittenParams when
        // empty. Tests write smaller ones, so that a derivation takes milliseconds.
        std::optional<format2::Params> format2Params;
    };

    // The whole start-up: every control created hidden, the load steps (skin,
    // then the panel's date rule), the initialize steps (lists, key box, status),
    // then shown with the focus in the data box. Null when the window cannot be
    // created.
    static std::unique_ptr<Zelvora> Start(HINSTANCE instance, const StartOptions& options);
    ~Zelvora() override;

    Zelvora(const Zelvora&) = delete;
    Zelvora& operator=(const Zelvora&) = delete;

    HWND Handle() const { return hwnd_; }
    HWND Control(ControlId id) const;
    // The link panel's search box; it follows the six controls in the tab order.
    HWND SearchBox() const;
    // Tab, Shift+Tab, Enter and the space bar as in a dialog, and Ctrl+A in the
    // text boxes. True when the message was used up.
    bool TranslateDialogMessage(MSG& msg);
    // The window's share of the files a drop or the command line hands over:
    // held while a command runs (its dialogs keep the window live), to run
    // once it is over.
    void FilesArrived(const std::vector<std::u16string>& files, bool joinWaiting = false);

    // The font toggle's record and the data box's font, in points as the forms
    // runtime kept it (fractional sizes included).
    const SavedFontRecord& SavedFont() const { return savedFont_; }
    struct FontInfo {
        std::u16string name;
        bool bold = false;
        double points = 0;
    };
    const FontInfo& DataBoxFont() const { return dataFont_; }
    void SetDataBoxFont(const FontInfo& font);

    // MainWindowPort
    std::u16string DataText() const override;
    std::u16string KeyText() const override;
    bool HexMode() const override;
    int32_t KeyBits() const override;
    int32_t BlockBits() const override;
    bool WritesFormat2() const override;
    void SetDataText(const std::u16string& text) override;
    void SetCaption(const std::u16string& caption) override;
    void ShowMessage(const std::u16string& text, MessageIcon icon) override;
    Answer AskYesNo(const std::u16string& text, MessageIcon icon, Answer defaultAnswer) override;
    void FocusKeyBox() override;
    void FocusDataBox() override;
    std::u16string FileDialog(bool save, const std::u16string& title, const std::u16string& filter,
                              const std::u16string& initialName) override;
    // The work on its own thread; this thread runs the window's messages until
    // it has ended.
    void RunFileWork(const std::u16string& fileName, const std::function<void()>& work,
                     FileWorkLink& link) override;
    bool Closing() const override { return work_.Closing(); }

    // The DPI the window is laid out at: its monitor's, as the system last told it.
    int32_t Dpi() const { return dpi_; }

private:
    explicit Zelvora(HINSTANCE instance);

    bool CreateControls();
    void Load(const StartOptions& options);
    void Initialize();
    HWND CreateLinkPanel(int x, int y, int width, int height, int id);
    void ApplyPanelDateRule(const StartOptions& options);
    void OnCommand(int id, int code);
    void OnEnter(HWND focus);
    void OnActivate(bool active);
    void RestoreFocus();
    void OnDropFiles(HDROP drop);
    void chkTerminal_Click();
    // The format check box: its state kept for the next start.
    void chkFormat2_Click();
    // FileWorkRunner::Owner
    void EnableCommands(bool enabled) override;
    bool RouteDialogMessage(MSG& msg) override;
    Answer AskOwner(const std::u16string& question) override;
    // WM_DPICHANGED: the new DPI and the window rectangle the system suggests.
    void OnDpiChanged(int32_t dpi, const RECT& suggested);
    // WM_GETDPISCALEDSIZE: the window's outer size at `dpi`.
    bool SizeForDpi(int32_t dpi, SIZE& size) const;
    void OnClose();
    // After a command: the window goes if the user closed it during file work.
    void CloseIfAsked();
    // Files that waited for the running command: run once it is over.
    void RunArrivals();
    // Files handed over by a second start of the program (WM_COPYDATA).
    void OnHandedFiles(const COPYDATASTRUCT& data);
    LRESULT OnCtlColor(UINT msg, HDC dc, HWND control);

    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    HWND panel_ = nullptr;
    DpiFont controlFont_;  // the system's message font, for every control
    DpiFont dataBoxFont_;  // the font toggle's, once the data box has one of its own
    FontInfo dataFont_;
    SavedFontRecord savedFont_;
    int32_t dpi_ = 96;
    bool quitOnClose_ = true;
    std::u16string settingsKey_;
    // The control that had the keyboard when the window last lost the
    // activation; it gets it back when the window is active again.
    HWND savedFocus_ = nullptr;
    // The file work, and what may happen while a command or its work runs.
    FileWorkRunner work_{*this};
    std::vector<std::u16string> startFiles_;
    ZelvoraCommands commands_{*this};
};

// The program's message loop; returns the exit code of WM_QUIT.
int RunMessageLoop(Zelvora& window);

// The file names of a command line (the program's own name first, as Windows
// passes it), each made a full path against the current folder.
std::vector<std::u16string> FilesFromCommandLine(const wchar_t* commandLine);

// When the program is already open, hands it files and gives true: a second
// start (several files opened in Explorer, each its own start) joins the first
// window instead of opening another.
bool HandFilesToRunningWindow(const std::vector<std::u16string>& files);
