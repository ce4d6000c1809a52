// Interaction states: hover, press, focus and enable of every skinned control, and
// the push button's fades with their timer. Each reaction here runs after the
// window's own procedure has seen the message (the table of handlers says so),
// so the skin draws over whatever the control drew for the same message and sees
// everything it changed meanwhile. The one exception is the fade step, which
// paints before the tick is passed on.

#include <windows.h>

#include <commctrl.h>

#include "skin/SkinDraw.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinInputSeams.h"
#include "skin/SkinMetrics.h"
#include "skin/SkinProps.h"
#include "skin/SpriteLayout.h"

namespace mSkinner {

namespace {

// Opacities of the push button's blends. A fade starts at one of these and rises
// by kFadeStep every tick until it has painted at the last level not above
// kFullOpacity; then the target image is on screen exactly.
constexpr int32_t kFadeStep = 3;
constexpr int32_t kFadeFromNothing = 0;
// After a click the pressed image is already there; the normal one comes back
// faster than a hover fades in.
constexpr int32_t kFadeAfterRelease = 60;
// Leaving shows the hover image once, half in, so the way back to normal starts
// from a hover look even when the hover fade had not got far.
constexpr int32_t kLeaveHoverOpacity = 140;

constexpr int32_t kComboZoneInset = 2;
constexpr int32_t kNoItem = -1;

InputSeams& Seams() { return CurrentInputSeams(); }

bool IsSpace(WPARAM key) { return key == VK_SPACE; }
bool LeftButtonHeld(WPARAM wParam) { return (wParam & MK_LBUTTON) != 0; }
int32_t MouseX(LPARAM lParam) { return LowWord(static_cast<int32_t>(lParam)); }
int32_t MouseY(LPARAM lParam) { return HighWord(static_cast<int32_t>(lParam)); }

// MOUSEFLAG goes 0 -> 1 once per visit, and that is when the leave notification
// is asked for: one request per notification.
void NoteMouseInside(HWND window) {
    if (GetSkinProp(window, kPropMouseFlag) != 0) return;
    SetSkinProp(window, kPropMouseFlag, 1);
    Seams().trackMouseLeave(window);
}

// ---- push buttons

void PaintPushButton(HWND window) { Seams().paintButton(window, nullptr); }

void ShowPushButton(HWND window, int32_t state, int32_t opacity) {
    SetSkinProp(window, kPropOldState, state);
    SetSkinProp(window, kPropAlphaLevel, opacity);
    PaintPushButton(window);
}

// A fade toward state. A fade already running keeps its timer and simply carries
// on from the new level toward the new image.
void FadePushButtonTo(HWND window, int32_t state, int32_t fromLevel) {
    SetSkinProp(window, kPropOldState, state);
    SetSkinProp(window, kPropAlphaLevel, fromLevel);
    StartFadeTimer(window);
}

// Pressing shows the pressed image at once. The level drops back to 0 so that a
// tick still on its way adds nothing over it.
void PressPushButton(HWND window) {
    StopFadeTimer(window);
    ShowPushButton(window, kStatePressed, kFullOpacity);
    SetSkinProp(window, kPropAlphaLevel, 0);
}

// A release ends the visit as far as hovering goes: the next move fades the
// hover image in again and asks for a new leave notification.
void ReleasePushButton(HWND window, int32_t fromLevel) {
    SetSkinProp(window, kPropMouseFlag, 0);
    FadePushButtonTo(window, kStateNormal, fromLevel);
}

// ---- check boxes and option buttons

void PaintToggle(HWND window, int32_t state, bool force) {
    if (WindowKind(window) == SkinKind::CheckBox)
        Seams().paintCheckBox(window, state, force);
    else
        Seams().paintOptionButton(window, state, force);
}

// ---- combo boxes and drive lists

bool InComboButtonZone(HWND window, LPARAM lParam) {
    if (WindowKind(window) == SkinKind::DriveList) return true;
    if (GetWindowLongA(window, GWL_STYLE) & kComboOwnFaceBit) return true;
    const WindowBounds bounds = GetWindowBounds(window);
    const int32_t buttonWidth = WindowMetric(window, SM_CXVSCROLL);
    const int32_t x = MouseX(lParam);
    const int32_t y = MouseY(lParam);
    return x >= bounds.width - buttonWidth - kComboZoneInset &&
           x <= bounds.width - kComboZoneInset && y >= kComboZoneInset &&
           y <= bounds.height - kComboZoneInset;
}

void PaintCombo(HWND window, int32_t state) {
    Seams().paintComboButton(window, nullptr, state, false);
}

// ---- headers

int32_t HeaderItemCount(HWND window) {
    return static_cast<int32_t>(SendMessageW(window, HDM_GETITEMCOUNT, 0, 0));
}

// The first item whose rectangle holds x, borders included; the header's height
// does not matter.
int32_t HeaderHitTest(HWND window, LPARAM lParam) {
    const int32_t x = MouseX(lParam);
    const int32_t count = HeaderItemCount(window);
    for (int32_t i = 0; i < count; ++i) {
        RECT item{};
        if (!SendMessageW(window, HDM_GETITEMRECT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(&item)))
            continue;
        if (item.left <= x && x <= item.right) return i;
    }
    return kNoItem;
}

void PaintHeader(HWND window, int32_t index, int32_t state) {
    Seams().paintHeaderItem(window, nullptr, index, state);
}

}  // namespace

// ---- the fade timer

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

// ---- the seams and the leave request

InputSeams DefaultInputSeams() {
    return InputSeams{&PaintButton,      &RenderButtonImages, &PaintCheckBox,   &PaintOptionButton,
                      &PaintComboButton, &PaintHeaderItem,    &TrackMouseLeave, &CursorOverWindow};
}

InputSeams& CurrentInputSeams() {
    static InputSeams seams = DefaultInputSeams();
    return seams;
}

bool CursorOverWindow(HWND window) {
    POINT cursor{};
    if (!GetCursorPos(&cursor)) return false;
    return WindowFromPoint(cursor) == window;
}

BOOL RequestMouseLeave(HWND window, bool throughUser32) {
    // The record's real size: on 64-bit Windows the window handle makes it 24
    // bytes, and the system refuses a record that claims any other size.
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
    return throughUser32 ? TrackMouseEvent(&request) : _TrackMouseEvent(&request);
}

void TrackMouseLeave(HWND window) { RequestMouseLeave(window, HasUserTrackMouseEvent()); }

// ---- push buttons

// The images carry the focus rectangle only while the button has the focus, so
// they are drawn again and the current state's new image faded in.
void ButtonFocus(HWND window, WPARAM, LPARAM) {
    Seams().renderButtonImages(window);
    SetSkinProp(window, kPropAlphaLevel, kFadeFromNothing);
    StartFadeTimer(window);
}

void ButtonEnable(HWND window, WPARAM wParam, LPARAM) {
    SetSkinProp(window, kPropOldState, wParam != 0 ? kStateNormal : kStateDisabled);
    PaintPushButton(window);
}

void ButtonKeyDown(HWND window, WPARAM wParam, LPARAM) {
    if (IsSpace(wParam)) PressPushButton(window);
}

void ButtonKeyUp(HWND window, WPARAM wParam, LPARAM) {
    if (IsSpace(wParam)) ReleasePushButton(window, kFadeFromNothing);
}

void ButtonFadeStep(HWND window, WPARAM, LPARAM) {
    const int32_t level = GetSkinProp(window, kPropAlphaLevel);
    PaintPushButton(window);
    const int32_t next = level + kFadeStep;
    if (next > kFullOpacity) {
        StopFadeTimer(window);
        SetSkinProp(window, kPropAlphaLevel, 0);
    } else {
        SetSkinProp(window, kPropAlphaLevel, next);
    }
}

void ButtonMouseMove(HWND window, WPARAM, LPARAM) {
    if (GetSkinProp(window, kPropMouseFlag) == 0) {
        NoteMouseInside(window);
        FadePushButtonTo(window, kStateHover, kFadeFromNothing);
        return;
    }
    // Held and dragged off the button (the button has the capture): the pressed
    // image stays, whole, with no fade behind it.
    if (!Seams().cursorOverWindow(window)) {
        StopFadeTimer(window);
        SetSkinProp(window, kPropAlphaLevel, kFullOpacity);
        PaintPushButton(window);
    }
}

void ButtonPress(HWND window, WPARAM, LPARAM) { PressPushButton(window); }

void ButtonRelease(HWND window, WPARAM, LPARAM) { ReleasePushButton(window, kFadeAfterRelease); }

void ButtonLeave(HWND window, WPARAM, LPARAM) {
    SetSkinProp(window, kPropMouseFlag, 0);
    ShowPushButton(window, kStateHover, kLeaveHoverOpacity);
    FadePushButtonTo(window, kStateNormal, kFadeFromNothing);
}

// ---- check boxes and option buttons

void OptionFocus(HWND window, WPARAM, LPARAM) { PaintToggle(window, kStateNormal, true); }

void ToggleKeyDown(HWND window, WPARAM wParam, LPARAM) {
    if (IsSpace(wParam)) PaintToggle(window, kStatePressed, false);
}

void ToggleKeyUp(HWND window, WPARAM wParam, LPARAM) {
    if (IsSpace(wParam)) PaintToggle(window, kStateNormal, false);
}

void ToggleMouseMove(HWND window, WPARAM wParam, LPARAM) {
    NoteMouseInside(window);
    PaintToggle(window, LeftButtonHeld(wParam) ? kStatePressed : kStateHover, true);
}

void TogglePress(HWND window, WPARAM, LPARAM) { PaintToggle(window, kStatePressed, false); }

void ToggleRelease(HWND window, WPARAM, LPARAM) { PaintToggle(window, kStateNormal, false); }

void ToggleLeave(HWND window, WPARAM, LPARAM) {
    SetSkinProp(window, kPropMouseFlag, 0);
    PaintToggle(window, kStateNormal, false);
}

// ---- combo boxes and drive lists

void ComboMoving(HWND window, WPARAM, LPARAM) { PaintCombo(window, kStateNormal); }

void ComboMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    NoteMouseInside(window);
    int32_t state = kStateNormal;
    if (InComboButtonZone(window, lParam))
        state = LeftButtonHeld(wParam) ? kStatePressed : kStateHover;
    PaintCombo(window, state);
}

void ComboPress(HWND window, WPARAM, LPARAM lParam) {
    if (InComboButtonZone(window, lParam)) PaintCombo(window, kStatePressed);
}

// Released over the combo, the button is under the cursor as far as the skin can
// tell; released elsewhere after a capture, it is left normal.
void ComboRelease(HWND window, WPARAM, LPARAM) {
    PaintCombo(window, Seams().cursorOverWindow(window) ? kStateHover : kStateNormal);
}

void ComboLeave(HWND window, WPARAM, LPARAM) {
    SetSkinProp(window, kPropMouseFlag, 0);
    PaintCombo(window, kStateNormal);
}

// ---- headers

void HeaderMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    NoteMouseInside(window);
    const int32_t hit = HeaderHitTest(window, lParam);
    const int32_t hot = GetSkinProp(window, kPropHmIndex);
    const int32_t down = GetSkinProp(window, kPropHdIndex);
    if (hot == hit) return;
    if (hot >= 0 && hot != down) PaintHeader(window, hot, kStateNormal);
    // While the button is held the hot item stays as it was: only the item held
    // down shows, pressed, when the cursor is back over it.
    if (LeftButtonHeld(wParam)) {
        if (hit == down) PaintHeader(window, hit, kStatePressed);
        return;
    }
    SetSkinProp(window, kPropHmIndex, hit);
    PaintHeader(window, hit, kStateHover);
}

void HeaderPress(HWND window, WPARAM, LPARAM lParam) {
    if (HeaderItemCount(window) < 1) return;
    const int32_t hit = HeaderHitTest(window, lParam);
    SetSkinProp(window, kPropHdIndex, hit);
    if (hit >= 0) PaintHeader(window, hit, kStatePressed);
}

void HeaderRelease(HWND window, WPARAM, LPARAM) {
    const int32_t down = GetSkinProp(window, kPropHdIndex);
    SetSkinProp(window, kPropHdIndex, kNoItem);
    if (down >= 0)
        PaintHeader(window, down, Seams().cursorOverWindow(window) ? kStateHover : kStateNormal);
}

void HeaderLeave(HWND window, WPARAM, LPARAM) {
    const int32_t hot = GetSkinProp(window, kPropHmIndex);
    SetSkinProp(window, kPropMouseFlag, 0);
    SetSkinProp(window, kPropHdIndex, kNoItem);
    SetSkinProp(window, kPropHmIndex, kNoItem);
    if (hot >= 0) PaintHeader(window, hot, kStateNormal);
}

BOOL CALLBACK RefreshToggleCallback(HWND window, LPARAM) {
    if (!GetPropA(window, kPropProcAddr)) return TRUE;
    if (IsToggleKind(WindowKind(window))) PaintToggle(window, kStateNormal, true);
    return TRUE;
}

}  // namespace mSkinner
