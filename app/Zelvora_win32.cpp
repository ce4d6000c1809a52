#include "app/Zelvora_win32.h"

#include <exception>
#include <string>
#include <utility>

#include "app/HandedFiles.h"
#include "app/PasswordBox_win32.h"
#include "app/StatusAndTextBox.h"
#include "app/WindowClasses_win32.h"
#include "app/ZelvoraControls_win32.h"
#include "app/mCommon_win32.h"
#include "app/WindowTexts.h"
#include "common/HighContrast_win32.h"
#include "common/Rounding.h"
#include "common/ScreenDpi_win32.h"
#include "common/WideText_win32.h"
#include "common/ZelvoraError.h"
#include "linkpanel/vbgg_win32.h"
#include "skin/mSkinner.h"

namespace {

constexpr COLORREF kLabel1Color = RGB(192, 0, 0);

// Posted to the window by Start when files came on the command line, so that
// they are handled from inside the running message loop, with the window shown.
constexpr UINT kStartFilesMessage = WM_APP + 1;

// WM_COPYDATA from a second start of the program: its files, separated by NULs.
constexpr ULONG_PTR kHandedFilesData = 0x5A4C5646;  // "ZLVF"
// Marks the program's main window among the top-level windows of its class.
constexpr wchar_t kMainWindowProp[] = L"Zelvora.MainWindow";

// The main window: a fixed dialog border with only a close box; the client area
// is the layout's size at the window's DPI.
constexpr DWORD kFormStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

RECT FormRect(int32_t dpi) {
    return WindowRectForClient(TwipsToPixels(kClientWidthTwips, dpi),
                               TwipsToPixels(kClientHeightTwips, dpi), kFormStyle, kFormExStyle,
                               dpi);
}

// A control's place and size in pixels at `dpi`, within its container.
RECT ControlRect(const ControlSpec& entry, int32_t dpi) {
    RECT place = PixelRect({entry.left, entry.top, entry.width, entry.height}, dpi);
    // A drop-down list's height is its list's when it drops down; the system
    // sizes the closed box to its font.
    if (entry.kind == ControlKind::DropDownList) place.bottom += TwipsToPixels(1500, dpi);
    return place;
}

// The format check box's state, kept under the settings key as a DWORD. A
// missing or unreadable value is off: the program writes the first format
// unless the user asked otherwise.
constexpr wchar_t kFormat2Value[] = L"WriteFormat2";

bool ReadFormat2Setting(const std::u16string& key) {
    DWORD value = 0;
    DWORD size = sizeof value;
    return RegGetValueW(HKEY_CURRENT_USER, Wide(key), kFormat2Value, RRF_RT_REG_DWORD, nullptr,
                        &value, &size) == ERROR_SUCCESS &&
           value != 0;
}

// A setting that cannot be written costs only its keeping: the box still
// holds for this run, and nothing the user typed is at stake.
void WriteFormat2Setting(const std::u16string& key, bool on) {
    HKEY settings = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, Wide(key), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &settings, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = on ? 1 : 0;
    RegSetValueExW(settings, kFormat2Value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
    RegCloseKey(settings);
}

// A failure that nothing else handled. The texts are the engine's narrow ones,
// shown as the ANSI code page reads them; the title is plain ASCII and narrows
// exactly.
void ShowFailure(HWND hwnd, const std::string& text) {
    const std::u16string title = kAppTitle;
    MessageBoxA(hwnd, text.c_str(), std::string(title.begin(), title.end()).c_str(),
                MB_OK | MB_ICONERROR);
}

}  // namespace

// ---- Start-up ----

Zelvora::Zelvora(HINSTANCE instance) : instance_(instance) {}

std::unique_ptr<Zelvora> Zelvora::Start(HINSTANCE instance, const StartOptions& options) {
    std::unique_ptr<Zelvora> window(new Zelvora(instance));
    window->quitOnClose_ = options.quitOnClose;
    window->settingsKey_ = options.settingsKey;
    if (options.format2Params) window->commands_.SetFormat2Params(*options.format2Params);
    RegisterWindowClasses(instance, {WndProc, ProgressWindow::WindowProc});

    // Made at the system DPI; a window that the system places on a monitor of
    // another scale is sized again for that one before its controls are made.
    window->dpi_ = ScreenDpi();
    const RECT rc = FormRect(window->dpi_);

    // 1. The window and its controls, not yet shown.
    HWND hwnd = CreateWindowExW(kFormExStyle, kFormClass, Wide(kAppTitle), kFormStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, rc.right - rc.left,
                                rc.bottom - rc.top, nullptr, nullptr, instance, window.get());
    if (!hwnd) return nullptr;
    if (const int32_t own = WindowDpi(hwnd); own != window->dpi_) {
        window->dpi_ = own;
        const RECT sized = FormRect(own);
        SetWindowPos(hwnd, nullptr, 0, 0, sized.right - sized.left, sized.bottom - sized.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!window->CreateControls()) return nullptr;
    window->work_.Attach(hwnd, instance, window->dpi_, options.taskbarList);
    if (window->dpi_ != ScreenDpi()) vbgg::SetDpi(window->panel_, window->dpi_);

    // 2. Load, 3. Initialize, 4. shown with the focus in the data box.
    window->Load(options);
    window->Initialize();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    SetFocus(window->Control(ControlId::Text1));
    // Files from Explorer are dropped on the window.
    DragAcceptFiles(hwnd, TRUE);
    // A second start of the program finds the window by this, to hand it files.
    SetPropW(hwnd, kMainWindowProp, reinterpret_cast<HANDLE>(1));
    if (!options.files.empty()) {
        window->startFiles_ = options.files;
        PostMessageW(hwnd, kStartFilesMessage, 0, 0);
    }
    return window;
}

Zelvora::~Zelvora() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

bool Zelvora::CreateControls() {
    // The controls keep the system's message font, as the forms runtime did, in
    // its size at the window's DPI.
    controlFont_.Remake(MessageFontForDpi(dpi_), [](HFONT) {});

    for (ControlId id : kCreationOrder) {
        const ControlSpec& entry = FindControl(id);
        const HWND parent =
            entry.container == ControlId::Frame1 ? Control(ControlId::Frame1) : hwnd_;
        const RECT place = ControlRect(entry, dpi_);
        const int x = place.left, y = place.top;
        const int w = place.right - place.left, h = place.bottom - place.top;
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (entry.shown ? WS_VISIBLE : 0) |
                      (TakesFocus(entry.kind) ? WS_TABSTOP : 0);
        DWORD exStyle = 0;
        const wchar_t* cls = nullptr;

        switch (entry.kind) {
        case ControlKind::LinkPanel:
            panel_ = CreateLinkPanel(x, y, w, h, static_cast<int>(id));
            continue;
        case ControlKind::PushButton:
            cls = kCommandButtonClass;
            style |= BS_PUSHBUTTON;
            break;
        case ControlKind::CheckBox:
            cls = kCheckBoxClass;
            style |= BS_AUTOCHECKBOX;
            break;
        case ControlKind::DropDownList:
            cls = kComboBoxClass;
            style |= WS_VSCROLL | CBS_DROPDOWNLIST;
            break;
        case ControlKind::PasswordBox:
            cls = kTextBoxClass;
            style |= ES_PASSWORD | ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::MultiLineTextBox:
            cls = kTextBoxClass;
            style |= WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::Frame:
            cls = kFrameClass;
            // Frame1 holds the data box: Tab must walk into it.
            if (id == ControlId::Frame1) {
                style |= WS_CLIPCHILDREN;
                exStyle = WS_EX_CONTROLPARENT;
            }
            break;
        case ControlKind::Label:
            cls = L"STATIC";
            style |= SS_LEFT;
            break;
        }

        HWND control =
            CreateWindowExW(exStyle, cls, Wide(entry.caption), style, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
        if (!control) return false;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_.Get()), FALSE);
        // The key is no screen reader's or other program's to read.
        if (entry.kind == ControlKind::PasswordBox)
            GuardPasswordBox(control, Wide(FindControl(ControlId::Label1).caption));
    }

    HWND dataBox = Control(ControlId::Text1);
    // No limit of the box's own (0 lifts the default of 32,767 characters):
    // SetTextBoxText alone decides, and lets up to 65,535 through.
    SendMessageW(dataBox, EM_SETLIMITTEXT, 0, 0);
    SubclassDataBox(dataBox);

    LOGFONTW base{};
    GetObjectW(controlFont_.Get(), sizeof base, &base);
    dataFont_.name = FromWide(base.lfFaceName);
    dataFont_.bold = base.lfWeight >= FW_BOLD;
    dataFont_.points = base.lfHeight < 0 ? -base.lfHeight * 72.0 / dpi_ : 9.0;
    return true;
}

void Zelvora::Load(const StartOptions& options) {
    // Skinned, the window also repaints itself and all it holds (the red label and
    // the link panel included) when high contrast or the colours change.
    mSkinner::SkinWindow(hwnd_);
    ApplyPanelDateRule(options);
}

HWND Zelvora::CreateLinkPanel(int x, int y, int width, int height, int id) {
    return vbgg::Create(hwnd_, x, y, width, height, id);
}

void Zelvora::ApplyPanelDateRule(const StartOptions& options) {
    // The date is read here, once: a run that starts before the date keeps the
    // panel hidden even past midnight.
    if (options.dateSerial)
        vbgg::ApplyDateRule(panel_, *options.dateSerial);
    else
        vbgg::ApplyDateRule(panel_);
}

void Zelvora::Initialize() {
    HWND blockSize = Control(ControlId::cboBlockSize);
    HWND keySize = Control(ControlId::cboKeySize);
    auto add = [](HWND list, const wchar_t* text, int32_t data) {
        const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    };
    add(blockSize, L"128 Bit", 128);
    EnableWindow(blockSize, FALSE);
    add(keySize, L"128 Bit", 128);
    add(keySize, L"192 Bit", 192);
    add(keySize, L"256 Bit", 256);
    SendMessageW(blockSize, CB_SETCURSEL, 0, 0);
    SendMessageW(keySize, CB_SETCURSEL, 0, 0);
    SetWindowTextW(Control(ControlId::txtPassword), L"");
    SendMessageW(Control(ControlId::chkFormat2), BM_SETCHECK,
                 ReadFormat2Setting(settingsKey_) ? BST_CHECKED : BST_UNCHECKED, 0);
    Status(*this, u"");
}

// ---- Controls and the port ----

HWND Zelvora::Control(ControlId id) const {
    if (id == ControlId::vbgg1) return panel_;
    if (id == ControlId::Text1)
        return GetDlgItem(GetDlgItem(hwnd_, static_cast<int>(ControlId::Frame1)),
                          static_cast<int>(id));
    return GetDlgItem(hwnd_, static_cast<int>(id));
}

HWND Zelvora::SearchBox() const { return vbgg::SearchBox(panel_); }

namespace {
bool IsTextBox(HWND hwnd) {
    wchar_t name[32] = {};
    GetClassNameW(hwnd, name, 32);
    return _wcsicmp(name, L"Edit") == 0 || wcscmp(name, kTextBoxClass) == 0;
}
}  // namespace

bool Zelvora::TranslateDialogMessage(MSG& msg) {
    if (!hwnd_) return false;
    // Ctrl+A selects the whole text of the box, as Windows users expect; the
    // classic edit control does not do it by itself. Used up here, the key
    // never becomes the control character the box would beep at.
    if (msg.message == WM_KEYDOWN && msg.wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) &&
        !(GetKeyState(VK_MENU) & 0x8000) && IsChild(hwnd_, msg.hwnd) && IsTextBox(msg.hwnd)) {
        SendMessageW(msg.hwnd, EM_SETSEL, 0, -1);
        return true;
    }
    // Tab through the search button and links the link panel draws itself.
    if (vbgg::RouteTabKey(panel_, msg)) return true;
    return IsDialogMessageW(hwnd_, &msg);
}

std::u16string Zelvora::DataText() const { return WindowText(Control(ControlId::Text1)); }

std::u16string Zelvora::KeyText() const { return WindowText(Control(ControlId::txtPassword)); }

bool Zelvora::HexMode() const {
    return SendMessageW(Control(ControlId::Check1), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

namespace {
int32_t SelectedItemData(HWND list) {
    const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return 0;
    return static_cast<int32_t>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}
}  // namespace

int32_t Zelvora::KeyBits() const { return SelectedItemData(Control(ControlId::cboKeySize)); }

int32_t Zelvora::BlockBits() const { return SelectedItemData(Control(ControlId::cboBlockSize)); }

bool Zelvora::WritesFormat2() const {
    return SendMessageW(Control(ControlId::chkFormat2), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Zelvora::SetDataText(const std::u16string& text) {
    // The whole text replaced as one edit the box can undo: a decryption under
    // a wrong key must not cost the user the ciphertext (nothing can tell the key
    // was wrong). The box takes the text up to its first NUL, where a decrypted
    // text ends anyway (TextBeforeFirstNul); it then shows it from the top, as a
    // new text.
    HWND box = Control(ControlId::Text1);
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(text)));
    SendMessageW(box, EM_SETSEL, 0, 0);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

void Zelvora::SetCaption(const std::u16string& caption) {
    SetWindowTextW(hwnd_, Wide(caption));
    // Paint now: the next step may keep the window busy for a while.
    RedrawWindow(hwnd_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ALLCHILDREN);
}

// Message boxes are the system's own dialogs: with per-monitor v2 awareness the
// system makes them at the DPI of the monitor they open on and scales them again
// when they move (the skin's buttons in them render their images anew at their new
// size), so they need nothing from the window.
void Zelvora::ShowMessage(const std::u16string& text, MessageIcon icon) {
    const TaskbarProgress::MessageBoxShown shown(work_.Taskbar());
    MessageBoxW(hwnd_, Wide(text), Wide(kAppTitle), MB_OK | mCommon::MessageBoxIconStyle(icon));
}

Answer Zelvora::AskYesNo(const std::u16string& text, MessageIcon icon, Answer defaultAnswer) {
    const UINT style = MB_YESNO | mCommon::MessageBoxIconStyle(icon) |
                       (defaultAnswer == Answer::No ? MB_DEFBUTTON2 : MB_DEFBUTTON1);
    const TaskbarProgress::MessageBoxShown shown(work_.Taskbar());
    return MessageBoxW(hwnd_, Wide(text), Wide(kAppTitle), style) == IDYES ? Answer::Yes
                                                                           : Answer::No;
}

void Zelvora::FocusKeyBox() {
    HWND key = Control(ControlId::txtPassword);
    savedFocus_ = key;
    SetFocus(key);
}

void Zelvora::FocusDataBox() {
    HWND data = Control(ControlId::Text1);
    savedFocus_ = data;
    SetFocus(data);
}

std::u16string Zelvora::FileDialog(bool save, const std::u16string& title,
                                   const std::u16string& filter,
                                   const std::u16string& initialName) {
    return mCommon::FileDialog(save, title, filter, initialName, u"", u"");
}

// ---- File work on a thread of its own ----

void Zelvora::RunFileWork(const std::u16string& fileName, const std::function<void()>& work,
                          FileWorkLink& link) {
    work_.Run(fileName, work, link);
}

void Zelvora::EnableCommands(bool enabled) {
    for (const ControlId id : {ControlId::cmdEncrypt, ControlId::cmdDecrypt,
                               ControlId::cmdFileEncrypt, ControlId::cmdFileDecrypt})
        EnableWindow(Control(id), enabled);
    if (enabled) return;
    // The button that started the work is disabled now and has let the keyboard
    // go: it goes to the data box, where typing (and Esc) still reaches us.
    const HWND holder = GetFocus();
    if (GetActiveWindow() == hwnd_ && (!holder || !IsWindowEnabled(holder)))
        SetFocus(Control(ControlId::Text1));
}

bool Zelvora::RouteDialogMessage(MSG& msg) { return TranslateDialogMessage(msg); }

Answer Zelvora::AskOwner(const std::u16string& question) {
    return AskYesNo(question, MessageIcon::Exclamation, Answer::No);
}

void Zelvora::OnClose() {
    if (work_.AskClose()) DestroyWindow(hwnd_);
}

void Zelvora::CloseIfAsked() {
    if (hwnd_ && work_.CloseDue()) DestroyWindow(hwnd_);
}

// ---- Each monitor's DPI ----

// The window moved to a monitor of another scale (or that monitor's scale was
// changed): it takes the rectangle the system suggests, and everything in it is
// made again for the new DPI, as if the window had been made there: places and
// sizes from the twips table, the fonts in their sizes at that DPI (the old ones
// deleted once no control shows them), the link panel's contents, and the progress
// window while there is one. The skin follows by itself: a push button renders its
// state images again when its font or size changes, and every painter reads the
// window's metrics at its DPI when it paints.
void Zelvora::OnDpiChanged(int32_t dpi, const RECT& suggested) {
    if (dpi <= 0) return;
    dpi_ = dpi;
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);

    controlFont_.Remake(MessageFontForDpi(dpi_), [this](HFONT font) {
        for (ControlId id : kCreationOrder) {
            // The data box with a font of its own (the font toggle's) gets that
            // one made again in its size below; the points stay what they were.
            if (id == ControlId::vbgg1 || (id == ControlId::Text1 && dataBoxFont_.Get())) continue;
            SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        }
    });
    if (dataBoxFont_.Get()) SetDataBoxFont(dataFont_);
    for (ControlId id : kCreationOrder) {
        const RECT place = ControlRect(FindControl(id), dpi_);
        SetWindowPos(Control(id), nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    vbgg::SetDpi(panel_, dpi_);
    work_.DpiChanged(dpi_);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// Asked before WM_DPICHANGED (Windows 10 1703 on): the window's size at the new
// DPI is its layout's, so the client area is exactly the twips table's there and
// does not gain or lose a pixel to the scaling of the frame.
bool Zelvora::SizeForDpi(int32_t dpi, SIZE& size) const {
    if (dpi <= 0) return false;
    const RECT rc = FormRect(dpi);
    size = {rc.right - rc.left, rc.bottom - rc.top};
    return true;
}

// ---- Font toggle ----

void Zelvora::SetDataBoxFont(const FontInfo& font) {
    LOGFONTW lf{};
    GetObjectW(controlFont_.Get(), sizeof lf, &lf);
    lstrcpynW(lf.lfFaceName, Wide(font.name), LF_FACESIZE);
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfHeight = -RoundHalfEven(font.points * dpi_ / 72.0);
    lf.lfCharSet = DEFAULT_CHARSET;
    const bool made = dataBoxFont_.Remake(lf, [this](HFONT handle) {
        SendMessageW(Control(ControlId::Text1), WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    });
    if (made) dataFont_ = font;
}

void Zelvora::chkFormat2_Click() { WriteFormat2Setting(settingsKey_, WritesFormat2()); }

void Zelvora::chkTerminal_Click() {
    if (SendMessageW(Control(ControlId::chkTerminal), BM_GETCHECK, 0, 0) == BST_CHECKED) {
        savedFont_ = SaveFont(dataFont_.name, dataFont_.bold, dataFont_.points);
        SetDataBoxFont({u"Terminal", dataFont_.bold, dataFont_.points});
    } else {
        SetDataBoxFont({savedFont_.Name, savedFont_.Bold, static_cast<double>(savedFont_.Size)});
    }
}

// ---- Messages ----

void Zelvora::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    // Enter, as the dialog navigation reports it when the focused control is no
    // default push button; Esc (IDCANCEL) does nothing: the window has no cancel.
    // What may run during file work is FileWorkRunner's rule (FileWork_win32.h).
    // The format box ticks itself whatever runs; its keeping must follow it
    // (the work under way has already read it).
    if (id == static_cast<int>(ControlId::chkFormat2)) {
        chkFormat2_Click();
        return;
    }
    if (work_.Running() && id != static_cast<int>(ControlId::chkTerminal)) return;
    if (id == IDOK) {
        OnEnter(GetFocus());
        return;
    }
    FileWorkRunner::Command running(work_);
    switch (static_cast<ControlId>(id)) {
    case ControlId::cmdEncrypt:
        commands_.cmdEncrypt_Click();
        commands_.ShowWaitingStatus();
        break;
    case ControlId::cmdDecrypt:
        commands_.cmdDecrypt_Click();
        commands_.ShowWaitingStatus();
        break;
    // Files that wait for the key keep waiting through every other command, and
    // the status says so again once it is over.
    case ControlId::cmdFileEncrypt:
        commands_.cmdFileEncrypt_Click();
        commands_.ShowWaitingStatus();
        break;
    case ControlId::cmdFileDecrypt:
        commands_.cmdFileDecrypt_Click();
        commands_.ShowWaitingStatus();
        break;
    case ControlId::chkTerminal:
        chkTerminal_Click();
        break;
    default:
        break;
    }
}

void Zelvora::OnEnter(HWND focus) {
    if (!focus || !IsChild(hwnd_, focus)) return;
    if (focus == Control(ControlId::txtPassword)) {
        FileWorkRunner::Command running(work_);
        commands_.RunWaitingFiles();
        return;
    }
    // Enter clicks the focused push button, as on any form. The window is no
    // dialog: it has no default button for the navigation to move onto the
    // focused one, so Enter arrives as IDOK and the window clicks the button.
    wchar_t name[64] = {};
    GetClassNameW(focus, name, 64);
    if (wcscmp(name, kCommandButtonClass) == 0 && IsWindowEnabled(focus))
        OnCommand(GetDlgCtrlID(focus), BN_CLICKED);
}

void Zelvora::FilesArrived(const std::vector<std::u16string>& files, bool joinWaiting) {
    if (files.empty()) return;
    if (work_.Busy()) {
        work_.Hold(files);
        return;
    }
    FileWorkRunner::Command running(work_);
    commands_.FilesArrived(files, joinWaiting);
}

void Zelvora::RunArrivals() {
    // Their turn comes once the command is over, from the window's own loop.
    if (!hwnd_) return;
    const std::vector<std::u16string> files = work_.TakeArrivals();
    if (files.empty()) return;
    startFiles_.insert(startFiles_.end(), files.begin(), files.end());
    PostMessageW(hwnd_, kStartFilesMessage, 0, 0);
}

void Zelvora::OnHandedFiles(const COPYDATASTRUCT& data) {
    // NUL-separated full paths from a second start of the program.
    const std::vector<std::u16string> files =
        SplitHandedFiles(static_cast<const char16_t*>(data.lpData), data.cbData / sizeof(char16_t));
    if (files.empty()) return;
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    SetForegroundWindow(hwnd_);
    if (work_.Busy()) {
        FilesArrived(files);
        return;
    }
    // Handled from the loop, not inside the other program's SendMessage.
    startFiles_.insert(startFiles_.end(), files.begin(), files.end());
    PostMessageW(hwnd_, kStartFilesMessage, 0, 0);
}

void Zelvora::OnDropFiles(HDROP drop) {
    std::vector<std::u16string> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::u16string name(length + 1, u'\0');
        DragQueryFileW(drop, i, Wide(name), length + 1);
        name.resize(length);
        if (!name.empty()) files.push_back(std::move(name));
    }
    DragFinish(drop);
    // The dialogs and messages that follow belong in front of the user.
    SetForegroundWindow(hwnd_);
    FilesArrived(files);
}

void Zelvora::OnActivate(bool active) {
    if (!active) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) savedFocus_ = focus;
        return;
    }
    RestoreFocus();
}

void Zelvora::RestoreFocus() {
    // As dialogs do: the control that had the keyboard has it again, after a
    // message box, a file dialog or another program; the data box when there is
    // none (or it has gone away or been disabled meanwhile).
    HWND target = savedFocus_;
    if (!target || !IsWindow(target) || !IsChild(hwnd_, target) || !IsWindowVisible(target) ||
        !IsWindowEnabled(target))
        target = Control(ControlId::Text1);
    SetFocus(target);
}

LRESULT Zelvora::OnCtlColor(UINT msg, HDC dc, HWND control) {
    const LRESULT standard =
        DefWindowProcW(hwnd_, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    // In high contrast the label keeps the system's text colour, as every other.
    if (control == Control(ControlId::Label1))
        SetTextColor(dc, HighContrastOn() ? GetSysColor(COLOR_BTNTEXT) : kLabel1Color);
    return standard;
}

LRESULT CALLBACK Zelvora::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self =
            static_cast<Zelvora*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Zelvora*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    try {
        return self->HandleMessage(msg, wParam, lParam);
    } catch (const ZelvoraError& e) {
        // Nothing may unwind through the system's frames; the user is told and
        // the window goes on.
        const std::string text =
            "Run-time error " + std::to_string(e.Number()) + ":\r\n\r\n" + e.Description();
        ShowFailure(hwnd, text);
    } catch (const std::exception& e) {
        ShowFailure(hwnd, e.what());
    }
    return 0;
}

LRESULT Zelvora::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The file work's timer, its end, its cancel and the taskbar's message.
    if (work_.HandleMessage(msg, wParam)) return 0;
    switch (msg) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        CloseIfAsked();
        RunArrivals();
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != kHandedFilesData) break;
        OnHandedFiles(*data);
        return TRUE;
    }
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_CTLCOLORSTATIC:
        return OnCtlColor(msg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ACTIVATE:
        // Not the default handling, which would give the focus to the window
        // itself, where no key does anything.
        if (LOWORD(wParam) == WA_INACTIVE || !HIWORD(wParam))
            OnActivate(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus();
        return 0;
    case WM_DPICHANGED:
        OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_GETDPISCALEDSIZE:
        return SizeForDpi(static_cast<int32_t>(wParam), *reinterpret_cast<SIZE*>(lParam)) ? TRUE
                                                                                          : FALSE;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        CloseIfAsked();
        RunArrivals();
        return 0;
    case kStartFilesMessage: {
        // From the command line, a second start or their turn after a command:
        // they join files that wait for the key instead of replacing them.
        const std::vector<std::u16string> files = std::move(startFiles_);
        startFiles_.clear();
        FilesArrived(files, true);
        CloseIfAsked();
        RunArrivals();
        return 0;
    }
    case WM_DESTROY:
        if (quitOnClose_) PostQuitMessage(0);
        break;
    case WM_NCDESTROY: {
        HWND hwnd = hwnd_;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        panel_ = nullptr;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    }
    return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

namespace {
BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (wcscmp(name, kFormClass) != 0 || !GetPropW(hwnd, kMainWindowProp)) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}
}  // namespace

bool HandFilesToRunningWindow(const std::vector<std::u16string>& files) {
    HWND running = nullptr;
    EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&running));
    if (!running || files.empty()) return false;
    std::u16string joined = JoinHandedFiles(files);
    COPYDATASTRUCT data{kHandedFilesData, static_cast<DWORD>(joined.size() * sizeof(char16_t)),
                        joined.data()};
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    // We were started by the user's action: the window we hand over to may come
    // to the front.
    AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG, 10000, &answer) != 0 &&
           answer == TRUE;
}

int RunMessageLoop(Zelvora& window) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (window.TranslateDialogMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

std::vector<std::u16string> FilesFromCommandLine(const wchar_t* commandLine) {
    std::vector<std::u16string> files;
    int count = 0;
    wchar_t** args = CommandLineToArgvW(commandLine, &count);
    if (!args) return files;
    for (int i = 1; i < count; ++i) {
        if (!args[i][0]) continue;
        const DWORD length = GetFullPathNameW(args[i], 0, nullptr, nullptr);
        std::wstring full(length, L'\0');
        const DWORD got = length ? GetFullPathNameW(args[i], length, full.data(), nullptr) : 0;
        if (got == 0 || got >= length) {
            full = args[i];
        } else {
            full.resize(got);
        }
        files.push_back(FromWide(full));
    }
    LocalFree(args);
    return files;
}
