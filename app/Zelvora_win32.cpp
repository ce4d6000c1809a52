#include "app/Zelvora_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <string>
#include <thread>
#include <utility>

#include "app/PasswordBox_win32.h"
#include "app/StatusAndTextBox.h"
#include "app/WindowClasses_win32.h"
#include "app/ZelvoraControls_win32.h"
#include "app/mCommon_win32.h"
#include "common/HighContrast_win32.h"
#include "common/Rounding.h"
#include "common/TextForms.h"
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

// File work: the timer that looks at its progress, and when the progress
// window comes (short files never flash it).
constexpr UINT_PTR kWorkTimer = 0x5A31;
constexpr UINT kWorkTimerMs = 50;
constexpr DWORD kProgressDelayMs = 333;
// The skin paints a progress bar as position / 30000 of its width.
constexpr int kProgressRange = 30000;
constexpr int kProgressCancelId = IDCANCEL;
constexpr DWORD kProgressStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kProgressExStyle = WS_EX_DLGMODALFRAME;

const char16_t kStopQuestion[] = u"文件还在处理中。\r\n要停止处理并关闭 Zelvora 吗？";

// Posted by the worker when the work has returned: wakes the loop that waits
// for it, and takes down a question the end of the work has answered.
constexpr UINT kWorkEndedMessage = WM_APP + 2;
// What the stop question returns when the work ended while it was open.
constexpr int kQuestionOutlived = 0x5A0E;
// Posted by the progress window when 取消 (or Esc, or its close box) asked the
// work to stop, for the main window to ask about the files that wait.
constexpr UINT kCancelAskedMessage = WM_APP + 3;
// WM_COPYDATA from a second start of the program: its files, separated by NULs.
constexpr ULONG_PTR kHandedFilesData = 0x5A4C5646;  // "ZLVF"
// Marks the program's main window among the top-level windows of its class.
constexpr wchar_t kMainWindowProp[] = L"Zelvora.MainWindow";

// The progress window's cancel button, Esc and its close box all ask the work to
// stop; the window itself goes only when the work has ended. Activated (by the
// mouse, or Alt+Tab), it puts the keyboard on 取消, as a progress dialog does.
// The stop is asked for: 取消 is greyed, so the person sees it was heard while
// the work finishes its chunk; the main window then asks about files that wait.
void AskStop(FileWorkLink& link, HWND progress) {
    if (link.stop.exchange(true)) return;
    if (!progress) return;
    EnableWindow(GetDlgItem(progress, kProgressCancelId), FALSE);
    PostMessageW(GetWindow(progress, GW_OWNER), kCancelAskedMessage, 0, 0);
}

LRESULT CALLBACK ProgressWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* link = reinterpret_cast<FileWorkLink*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kProgressCancelId && HIWORD(wParam) == BN_CLICKED && link)
            AskStop(*link, hwnd);
        return 0;
    case WM_CLOSE:
        if (link) AskStop(*link, hwnd);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(GetDlgItem(hwnd, kProgressCancelId));
        return 0;
    case WM_SETFOCUS:
        SetFocus(GetDlgItem(hwnd, kProgressCancelId));
        return 0;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
        // The bar and 取消 are skinned on their own, the window itself is not:
        // it has them drawn anew when high contrast or the colours change.
        if (mSkinner::IsSystemColourChange(msg, wParam)) mSkinner::RepaintInSystemColours(hwnd);
        break;
    case WM_DPICHANGED: {
        // It keeps its owner's DPI (the owner lays it out again when its own
        // changes). Moved by itself to a monitor of another scale, it keeps its
        // client area whole inside the system's new frame.
        RECT client;
        GetClientRect(hwnd, &client);
        const RECT frame = WindowRectForClient(client.right, client.bottom, kProgressStyle,
                                               kProgressExStyle, LOWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, frame.right - frame.left,
                     frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A window of ours or one of its children.
bool Within(HWND window, HWND hwnd) { return window && (hwnd == window || IsChild(window, hwnd)); }

// Our open message box, found among the thread's windows by its owner.
BOOL CALLBACK EndOwnedQuestion(HWND hwnd, LPARAM owner) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (wcscmp(name, L"#32770") != 0 || GetWindow(hwnd, GW_OWNER) != reinterpret_cast<HWND>(owner))
        return TRUE;
    EndDialog(hwnd, kQuestionOutlived);
    return FALSE;
}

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
    const int x = TwipsToPixels(entry.left, dpi);
    const int y = TwipsToPixels(entry.top, dpi);
    int h = TwipsToPixels(entry.height, dpi);
    // A drop-down list's height is its list's when it drops down; the system
    // sizes the closed box to its font.
    if (entry.kind == ControlKind::DropDownList) h += TwipsToPixels(1500, dpi);
    return RECT{x, y, x + TwipsToPixels(entry.width, dpi), y + h};
}

}  // namespace

// ---- Start-up ----

Zelvora::Zelvora(HINSTANCE instance) : instance_(instance) {}

std::unique_ptr<Zelvora> Zelvora::Start(HINSTANCE instance, const StartOptions& options) {
    std::unique_ptr<Zelvora> window(new Zelvora(instance));
    window->quitOnClose_ = options.quitOnClose;
    RegisterWindowClasses(instance, {WndProc, ProgressWindowProc});

    // Made at the system DPI; a window that the system places on a monitor of
    // another scale is sized again for that one before its controls are made.
    window->dpi_ = ScreenDpi();
    const RECT rc = FormRect(window->dpi_);

    // 1. The window and its controls, not yet shown.
    HWND hwnd = CreateWindowExW(kFormExStyle, kFormClass, Wide(AppTitle), kFormStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top, nullptr,
                                nullptr, instance, window.get());
    if (!hwnd) return nullptr;
    if (const int32_t own = WindowDpi(hwnd); own != window->dpi_) {
        window->dpi_ = own;
        const RECT sized = FormRect(own);
        SetWindowPos(hwnd, nullptr, 0, 0, sized.right - sized.left, sized.bottom - sized.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!window->CreateControls()) return nullptr;
    window->taskbar_.Attach(hwnd, options.taskbarList);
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

std::unique_ptr<Zelvora> Zelvora::Start(HINSTANCE instance) {
    return Start(instance, StartOptions{});
}

Zelvora::~Zelvora() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (dataFontHandle_) DeleteObject(dataFontHandle_);
    if (controlFont_) DeleteObject(controlFont_);
}

bool Zelvora::CreateControls() {
    // The controls keep the system's message font, as the forms runtime did, in
    // its size at the window's DPI.
    const LOGFONTW messageFont = MessageFontForDpi(dpi_);
    controlFont_ = CreateFontIndirectW(&messageFont);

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
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_), FALSE);
        // The key is no screen reader's or other program's to read.
        if (entry.kind == ControlKind::PasswordBox)
            GuardPasswordBox(control, Wide(FindControl(ControlId::Label1).caption));
    }

    HWND dataBox = Control(ControlId::Text1);
    // The box holds up to 65535 characters, the most SetTextBoxText lets through.
    SendMessageW(dataBox, EM_SETLIMITTEXT, 0, 0);
    SubclassDataBox(dataBox);

    LOGFONTW base{};
    GetObjectW(controlFont_, sizeof base, &base);
    dataFont_.name = FromWide(base.lfFaceName);
    dataFont_.bold = base.lfWeight >= FW_BOLD;
    dataFont_.points = base.lfHeight < 0 ? -base.lfHeight * 72.0 / dpi_ : 9.0;
    return true;
}

void Zelvora::Load(const StartOptions& options) {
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

void Zelvora::SetDataText(const std::u16string& text) {
    // The whole text replaced as one edit the box can undo: a decryption under
    // a wrong key must not cost the user the ciphertext (nothing can tell the key
    // was wrong). The text stops at its first NUL, as it always has; the box
    // then shows it from the top, as a new text.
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
    const TaskbarProgress::MessageBoxShown shown(taskbar_);
    MessageBoxW(hwnd_, Wide(text), Wide(AppTitle), MB_OK | mCommon::MessageBoxIconStyle(icon));
}

Answer Zelvora::AskYesNo(const std::u16string& text, MessageIcon icon, Answer defaultAnswer) {
    const UINT style = MB_YESNO | mCommon::MessageBoxIconStyle(icon) |
                       (defaultAnswer == Answer::No ? MB_DEFBUTTON2 : MB_DEFBUTTON1);
    const TaskbarProgress::MessageBoxShown shown(taskbar_);
    return MessageBoxW(hwnd_, Wide(text), Wide(AppTitle), style) == IDYES ? Answer::Yes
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
    work_ = &link;
    // Asked to close meanwhile: whatever still comes stops at once.
    if (closing_) link.stop = true;
    workName_ = fileName;
    workStart_ = GetTickCount();
    progressPosition_ = 0;
    HWND focus = GetFocus();
    EnableCommandButtons(false);
    // The button that started the work is disabled now and has let the keyboard
    // go: it goes to the data box, where typing (and Esc) still reaches us.
    const HWND holder = GetFocus();
    if (GetActiveWindow() == hwnd_ && (!holder || !IsWindowEnabled(holder)))
        SetFocus(Control(ControlId::Text1));

    // The worker has the cipher to itself until it ends; it tells the end by a
    // message, which wakes this loop.
    std::atomic<bool> finished{false};
    workFinished_ = &finished;
    HWND wake = hwnd_;
    std::thread worker([&work, &finished, wake] {
        work();
        finished.store(true);
        PostMessageW(wake, kWorkEndedMessage, 0, 0);
    });
    SetTimer(hwnd_, kWorkTimer, kWorkTimerMs, nullptr);
    bool quit = false;
    WPARAM quitCode = 0;
    while (!finished.load()) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The program is to end: stop the work, and end once it has.
            quit = true;
            quitCode = msg.wParam;
            link.stop = true;
            continue;
        }
        if (got < 0) continue;
        // Esc cancels the work, from the main window or the progress window, as
        // in any progress dialog of the system.
        // (WM_SYSKEYDOWN: what an active window gets when nothing in it has the keyboard.)
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
            msg.wParam == VK_ESCAPE &&
            (Within(hwnd_, msg.hwnd) || Within(progressWindow_, msg.hwnd))) {
            AskStop(link, progressWindow_);
            continue;
        }
        // The progress window's keyboard: Tab, Enter and Space on 取消.
        if (Within(progressWindow_, msg.hwnd) && IsDialogMessageW(progressWindow_, &msg)) continue;
        if (TranslateDialogMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    worker.join();
    workFinished_ = nullptr;

    KillTimer(hwnd_, kWorkTimer);
    if (progressWindow_) {
        OnWorkTimer();  // the last position: full for work that ran to its end
        DestroyWindow(progressWindow_);
        progressWindow_ = nullptr;
        progressBar_ = nullptr;
        progressName_ = nullptr;
    }
    taskbar_.WorkEnded(link.failed.load());
    work_ = nullptr;
    EnableCommandButtons(true);
    if (focus && IsWindow(focus) && IsWindowEnabled(focus)) SetFocus(focus);
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void Zelvora::EnableCommandButtons(bool enabled) {
    for (const ControlId id : {ControlId::cmdEncrypt, ControlId::cmdDecrypt,
                               ControlId::cmdFileEncrypt, ControlId::cmdFileDecrypt})
        EnableWindow(Control(id), enabled);
}

void Zelvora::OnWorkTimer() {
    if (!work_) return;
    if (!progressWindow_) {
        if (GetTickCount() - workStart_ < kProgressDelayMs) return;
        ShowProgressWindow();
    }
    const uint64_t total = work_->total.load();
    const uint64_t done = std::min(work_->done.load(), total);
    const int position = total == 0 ? 0 : static_cast<int>(done * kProgressRange / total);
    // Never backwards: a file that grows while read moves its end away.
    if (position > progressPosition_) {
        progressPosition_ = position;
        SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        taskbar_.ProgressMoved(position, kProgressRange);
    }
}

void Zelvora::ShowProgressWindow() {
    // Made at its owner's DPI, over its owner (LayoutProgressWindow places it).
    progressWindow_ =
        CreateWindowExW(kProgressExStyle, kProgressWindowClass, Wide(AppTitle), kProgressStyle, 0,
                        0, 0, 0, hwnd_, nullptr, instance_, nullptr);
    if (!progressWindow_) return;
    SetWindowLongPtrW(progressWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(work_));

    progressName_ = CreateWindowExW(0, L"STATIC", Wide(ProgressText()),
                                    WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS,
                                    0, 0, 0, 0, progressWindow_, nullptr, instance_, nullptr);
    progressBar_ = CreateWindowExW(0, kProgressBarClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                   progressWindow_, nullptr, instance_, nullptr);
    SendMessageW(progressBar_, PBM_SETRANGE32, 0, kProgressRange);
    HWND cancel = CreateWindowExW(
        0, kCommandButtonClass, L"取消", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
        0, 0, progressWindow_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgressCancelId)),
        instance_, nullptr);
    LayoutProgressWindow();
    // Painted like every other progress bar and push button of the program.
    mSkinner::SkinWindow(progressBar_);
    mSkinner::SkinWindow(cancel);
    // Shown without taking the activation: the user's typing stays where it was.
    ShowWindow(progressWindow_, SW_SHOWNOACTIVATE);
    UpdateWindow(progressWindow_);
    taskbar_.ProgressShown(kProgressRange);
}

void Zelvora::LayoutProgressWindow() {
    if (!progressWindow_) return;
    // Its own small layout, in pixels at 96 DPI, scaled to its owner's DPI; the
    // window is centred over its owner.
    const auto scale = [this](int v) { return MulDiv(v, dpi_, 96); };
    const RECT frame =
        WindowRectForClient(scale(360), scale(112), kProgressStyle, kProgressExStyle, dpi_);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT owner;
    GetWindowRect(hwnd_, &owner);
    const int x = owner.left + (owner.right - owner.left - width) / 2;
    const int y = owner.top + (owner.bottom - owner.top - height) / 2;
    SetWindowPos(progressWindow_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    const HWND cancel = GetDlgItem(progressWindow_, kProgressCancelId);
    const struct {
        HWND control;
        int x, y, w, h;
    } places[] = {{progressName_, 12, 12, 336, 20},
                  {progressBar_, 12, 38, 336, 18},
                  {cancel, 264, 72, 84, 28}};
    for (const auto& place : places) {
        if (place.control != progressBar_)
            SendMessageW(place.control, WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_), FALSE);
        SetWindowPos(place.control, nullptr, scale(place.x), scale(place.y), scale(place.w),
                     scale(place.h), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(progressWindow_, nullptr, TRUE);
}

void Zelvora::OnClose() {
    if (!work_) {
        DestroyWindow(hwnd_);
        return;
    }
    // Asked once: the answer stands until the work has ended.
    if (closing_) return;
    // The question is only about stopping the work. Should the work end while it
    // is open, or before it could be asked, it goes, and the window does what it
    // was asked to do: close (what a batch has not begun, it does not begin).
    if (!workFinished_ || !workFinished_->load()) {
        std::u16string question = kStopQuestion;
        if (!arrivals_.empty())
            question += u"\r\n（另有 " + DecimalText(arrivals_.size()) +
                        u" 个文件在等待，它们不会被处理。）";
        closeQuestionOpen_ = true;
        taskbar_.MessageBoxOpened();
        const int answer = MessageBoxW(hwnd_, Wide(question), Wide(AppTitle),
                                       MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        taskbar_.MessageBoxClosed();
        closeQuestionOpen_ = false;
        if (answer != IDYES && answer != kQuestionOutlived) return;
    }
    closing_ = true;
    if (work_) work_->stop = true;
    // The window goes once the command around the work has returned (CloseIfAsked).
}

void Zelvora::CloseIfAsked() {
    if (!closing_ || commandRunning_ || work_ || !hwnd_) return;
    closing_ = false;
    DestroyWindow(hwnd_);
}

// ---- Each monitor's DPI ----

// The window moved to a monitor of another scale (or that monitor's scale was
// changed): it takes the rectangle the system suggests, and everything in it is
// made again for the new DPI, as if the window had been made there: places and
// sizes from the twips table, the fonts in their sizes at that DPI (the old ones
// deleted once nothing uses them), the link panel's contents, and the progress
// window while there is one. The skin follows by itself: a push button renders its
// state images again when its font or size changes, and every painter reads the
// window's metrics at its DPI when it paints.
void Zelvora::OnDpiChanged(int32_t dpi, const RECT& suggested) {
    if (dpi <= 0) return;
    dpi_ = dpi;
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);

    const LOGFONTW messageFont = MessageFontForDpi(dpi_);
    if (HFONT font = CreateFontIndirectW(&messageFont)) {
        HFONT old = std::exchange(controlFont_, font);
        for (ControlId id : kCreationOrder)
            if (id != ControlId::vbgg1)
                SendMessageW(Control(id), WM_SETFONT, reinterpret_cast<WPARAM>(controlFont_),
                             FALSE);
        // A font of its own (the font toggle's) is made again in its size; the
        // points stay what they were.
        if (dataFontHandle_) SetDataBoxFont(dataFont_);
        DeleteObject(old);
    }
    for (ControlId id : kCreationOrder) {
        const RECT place = ControlRect(FindControl(id), dpi_);
        SetWindowPos(Control(id), nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    vbgg::SetDpi(panel_, dpi_);
    LayoutProgressWindow();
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
    GetObjectW(controlFont_, sizeof lf, &lf);
    lstrcpynW(lf.lfFaceName, Wide(font.name), LF_FACESIZE);
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfHeight = -RoundHalfEven(font.points * dpi_ / 72.0);
    lf.lfCharSet = DEFAULT_CHARSET;
    HFONT handle = CreateFontIndirectW(&lf);
    if (!handle) return;
    SendMessageW(Control(ControlId::Text1), WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    if (dataFontHandle_) DeleteObject(dataFontHandle_);
    dataFontHandle_ = handle;
    dataFont_ = font;
}

void Zelvora::chkTerminal_Click() {
    if (SendMessageW(Control(ControlId::chkTerminal), BM_GETCHECK, 0, 0) == BST_CHECKED) {
        savedFont_ = SaveFont(dataFont_.name, dataFont_.bold, dataFont_.points);
        SetDataBoxFont({u"Terminal", dataFont_.bold, dataFont_.points});
    } else {
        SetDataBoxFont({savedFont_.Name, savedFont_.Bold, static_cast<double>(savedFont_.Size)});
    }
}

// ---- Messages ----

namespace {
// Marks a command as running for as long as it runs, also when it throws.
class Running {
public:
    explicit Running(bool& flag) : flag_(flag) { flag_ = true; }
    ~Running() { flag_ = false; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    bool& flag_;
};
}  // namespace

void Zelvora::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return;
    // Enter, as the dialog navigation reports it when the focused control is no
    // default push button; Esc (IDCANCEL) does nothing: the window has no cancel.
    // While a file is worked on, the commands wait (their buttons are disabled;
    // Enter in a box would get here all the same). The font toggle goes on.
    if (work_ && id != static_cast<int>(ControlId::chkTerminal)) return;
    if (id == IDOK) {
        OnEnter(GetFocus());
        return;
    }
    Running running(commandRunning_);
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
        Running running(commandRunning_);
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
    // Files that come while a command runs (a drop during the work or its
    // dialogs, a second start of the program) wait their turn, in order: run
    // now, they would start a second command inside the first.
    if (commandRunning_ || work_) {
        arrivals_.insert(arrivals_.end(), files.begin(), files.end());
        if (progressName_) SetWindowTextW(progressName_, Wide(ProgressText()));
        return;
    }
    Running running(commandRunning_);
    commands_.FilesArrived(files, joinWaiting);
}

void Zelvora::RunArrivals() {
    // Their turn comes once the command is over, from the window's own loop.
    if (arrivals_.empty() || commandRunning_ || work_ || closing_ || !hwnd_) return;
    startFiles_.insert(startFiles_.end(), arrivals_.begin(), arrivals_.end());
    arrivals_.clear();
    PostMessageW(hwnd_, kStartFilesMessage, 0, 0);
}

std::u16string Zelvora::ProgressText() const {
    if (arrivals_.empty()) return workName_;
    return workName_ + u"（另有 " + DecimalText(arrivals_.size()) + u" 个文件在等待）";
}

void Zelvora::OnCancelAsked() {
    if (arrivals_.empty() || closing_) return;
    const std::u16string question = u"已取消当前文件。\r\n另有 " + DecimalText(arrivals_.size()) +
                                    u" 个文件在等待，也放弃它们吗？";
    if (AskYesNo(question, MessageIcon::Exclamation, Answer::No) == Answer::Yes) arrivals_.clear();
}

void Zelvora::OnHandedFiles(const COPYDATASTRUCT& data) {
    // NUL-separated full paths from a second start of the program.
    const auto* text = static_cast<const char16_t*>(data.lpData);
    const size_t count = data.cbData / sizeof(char16_t);
    std::vector<std::u16string> files;
    for (size_t at = 0; at < count;) {
        size_t end = at;
        while (end < count && text[end] != u'\0') ++end;
        if (end > at) files.emplace_back(text + at, text + end);
        at = end + 1;
    }
    if (files.empty()) return;
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    SetForegroundWindow(hwnd_);
    if (commandRunning_ || work_) {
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
        MessageBoxA(hwnd, text.c_str(), "Zelvora", MB_OK | MB_ICONERROR);
    } catch (const std::exception& e) {
        MessageBoxA(hwnd, e.what(), "Zelvora", MB_OK | MB_ICONERROR);
    }
    return 0;
}

LRESULT Zelvora::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A registered message: no case label can name it.
    if (taskbar_.OnShellMessage(msg)) return 0;
    switch (msg) {
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        CloseIfAsked();
        RunArrivals();
        return 0;
    case kCancelAskedMessage:
        OnCancelAsked();
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != kHandedFilesData) break;
        OnHandedFiles(*data);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kWorkTimer) {
            OnWorkTimer();
            return 0;
        }
        break;
    case WM_CLOSE:
        OnClose();
        return 0;
    case kWorkEndedMessage:
        if (closeQuestionOpen_)
            EnumThreadWindows(GetCurrentThreadId(), EndOwnedQuestion,
                              reinterpret_cast<LPARAM>(hwnd_));
        return 0;
    case WM_CTLCOLORSTATIC:
        return OnCtlColor(msg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
        // High contrast or the colours changed: the label and the link panel take
        // the colours in force when they paint, so all is painted anew now. (The
        // skin then renders its push buttons' images anew as well.)
        if (mSkinner::IsSystemColourChange(msg, wParam))
            RedrawWindow(hwnd_, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        break;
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
    std::u16string joined;
    for (const std::u16string& file : files) joined += file + u'\0';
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
