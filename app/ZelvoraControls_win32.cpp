#include "app/ZelvoraControls_win32.h"

#include <commctrl.h>

#include <string>

#include "common/WideText_win32.h"

// ---- The frame ----

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETFONT:
        SetWindowLongPtrW(hwnd, 0, static_cast<LONG_PTR>(wParam));
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(hwnd, 0);
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcW(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, 0)));
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        RECT box = rc;
        box.top += tm.tmHeight / 2;
        DrawEdge(dc, &box, EDGE_ETCHED, BF_RECT);

        const std::u16string caption = WindowText(hwnd);
        if (!caption.empty()) {
            SIZE size;
            GetTextExtentPoint32W(dc, Wide(caption), static_cast<int>(caption.size()), &size);
            RECT behind = {6, 0, 6 + size.cx + 4, tm.tmHeight};
            FillRect(dc, &behind, GetSysColorBrush(COLOR_BTNFACE));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            TextOutW(dc, 8, 0, Wide(caption), static_cast<int>(caption.size()));
        }
        SelectObject(dc, oldFont);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE:
        // A multi-line edit in a dialog-style loop posts WM_CLOSE to its parent
        // on Esc; closing would take the data box and the user's text with it.
        // Only the user closes the program, and that is the main window's close.
        return 0;
    // A frame contains Text1: what the data box tells its parent belongs to
    // the window.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        return SendMessageW(GetParent(hwnd), msg, wParam, lParam);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- The data box: Tab leaves it, as in every other control of the window ----

namespace {

LRESULT CALLBACK DataBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR) {
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, DataBoxProc, 0);
    LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
    if (msg == WM_GETDLGCODE) {
        // A multi-line edit asks for every key; give Tab back to the dialog
        // navigation and keep Enter, which starts a new line.
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
            result &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    }
    return result;
}

}  // namespace

void SubclassDataBox(HWND dataBox) { SetWindowSubclass(dataBox, DataBoxProc, 0, 0); }
