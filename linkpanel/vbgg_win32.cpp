#include "linkpanel/vbgg_win32.h"

#include <windowsx.h>
#include <commctrl.h>
#include <oleacc.h>

#include <array>
#include <string>
#include <utility>

#include "linkpanel/LinkUrls.h"
#include "linkpanel/OpenUrl.h"
#include "linkpanel/PanelDate.h"
#include "linkpanel/vbgg_items_win32.h"
#include "common/AccessibleBase_win32.h"
#include "common/DottedBox_win32.h"
#include "common/DpiLayout_win32.h"
#include "common/HighContrast_win32.h"
#include "common/ScreenDpi_win32.h"
#include "common/WideText_win32.h"

namespace vbgg {

namespace {

constexpr COLORREF kLinkBlue = RGB(0, 0, 192);
constexpr COLORREF kLinkRed = RGB(255, 0, 0);
constexpr COLORREF kSearchLabelBack = RGB(192, 192, 255);
constexpr COLORREF kSearchLabelText = RGB(0, 0, 0);

constexpr wchar_t kSearchText[] = L"减肥";
constexpr wchar_t kSearchLabelCaption[] = L"淘宝+更多搜索";
constexpr std::array<const wchar_t*, kLinkCount> kLinkCaptions = {
    L"淘宝特卖", L"商城导航", L"淘宝排行", L"皇冠店铺", L"实惠抢购"};
constexpr wchar_t kLabelFace[] = L"宋体";

// The layout as it was designed, in twips (1/1440 inch; 15 to a pixel at 96 DPI).
constexpr TwipsBox kSearchBoxTwips = {120, 120, 2415, 270};
constexpr TwipsBox kSearchLabelTwips = {2640, 120, 1575, 270};
constexpr std::array<TwipsBox, kLinkCount> kLinkTwips = {{
    {120, 480, 735, 255},
    {960, 480, 735, 255},
    {1800, 480, 735, 255},
    {2640, 480, 735, 255},
    {3480, 480, 735, 255},
}};

constexpr int kSearchBoxId = 1;

// What lies under a point of the panel. The labels have no windows of their own, so
// the panel answers for them; the search box is a real child window.
enum Spot : int {
    kNowhere = -3,  // outside the panel
    kSearchBox = -2,
    kBareSurface = -1,
    // 0 .. kLinkCount - 1: the link labels
    kSearchLabel = kLinkCount,
};

bool IsLabel(int spot) { return spot >= 0 && spot <= kSearchLabel; }

struct Panel {
    HWND window = nullptr;
    HWND searchBox = nullptr;
    DpiFont searchLabelFont;
    DpiFont linkFont;
    // The search box's font at a DPI other than the system's (at the system's it
    // keeps the stock GUI font). The panel goes after its box, so the box never
    // outlives it.
    DpiFont searchBoxFont;
    RECT searchLabel{};
    std::array<RECT, kLinkCount> links{};
    std::array<bool, kLinkCount> red{};
    int pressed = kNowhere;  // the label a left press started on, until its release

    // The keyboard: the item (vbgg_items_win32.h) that shows the focus mark while
    // the panel itself holds the keyboard; the one to mark when it gets it back from
    // another window (a message box, another program); the one Tab is bringing it to.
    int focusItem = items::kNone;
    int itemToRestore = items::kNone;
    int itemToFocus = items::kNone;

    IAccessible* accessible = nullptr;  // made on the first WM_GETOBJECT
};

// Sent to the panel to open an item after the current message (accessibility's
// default action).
constexpr UINT kOpenItemMessage = WM_USER + 1;

// ---------------------------------------------------------------------------------
// The hand cursor. '#' black, 'o' white, '.' transparent; the fingertip is at (6, 0).

constexpr char kHandArt[32][33] = {
    "......##........................", ".....#oo#.......................",
    ".....#oo#.......................", ".....#oo#.......................",
    ".....#oo#.......................", ".....#oo###.....................",
    ".....#oo#oo###..................", ".....#oo#oo#oo##................",
    ".....#oo#oo#oo#o#...............", ".###.#oo#oo#oo#oo#..............",
    ".#oo##ooooooooooo#..............", ".#ooo#ooooooooooo#..............",
    "..#oooooooooooooo#..............", "...#ooooooooooooo#..............",
    "...#ooooooooooooo#..............", "....#oooooooooooo#..............",
    "....#ooooooooooo#...............", ".....#oooooooooo#...............",
    ".....#oooooooooo#...............", "......#oooooooo#................",
    "......#oooooooo#................", "......##########................",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
    "................................", "................................",
};
constexpr int kHandHotX = 6;
constexpr int kHandHotY = 0;

// A monochrome cursor is two 1-bit masks, rows of 4 bytes, leftmost pixel in the high
// bit: AND 1 / XOR 0 leaves the screen alone, AND 0 / XOR 0 is black, AND 0 / XOR 1
// is white.
struct CursorMasks {
    std::array<BYTE, 32 * 4> andBits{};
    std::array<BYTE, 32 * 4> xorBits{};
};

constexpr CursorMasks MasksFromArt() {
    CursorMasks masks;
    for (int y = 0; y < 32; ++y) {
        if (kHandArt[y][32] != '\0') throw "every row of the hand is 32 pixels wide";
        for (int x = 0; x < 32; ++x) {
            const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            const int at = y * 4 + x / 8;
            switch (kHandArt[y][x]) {
            case '.':
                masks.andBits[at] |= bit;
                break;
            case 'o':
                masks.xorBits[at] |= bit;
                break;
            case '#':
                break;
            default:
                throw "the hand is drawn in '.', '#' and 'o' only";
            }
        }
    }
    return masks;
}
constexpr CursorMasks kHandMasks = MasksFromArt();
static_assert(kHandArt[kHandHotY][kHandHotX] == '#', "the hot spot is on the fingertip");

// ---------------------------------------------------------------------------------

ATOM g_panelClass = 0;

// The state of a panel; nullptr for any window that is not one.
Panel* PanelOf(HWND window) {
    if (!window || !g_panelClass ||
        GetClassLongPtrW(window, GCW_ATOM) != static_cast<ULONG_PTR>(g_panelClass)) {
        return nullptr;
    }
    return reinterpret_cast<Panel*>(GetWindowLongPtrW(window, 0));
}

// tenthsOfPoint: 105 for 10.5 pt. The face is asked for by its Chinese name with the
// GB2312 character set, so a system without it still picks a Chinese font.
LOGFONTW LabelFont(int tenthsOfPoint, bool underline, int32_t dpi) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(tenthsOfPoint, dpi, 720);
    font.lfWeight = FW_NORMAL;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfCharSet = GB2312_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    lstrcpynW(font.lfFaceName, kLabelFace, LF_FACESIZE);
    return font;
}

std::u16string Keyword(HWND searchBox) { return WindowText(searchBox); }

// Two pages, the guide site's first. The keyword is read again for the second
// address, and nothing of the panel is touched after the first page has been asked
// for: an opener is free to pump messages.
void Search(HWND searchBox) {
    OpenUrl(GuideSearchUrl(Keyword(searchBox)));
    OpenUrl(ShopSearchUrl(Keyword(searchBox)));
}

int SpotAt(const Panel& panel, POINT at) {
    RECT client;
    GetClientRect(panel.window, &client);
    if (!PtInRect(&client, at)) return kNowhere;
    for (int i = 0; i < kLinkCount; ++i) {
        if (PtInRect(&panel.links[i], at)) return i;
    }
    if (PtInRect(&panel.searchLabel, at)) return kSearchLabel;
    RECT box;
    GetWindowRect(panel.searchBox, &box);
    MapWindowPoints(HWND_DESKTOP, panel.window, reinterpret_cast<POINT*>(&box), 2);
    if (PtInRect(&box, at)) return kSearchBox;
    return kBareSurface;
}

void SetLinkRed(Panel& panel, int index, bool red) {
    if (panel.red[index] == red) return;
    panel.red[index] = red;
    InvalidateRect(panel.window, &panel.links[index], FALSE);
}

// A label turns red when the mouse moves over it and stays red until the mouse moves
// over the bare surface, which turns all five blue again. The search box and the
// search label leave the colours alone, and so does a move outside the panel (seen
// while the panel holds the capture).
void OnMouseMove(Panel& panel, POINT at) {
    const int spot = SpotAt(panel, at);
    if (spot >= 0 && spot < kLinkCount) {
        SetLinkRed(panel, spot, true);
    } else if (spot == kBareSurface) {
        for (int i = 0; i < kLinkCount; ++i) SetLinkRed(panel, i, false);
    }
}

// A click is a press and a release on the same label: a release elsewhere opens
// nothing.
// Only the first press of a double-click counts: its second half arrives as
// WM_LBUTTONDBLCLK, which starts nothing, so a double-click opens one page.
void OnButtonUp(Panel& panel, POINT at) {
    const int pressed = std::exchange(panel.pressed, kNowhere);
    if (GetCapture() == panel.window) ReleaseCapture();
    if (!IsLabel(pressed) || SpotAt(panel, at) != pressed) return;
    if (pressed == kSearchLabel) {
        Search(panel.searchBox);
    } else {
        OpenUrl(LinkUrl(pressed));
    }
}

// The colours the panel paints in: its own, or the system's when a person has
// asked for high contrast.
struct Palette {
    bool system;
    COLORREF Link(bool red) const {
        if (system) return GetSysColor(COLOR_HOTLIGHT);
        return red ? kLinkRed : kLinkBlue;
    }
    COLORREF ButtonBack() const { return system ? GetSysColor(COLOR_BTNFACE) : kSearchLabelBack; }
    COLORREF ButtonText() const { return system ? GetSysColor(COLOR_BTNTEXT) : kSearchLabelText; }
    HBRUSH Surface() const { return GetSysColorBrush(system ? COLOR_WINDOW : COLOR_BTNFACE); }
};

int SpotOfItem(int item) {
    return item == items::kSearchButton ? kSearchLabel : item - items::kFirstLink;
}

// The focus mark: a dotted line, every other pixel, in the item's own text colour.
// Around a link it runs one pixel outside its label and its text (a wider font's
// text may pass the label); on the search button just inside the button's frame.
RECT MarkRect(const Panel& panel, HDC dc, int item) {
    if (item == items::kSearchButton) {
        RECT mark = panel.searchLabel;
        InflateRect(&mark, -2, -2);
        return mark;
    }
    const int link = item - items::kFirstLink;
    RECT text = panel.links[link];
    const HGDIOBJ old = panel.linkFont.Get() ? SelectObject(dc, panel.linkFont.Get()) : nullptr;
    DrawTextW(dc, kLinkCaptions[link], -1, &text,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    if (old) SelectObject(dc, old);
    RECT mark;
    UnionRect(&mark, &panel.links[link], &text);
    InflateRect(&mark, 1, 1);
    return mark;
}

// The part of the panel a mark change touches.
void InvalidateMark(const Panel& panel, int item) {
    if (item == items::kNone) return;
    HDC dc = GetDC(panel.window);
    RECT mark = MarkRect(panel, dc, item);
    ReleaseDC(panel.window, dc);
    InflateRect(&mark, 1, 1);
    InvalidateRect(panel.window, &mark, FALSE);
}

void Paint(const Panel& panel, HDC dc) {
    const Palette palette{HighContrastOn()};
    RECT client;
    GetClientRect(panel.window, &client);
    FillRect(dc, &client, palette.Surface());

    const int savedDc = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);

    // The search label: centred black text on light blue in a one-pixel black frame.
    RECT label = panel.searchLabel;
    if (HBRUSH back = CreateSolidBrush(palette.ButtonBack())) {
        FillRect(dc, &label, back);
        DeleteObject(back);
    }
    if (HBRUSH frame = CreateSolidBrush(palette.ButtonText())) {
        FrameRect(dc, &label, frame);
        DeleteObject(frame);
    }
    InflateRect(&label, -1, -1);
    if (panel.searchLabelFont.Get()) SelectObject(dc, panel.searchLabelFont.Get());
    SetTextColor(dc, palette.ButtonText());
    DrawTextW(dc, kSearchLabelCaption, -1, &label,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // The links, left and top aligned in their boxes. Not clipped to their boxes: a font a shade wider than the designer's must not lose its last stroke.
    if (panel.linkFont.Get()) SelectObject(dc, panel.linkFont.Get());
    for (int i = 0; i < kLinkCount; ++i) {
        RECT box = panel.links[i];
        SetTextColor(dc, palette.Link(panel.red[i]));
        DrawTextW(dc, kLinkCaptions[i], -1, &box,
                  DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }

    if (panel.focusItem != items::kNone) {
        const COLORREF ink = panel.focusItem == items::kSearchButton
                                 ? palette.ButtonText()
                                 : palette.Link(panel.red[SpotOfItem(panel.focusItem)]);
        const RECT mark = MarkRect(panel, dc, panel.focusItem);
        DrawDottedBox(dc, mark.left, mark.top, mark.right - mark.left, mark.bottom - mark.top, ink);
    }
    RestoreDC(dc, savedDc);
}

// ---------------------------------------------------------------------------------
// The keyboard. Tab reaches the search button and the links after the search box
// (RouteTabKey); the panel window itself then holds the keyboard and shows which
// of them has it with the focus mark.

// Opens an item as a click on it does.
void OpenItem(const Panel& panel, int item) {
    if (item == items::kSearchButton)
        Search(panel.searchBox);
    else if (items::IsLink(item))
        OpenUrl(LinkUrl(item - items::kFirstLink));
}

// Moves the mark and tells screen readers which element now has the keyboard.
void MarkItem(Panel& panel, int item) {
    if (panel.focusItem == item) return;
    InvalidateMark(panel, panel.focusItem);
    panel.focusItem = item;
    InvalidateMark(panel, item);
    if (item != items::kNone)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, panel.window, OBJID_CLIENT, items::ChildId(item));
}

void FocusItem(Panel& panel, int item) {
    if (GetFocus() == panel.window) {
        MarkItem(panel, item);
        return;
    }
    panel.itemToFocus = item;
    SetFocus(panel.window);
    panel.itemToFocus = items::kNone;
}

// Gives the keyboard to a control as the dialog navigation does: an edit's text is
// selected whole, ready to be typed over.
void FocusControl(HWND control) {
    if (!control) return;
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

void OnSetFocus(Panel& panel) {
    int item = panel.itemToFocus != items::kNone ? panel.itemToFocus : panel.itemToRestore;
    panel.itemToRestore = items::kNone;
    if (item == items::kNone) {
        // Focus given to the panel as a whole belongs to its search box.
        SetFocus(panel.searchBox);
        return;
    }
    MarkItem(panel, item);
}

void OnKillFocus(Panel& panel, HWND next) {
    // Going to another window altogether (a message box, another program), the
    // item gets the keyboard back when the window does; within the window, Tab or
    // a click decided otherwise.
    const HWND root = GetAncestor(panel.window, GA_ROOT);
    const bool elsewhere = !next || GetAncestor(next, GA_ROOT) != root;
    panel.itemToRestore = elsewhere ? panel.focusItem : items::kNone;
    MarkItem(panel, items::kNone);
}

void OnKeyDown(Panel& panel, WPARAM key, LPARAM flags) {
    const int item = panel.focusItem;
    if (item == items::kNone) return;
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        // One page per press, however long the key is held.
        if (!(flags & (1 << 30))) OpenItem(panel, item);
        break;
    case VK_LEFT:
    case VK_UP:
        if (item > items::kSearchButton) MarkItem(panel, item - 1);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        if (item < items::kCount - 1) MarkItem(panel, item + 1);
        break;
    }
}

// The search box keeps its own behaviour except for three things: Enter searches
// (and must not reach the box as a character: a one-line box has no use for it and
// beeps), a double-click searches after selecting as usual, and the box asks for the
// Enter key itself, so a dialog-style message loop does not turn it into "OK".
LRESULT CALLBACK SearchBoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
    switch (msg) {
    case WM_NCDESTROY:
        RemoveWindowSubclass(box, SearchBoxProc, 0);
        break;
    case WM_GETDLGCODE: {
        LRESULT code = DefSubclassProc(box, msg, wParam, lParam);
        const MSG* pending = reinterpret_cast<const MSG*>(lParam);
        if (pending && (pending->message == WM_KEYDOWN || pending->message == WM_CHAR) &&
            pending->wParam == VK_RETURN) {
            code |= DLGC_WANTMESSAGE;
        }
        return code;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            Search(box);
            return 0;
        }
        break;
    case WM_CHAR:
        // '\r' from Enter, '\n' from Ctrl+Enter.
        if (wParam == L'\r' || wParam == L'\n') return 0;
        break;
    case WM_LBUTTONDBLCLK: {
        const LRESULT result = DefSubclassProc(box, msg, wParam, lParam);
        Search(box);
        return result;
    }
    }
    return DefSubclassProc(box, msg, wParam, lParam);
}

// The search box keeps the system's own GUI font. That stock font is made for the
// system DPI: at another DPI the box is given a copy in the size for it.
void SetSearchBoxFont(Panel& panel, int32_t dpi) {
    const auto show = [&panel](HGDIOBJ font) {
        SendMessageW(panel.searchBox, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    };
    const int32_t system = ScreenDpi();
    LOGFONTW font{};
    if (dpi != system && GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) {
        font.lfHeight = MulDiv(font.lfHeight, dpi, system);
        if (panel.searchBoxFont.Remake(font, show)) return;
    }
    panel.searchBoxFont.Release([&show] { show(GetStockObject(DEFAULT_GUI_FONT)); });
}

// The panel's contents at `dpi`: the search box, the search label and the links
// where their twips put them, and the fonts in their sizes there. The panel's own
// place and size are its parent's to set.
void LayOut(Panel& panel, int32_t dpi) {
    // The labels have no windows: their fonts are only selected while the panel
    // paints, and it paints again below.
    const auto paintedOnly = [](HFONT) {};
    panel.searchLabelFont.Remake(LabelFont(105, false, dpi), paintedOnly);
    panel.linkFont.Remake(LabelFont(90, true, dpi), paintedOnly);
    panel.searchLabel = PixelRect(kSearchLabelTwips, dpi);
    for (int i = 0; i < kLinkCount; ++i) panel.links[i] = PixelRect(kLinkTwips[i], dpi);

    const RECT box = PixelRect(kSearchBoxTwips, dpi);
    SetWindowPos(panel.searchBox, nullptr, box.left, box.top, box.right - box.left,
                 box.bottom - box.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetSearchBoxFont(panel, dpi);
    InvalidateRect(panel.window, nullptr, TRUE);
}

bool OnCreate(HWND window) {
    auto* panel = new Panel;
    panel->window = window;
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(panel));

    // Placed by LayOut, at the system DPI the panel is made at.
    panel->searchBox = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", kSearchText,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, 0, 0, 0, 0, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSearchBoxId)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)), nullptr);
    if (!panel->searchBox) return false;
    SetWindowSubclass(panel->searchBox, SearchBoxProc, 0, 0);
    LayOut(*panel, ScreenDpi());
    return true;
}

// The panel's accessible object, handed over as WM_GETOBJECT asks. The hand-over
// goes through COM, which this thread may not have started yet.
LRESULT AnswerGetObject(Panel& panel, WPARAM flags) {
    if (!panel.accessible) panel.accessible = NewPanelAccessible(panel.window);
    return HandOverAccessible(panel.accessible, flags);
}

void OnNcDestroy(HWND window) {
    Panel* panel = PanelOf(window);
    SetWindowLongPtrW(window, 0, 0);
    if (!panel) return;
    if (panel->accessible) {
        // A screen reader may still hold it: from now on it answers that the
        // panel is gone.
        DisconnectPanelAccessible(panel->accessible);
        panel->accessible->Release();
    }
    delete panel;
}

LRESULT CALLBACK PanelProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) return OnCreate(window) ? 0 : -1;
    Panel* panel = PanelOf(window);
    if (!panel) return DefWindowProcW(window, msg, wParam, lParam);

    switch (msg) {
    case WM_NCDESTROY:
        OnNcDestroy(window);
        return DefWindowProcW(window, msg, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;  // Paint fills the whole surface
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(*panel, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(*panel, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_SETFOCUS:
        OnSetFocus(*panel);
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(*panel, reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_GETDLGCODE: {
        // The arrows move between the items, Enter opens one (the dialog navigation
        // would make it "OK"), and typed characters are no mnemonics here.
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        const MSG* pending = reinterpret_cast<const MSG*>(lParam);
        if (pending && pending->wParam == VK_RETURN &&
            (pending->message == WM_KEYDOWN || pending->message == WM_CHAR))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN:
        OnKeyDown(*panel, wParam, lParam);
        return 0;
    case WM_CHAR:
        return 0;
    case kOpenItemMessage:
        OpenItem(*panel, static_cast<int>(wParam));
        return 0;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
            const LRESULT answer = AnswerGetObject(*panel, wParam);
            if (answer > 0) return answer;
        }
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(*panel, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONDOWN:
        panel->pressed = SpotAt(*panel, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (IsLabel(panel->pressed)) SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        OnButtonUp(*panel, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken away mid-click (a message box, another window): no click.
        if (reinterpret_cast<HWND>(lParam) != window) panel->pressed = kNowhere;
        return 0;
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT) {
            POINT at;
            GetCursorPos(&at);
            ScreenToClient(window, &at);
            if (IsLabel(SpotAt(*panel, at))) {
                SetCursor(HandCursor());
                return TRUE;
            }
        }
        break;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

ATOM RegisterPanelClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = PanelProc;
    wc.cbWndExtra = sizeof(Panel*);
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
}

}  // namespace

HCURSOR HandCursor() {
    static const HCURSOR hand =
        CreateCursor(GetModuleHandleW(nullptr), kHandHotX, kHandHotY, 32, 32,
                     kHandMasks.andBits.data(), kHandMasks.xorBits.data());
    return hand;
}

namespace items {

const wchar_t* Caption(int item) {
    if (item == kSearchButton) return kSearchLabelCaption;
    return IsLink(item) ? kLinkCaptions[item - kFirstLink] : L"";
}

bool IsPanel(HWND window) { return PanelOf(window) != nullptr; }

HWND SearchBox(HWND panel) { return vbgg::SearchBox(panel); }

RECT Rect(HWND window, int item) {
    const Panel* panel = PanelOf(window);
    if (!panel || item < 0 || item >= kCount) return RECT{};
    return item == kSearchButton ? panel->searchLabel : panel->links[item - kFirstLink];
}

int At(HWND window, POINT client) {
    const Panel* panel = PanelOf(window);
    if (!panel) return kNone;
    const int spot = SpotAt(*panel, client);
    if (spot == kSearchLabel) return kSearchButton;
    return spot >= 0 && spot < kLinkCount ? kFirstLink + spot : kNone;
}

int Focused(HWND window) {
    const Panel* panel = PanelOf(window);
    return panel && GetFocus() == window ? panel->focusItem : kNone;
}

void Focus(HWND window, int item) {
    if (Panel* panel = PanelOf(window); panel && item >= 0 && item < kCount)
        FocusItem(*panel, item);
}

void PostOpen(HWND window, int item) {
    PostMessageW(window, kOpenItemMessage, static_cast<WPARAM>(item), 0);
}

}  // namespace items

bool RouteTabKey(HWND panelWindow, const MSG& msg) {
    Panel* panel = PanelOf(panelWindow);
    if (!panel || msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    if (!IsWindowVisible(panelWindow) || !IsWindowEnabled(panelWindow)) return false;
    const bool back = GetKeyState(VK_SHIFT) < 0;
    const HWND root = GetAncestor(panelWindow, GA_ROOT);
    const HWND focus = GetFocus();
    constexpr int kLastItem = items::kCount - 1;

    if (focus == panel->searchBox) {
        if (back) return false;  // the dialog navigation takes it back out of the panel
        FocusItem(*panel, items::kSearchButton);
        return true;
    }
    if (focus == panelWindow && panel->focusItem != items::kNone) {
        const int item = panel->focusItem;
        if (back && item == items::kSearchButton) {
            FocusControl(panel->searchBox);
        } else if (!back && item == kLastItem) {
            // On to whatever follows the panel: the control after its search box.
            FocusControl(GetNextDlgTabItem(root, panel->searchBox, FALSE));
        } else {
            FocusItem(*panel, back ? item - 1 : item + 1);
        }
        return true;
    }
    // Shift+Tab into the panel from the control after it comes to the last link,
    // not to the search box the dialog navigation would pick.
    if (back && focus && focus != root && IsChild(root, focus) && !IsChild(panelWindow, focus) &&
        focus != panelWindow) {
        const LRESULT wants =
            SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
        if (wants & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
        if (GetNextDlgTabItem(root, focus, TRUE) != panel->searchBox) return false;
        FocusItem(*panel, kLastItem);
        return true;
    }
    return false;
}

HWND Create(HWND parent, int x, int y, int width, int height, int id) {
    if (!g_panelClass) g_panelClass = RegisterPanelClass();
    if (!g_panelClass) return nullptr;
    return CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN, x, y,
                           width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void ApplyDateRule(HWND panel, int32_t todaySerial) {
    ShowWindow(panel, PanelShownOn(todaySerial) ? SW_SHOWNA : SW_HIDE);
}

void ApplyDateRule(HWND panel) { ApplyDateRule(panel, TodayLocalSerial()); }

HWND SearchBox(HWND panel) {
    const Panel* state = PanelOf(panel);
    return state ? state->searchBox : nullptr;
}

COLORREF LinkColor(HWND panel, int index) {
    const Panel* state = PanelOf(panel);
    if (!state || index < 0 || index >= kLinkCount) return CLR_INVALID;
    return state->red[index] ? kLinkRed : kLinkBlue;
}

void SetDpi(HWND panel, int32_t dpi) {
    Panel* state = PanelOf(panel);
    if (!state || dpi <= 0) return;
    LayOut(*state, dpi);
}

}  // namespace vbgg
