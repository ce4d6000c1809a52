// SkinWndProc and the one table it routes by: for each kind, its share of attach
// and detach, the plain properties it carries, and its handler for each message
// the skin takes. Every message of a skinned window passes here; the messages that
// bring other windows in or let this one go are the same for every kind, the rest
// go to the handler in the row of the window's kind, and whatever has no handler
// reaches the window's own procedure unchanged.

#include <array>

#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"

namespace mSkinner {

namespace {

// The interaction state of the toggles and combos, and of the headers, with the
// values it starts from. (The push button's state depends on the window and is
// given by AttachPushButton.)
constexpr StartValue kToggleState[] = {{kPropMouseFlag, 0}, {kPropOldState, 0}};
constexpr StartValue kHeaderState[] = {{kPropMouseFlag, 0}, {kPropHdIndex, -1}, {kPropHmIndex, -1}};

// The flat border in place of a sunken client edge, for every kind that does not
// paint its frame otherwise.
constexpr SkinHandler kFlatBorder = After<PaintFlatBorder>;

// What check boxes and option buttons share; each kind adds its own painting.
// A new caption is drawn by the control's own procedure at once, box and all,
// without a WM_PAINT, so each kind puts its box back after WM_SETTEXT as after a
// paint. (A new font is shown by a WM_PAINT, when the sender asks for one.)
constexpr KindHandlers ToggleHandlers() {
    return {.plainState = kToggleState,
            .ncPaint = kFlatBorder,
            .keyDown = After<ToggleKeyDown>,
            .keyUp = After<ToggleKeyUp>,
            .mouseMove = After<ToggleMouseMove>,
            .lButtonDown = After<TogglePress>,
            .lButtonUp = After<ToggleRelease>,
            .mouseLeave = After<ToggleLeave>};
}

// What combo boxes and drive lists share; each kind adds its own painting.
constexpr KindHandlers ComboHandlers() {
    return {.plainState = kToggleState,
            .windowPosChanging = After<ComboMoving>,
            .ncPaint = kFlatBorder,
            .mouseMove = After<ComboMouseMove>,
            .lButtonDown = After<ComboPress>,
            .lButtonUp = After<ComboRelease>,
            .mouseLeave = After<ComboLeave>};
}

constexpr KindHandlers HandlersOfKind(SkinKind kind) {
    switch (kind) {
    case SkinKind::Form:
        return {.attach = AttachDescendants, .detach = DetachDescendants, .ncPaint = kFlatBorder};
    case SkinKind::PushButton:
        return {.attach = AttachPushButton,
                .detach = DetachPushButton,
                .size = After<ResizeButtonImages>,
                .setFocus = After<ButtonFocus>,
                .killFocus = After<ButtonFocus>,
                .enable = After<ButtonEnable>,
                .paint = OnPaintPushButton,
                .ncPaint = kFlatBorder,
                .keyDown = After<ButtonKeyDown>,
                .keyUp = After<ButtonKeyUp>,
                .timer = Before<ButtonFadeStep>,
                .getDlgCode = OnGetDlgCode,
                .setStyle = OnSetStyle,
                .setText = After<ButtonTextChanged>,
                .setFont = After<ButtonFontChanged>,
                .mouseMove = After<ButtonMouseMove>,
                .lButtonDown = After<ButtonPress>,
                .lButtonUp = After<ButtonRelease>,
                .lButtonDblClk = After<ButtonPress>,
                .mouseLeave = After<ButtonLeave>};
    case SkinKind::ComboBox: {
        KindHandlers row = ComboHandlers();
        row.paint = OnPaintCombo;
        return row;
    }
    case SkinKind::DriveList: {
        KindHandlers row = ComboHandlers();
        row.paint = After<DrawOverOwnCombo>;
        return row;
    }
    case SkinKind::CheckBox: {
        KindHandlers row = ToggleHandlers();
        row.paint = After<RepaintCheckBox>;
        row.setText = After<RepaintCheckBox>;
        return row;
    }
    case SkinKind::OptionButton: {
        KindHandlers row = ToggleHandlers();
        row.setFocus = After<OptionFocus>;
        row.killFocus = After<OptionFocus>;
        row.paint = After<RepaintOptionButton>;
        row.setText = After<RepaintOptionButton>;
        return row;
    }
    case SkinKind::ProgressBar:
        return {.paint = OnPaintProgress, .ncPaint = OnNcPaintProgress};
    case SkinKind::Header:
        return {.plainState = kHeaderState,
                .paint = OnPaintHeader,
                .ncPaint = kFlatBorder,
                .mouseMove = After<HeaderMouseMove>,
                .lButtonDown = After<HeaderPress>,
                .lButtonUp = After<HeaderRelease>,
                .lButtonDblClk = After<HeaderPress>,
                .mouseLeave = After<HeaderLeave>};
    // A data list's frame is drawn with its client area; its own non-client
    // painting stays.
    case SkinKind::DataList:
        return {.paint = After<FrameList>};
    case SkinKind::DropList:
        return {.paint = After<FrameList>, .ncPaint = kFlatBorder};
    case SkinKind::Grid:
        return {.paint = After<FrameGrid>, .ncPaint = kFlatBorder};
    case SkinKind::Other:
        return {.ncPaint = kFlatBorder};
    }
    return {};
}

constexpr auto kHandlerTable = [] {
    std::array<KindHandlers, kSkinKindCount> table{};
    for (int32_t i = 0; i < kSkinKindCount; ++i)
        table[i] = HandlersOfKind(static_cast<SkinKind>(i));
    return table;
}();

// The entry of a row that handles the message, or null for a message no kind takes.
SkinHandler KindHandlers::*EntryFor(UINT message) {
    switch (message) {
    case WM_SIZE:
        return &KindHandlers::size;
    case WM_SETFOCUS:
        return &KindHandlers::setFocus;
    case WM_KILLFOCUS:
        return &KindHandlers::killFocus;
    case WM_ENABLE:
        return &KindHandlers::enable;
    case WM_PAINT:
        return &KindHandlers::paint;
    case WM_WINDOWPOSCHANGING:
        return &KindHandlers::windowPosChanging;
    case WM_NCPAINT:
        return &KindHandlers::ncPaint;
    case WM_KEYDOWN:
        return &KindHandlers::keyDown;
    case WM_KEYUP:
        return &KindHandlers::keyUp;
    case WM_TIMER:
        return &KindHandlers::timer;
    case WM_GETDLGCODE:
        return &KindHandlers::getDlgCode;
    case BM_SETSTYLE:
        return &KindHandlers::setStyle;
    case WM_SETTEXT:
        return &KindHandlers::setText;
    case WM_SETFONT:
        return &KindHandlers::setFont;
    case WM_MOUSEMOVE:
        return &KindHandlers::mouseMove;
    case WM_LBUTTONDOWN:
        return &KindHandlers::lButtonDown;
    case WM_LBUTTONUP:
        return &KindHandlers::lButtonUp;
    case WM_LBUTTONDBLCLK:
        return &KindHandlers::lButtonDblClk;
    case WM_MOUSELEAVE:
        return &KindHandlers::mouseLeave;
    default:
        return nullptr;
    }
}

LRESULT ByKind(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const SkinHandler KindHandlers::*entry = EntryFor(message);
    const SkinHandler handler = entry ? HandlersOf(WindowKind(window)).*entry : nullptr;
    if (!handler) return Forward(previous, window, message, wParam, lParam);
    return handler(previous, window, message, wParam, lParam);
}

// The other window of an activation: a message box or dialog taking it from us is
// skinned before it is first seen, when it is owned by this window or is a form.
void AttachActivated(HWND window, WPARAM, LPARAM lParam) {
    if (lParam == 0) return;
    const auto other = reinterpret_cast<HWND>(lParam);
    if (GetParent(other) == window || ClassifyWindow(other) == SkinKind::Form) AttachSkin(other);
}

// The modal dialog or menu that went idle, or the list about to be drawn (a combo
// box's drop-down list): skinned as they appear.
void AttachNamedWindow(HWND, WPARAM, LPARAM lParam) {
    if (lParam != 0) AttachSkin(reinterpret_cast<HWND>(lParam));
}

// A window created inside a skinned one after it was attached: a file dialog
// builds its folder view only after it has taken the activation, and the list view
// inside it adds its column header when the details view is chosen. Only the
// direct parent hears of a new window, and the windows the newcomer made for
// itself while being created are already there, so they are taken in with it.
void AttachNewChild(HWND, WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != WM_CREATE || lParam == 0) return;
    const auto child = reinterpret_cast<HWND>(lParam);
    AttachSkin(child);
    AttachDescendants(child);
}

// A click may have changed any check box or option button of the group. (The
// click may also have closed the window; then there is no group left.)
void RefreshToggleGroup(HWND window, WPARAM, LPARAM) {
    if (!IsWindow(window)) return;
    HWND parent = GetParent(window);
    EnumChildWindows(parent ? parent : window, RefreshToggleCallback, 0);
}

}  // namespace

const KindHandlers& HandlersOf(SkinKind kind) { return kHandlerTable[static_cast<int32_t>(kind)]; }

LRESULT CALLBACK SkinWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window) return 0;
    const auto previous = GetSkinHandle<WNDPROC>(window, kPropProcAddr);
    // Installed but no longer known (its properties were taken away): the system's
    // default keeps the window usable.
    if (!previous) return DefWindowProcW(window, message, wParam, lParam);

    switch (message) {
    case WM_DESTROY:
        // Descendants first, then the window itself; its own procedure then sees
        // the message as if the skin had never been there.
        DetachSkin(window);
        return Forward(previous, window, message, wParam, lParam);
    case WM_ACTIVATE:
        return Before<AttachActivated>(previous, window, message, wParam, lParam);
    case WM_ENTERIDLE:
    case WM_CTLCOLORLISTBOX:
        return After<AttachNamedWindow>(previous, window, message, wParam, lParam);
    case WM_PARENTNOTIFY:
        return After<AttachNewChild>(previous, window, message, wParam, lParam);
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE: {
        // High contrast turned on or off, or other colours chosen, while the
        // window is open: it and all it holds are drawn anew at once, both ways.
        // The system tells top-level windows only, and each of them repaints
        // what it holds. The change is noted before the window's own procedure
        // runs, which may paint at once.
        const bool change = NoteSystemColourChange(message, wParam);
        const LRESULT result = Forward(previous, window, message, wParam, lParam);
        if (change && IsWindow(window) && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0)
            RepaintInSystemColours(window);
        return result;
    }
    case WM_LBUTTONUP: {
        const LRESULT result = ByKind(previous, window, message, wParam, lParam);
        RefreshToggleGroup(window, wParam, lParam);
        return result;
    }
    default:
        return ByKind(previous, window, message, wParam, lParam);
    }
}

}  // namespace mSkinner
