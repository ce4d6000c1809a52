// SkinWndProc: every message of a skinned window passes here and is routed to the
// handler of its kind of work; everything else reaches the window's own procedure
// unchanged.

#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"
#include "skin/mSkinner.h"

namespace mSkinner {

namespace {

constexpr UINT_PTR kFadeTimerId = 1;
constexpr UINT kFadeTimerPeriodMs = 15;

}  // namespace

int32_t StartFadeTimer(HWND window) {
    if (GetSkinProp(window, kPropTimerId) != 0) return 0;
    const UINT_PTR id = SetTimer(window, kFadeTimerId, kFadeTimerPeriodMs, nullptr);
    SetSkinProp(window, kPropTimerId, static_cast<int32_t>(id));
    return static_cast<int32_t>(id);
}

int32_t StopFadeTimer(HWND window) {
    const int32_t id = GetSkinProp(window, kPropTimerId);
    if (id == 0) return 0;
    const BOOL stopped = KillTimer(window, static_cast<UINT_PTR>(id));
    SetSkinProp(window, kPropTimerId, 0);
    return stopped;
}

LRESULT OnActivate(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The other window of the activation: a message box or dialog taking it from
    // us is skinned before it is first seen.
    if (lParam != 0) {
        const auto other = reinterpret_cast<HWND>(lParam);
        if (GetParent(other) == window || ClassifyWindow(other) == SkinKind::Form)
            AttachSkin(other);
    }
    return Forward(previous, window, message, wParam, lParam);
}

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
    case WM_SIZE:
        return OnSize(previous, window, message, wParam, lParam);
    case WM_ACTIVATE:
        return OnActivate(previous, window, message, wParam, lParam);
    case WM_SETFOCUS:
        return OnSetFocus(previous, window, message, wParam, lParam);
    case WM_KILLFOCUS:
        return OnKillFocus(previous, window, message, wParam, lParam);
    case WM_ENABLE:
        return OnEnable(previous, window, message, wParam, lParam);
    case WM_PAINT:
        return OnPaint(previous, window, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING:
        return OnWindowPosChanging(previous, window, message, wParam, lParam);
    case WM_NCPAINT:
        return OnNcPaint(previous, window, message, wParam, lParam);
    case WM_KEYDOWN:
        return OnKeyDown(previous, window, message, wParam, lParam);
    case WM_KEYUP:
        return OnKeyUp(previous, window, message, wParam, lParam);
    case WM_TIMER:
        return OnTimer(previous, window, message, wParam, lParam);
    case WM_GETDLGCODE:
        return OnGetDlgCode(previous, window, message, wParam, lParam);
    case BM_SETSTYLE:
        return OnSetStyle(previous, window, message, wParam, lParam);
    case WM_ENTERIDLE:
    case WM_CTLCOLORLISTBOX: {
        // The modal dialog or menu that went idle, or the list about to be drawn
        // (a combo box's drop-down list): skinned as they appear.
        const LRESULT result = Forward(previous, window, message, wParam, lParam);
        if (lParam != 0) AttachSkin(reinterpret_cast<HWND>(lParam));
        return result;
    }
    case WM_PARENTNOTIFY: {
        // A window created inside a skinned one after it was attached: a file
        // dialog builds its folder view only after it has taken the activation, and
        // the list view inside it adds its column header when the details view is
        // chosen. Only the direct parent hears of a new window, and the windows the
        // newcomer made for itself while being created are already there, so they
        // are taken in with it.
        const LRESULT result = Forward(previous, window, message, wParam, lParam);
        if (LOWORD(wParam) == WM_CREATE && lParam != 0) {
            const auto child = reinterpret_cast<HWND>(lParam);
            AttachSkin(child);
            EnumChildWindows(child, AttachChildCallback, 0);
        }
        return result;
    }
    case WM_MOUSEMOVE:
        return OnMouseMove(previous, window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        return OnLButtonDown(previous, window, message, wParam, lParam);
    case WM_LBUTTONUP: {
        const LRESULT result = OnLButtonUp(previous, window, message, wParam, lParam);
        // A click may have changed any check box or option button of the group.
        // (The click may also have closed the window; then there is no group left.)
        if (IsWindow(window)) {
            HWND parent = GetParent(window);
            EnumChildWindows(parent ? parent : window, RefreshToggleCallback, 0);
        }
        return result;
    }
    case WM_LBUTTONDBLCLK:
        return OnLButtonDblClk(previous, window, message, wParam, lParam);
    case WM_MOUSELEAVE:
        return OnMouseLeave(previous, window, message, wParam, lParam);
    default:
        return Forward(previous, window, message, wParam, lParam);
    }
}

}  // namespace mSkinner
