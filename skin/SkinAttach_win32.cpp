// How a window enters and leaves the skin: classification, the properties of each
// kind, the push button's image surfaces and region, the subclassing itself, and
// the module-wide count that decides when the shared sprites go.

#include <span>

#include "skin/SkinDraw.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinProps.h"
#include "skin/SkinSprites.h"
#include "skin/mSkinner.h"

namespace mSkinner {

namespace {

bool g_skinInitialised = false;
bool g_hasUserTrackMouseEvent = false;
int32_t g_skinnedWindowCount = 0;

constexpr int32_t kImageCount = 4;
constexpr LONG kOwnerDrawButton = 11;  // BS_OWNERDRAW
constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_INTERNALPAINT;

// A window of another process may take the activation from ours (the user switches
// programs). Its procedure cannot be replaced from here, so it is never touched:
// no properties, no count, no enumeration of its children. A handle whose window
// is gone by the time its message arrives belongs to no process and is refused the
// same way; counted, it would keep the sprites alive for good.
bool BelongsToThisProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

// The interaction state of the kinds that carry one beside the push button, with
// the values it starts from. Attach gives exactly these and detach takes exactly
// these away, so the two cannot drift apart.
struct StartValue {
    const char* name;
    int32_t value;
};
constexpr StartValue kToggleState[] = {{kPropMouseFlag, 0}, {kPropOldState, 0}};
constexpr StartValue kHeaderState[] = {{kPropMouseFlag, 0}, {kPropHdIndex, -1}, {kPropHmIndex, -1}};

std::span<const StartValue> PlainStateOf(SkinKind kind) {
    switch (kind) {
    case SkinKind::ComboBox:
    case SkinKind::DriveList:
    case SkinKind::CheckBox:
    case SkinKind::OptionButton:
        return kToggleState;
    case SkinKind::Header:
        return kHeaderState;
    default:
        return {};
    }
}

void AttachPushButton(HWND window) {
    HDC windowDc = GetWindowDC(window);
    const WindowBounds bounds = GetWindowBounds(window);
    for (int32_t i = 0; i < kImageCount; ++i) {
        HDC surface = CreateCompatibleDC(windowDc);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDc, bounds.width, bounds.height);
        // The placeholder a new memory context holds is a stock bitmap: nothing to free.
        if (surface && bitmap) SelectObject(surface, bitmap);
        SetSkinHandle(window, ImageSurfaceProp(i).c_str(), surface);
        SetSkinHandle(window, ImageBitmapProp(i).c_str(), bitmap);
    }
    RenderButtonImages(window);
    ReleaseDC(window, windowDc);

    const LONG style = GetWindowLongA(window, GWL_STYLE);
    // Owner-drawn, the button's own procedure no longer paints a face under ours.
    if (IsPushButtonStyle(style)) SendMessageW(window, BM_SETSTYLE, kOwnerDrawButton, TRUE);
    SetSkinProp(window, kPropOldStyle, style);
    SetSkinProp(window, kPropMouseFlag, 0);
    SetSkinProp(window, kPropTimerId, 0);
    SetSkinProp(window, kPropOldState, IsWindowEnabled(window) ? 0 : 3);
    SetSkinProp(window, kPropAlphaLevel, 0);
    SetButtonRegion(window, bounds.width, bounds.height);
}

void DetachPushButton(HWND window) {
    for (int32_t i = 0; i < kImageCount; ++i) {
        const std::string surfaceName = ImageSurfaceProp(i);
        const std::string bitmapName = ImageBitmapProp(i);
        HDC surface = GetSkinHandle<HDC>(window, surfaceName.c_str());
        HBITMAP bitmap = GetSkinHandle<HBITMAP>(window, bitmapName.c_str());
        // The context first: a bitmap still selected into one cannot be deleted.
        if (surface) DeleteDC(surface);
        if (bitmap) DeleteObject(bitmap);
        RemoveSkinProp(window, surfaceName.c_str());
        RemoveSkinProp(window, bitmapName.c_str());
    }
    StopFadeTimer(window);
    // The whole word: undoes the owner-draw switch and anything else changed since.
    SetWindowLongA(window, GWL_STYLE, GetSkinProp(window, kPropOldStyle));
    for (const char* name :
         {kPropOldStyle, kPropMouseFlag, kPropTimerId, kPropOldState, kPropAlphaLevel})
        RemoveSkinProp(window, name);
    SetWindowRgn(window, nullptr, TRUE);
}

}  // namespace

int32_t SkinnedWindowCount() { return g_skinnedWindowCount; }
bool SkinInitialised() { return g_skinInitialised; }
bool HasUserTrackMouseEvent() { return g_hasUserTrackMouseEvent; }

bool ExportExists(const char* functionName, const char* libraryName) {
    HMODULE module = GetModuleHandleA(libraryName);
    bool loadedHere = false;
    if (!module) {
        module = LoadLibraryA(libraryName);
        if (!module) return false;
        loadedHere = true;
    }
    const bool found = GetProcAddress(module, functionName) != nullptr;
    if (loadedHere) FreeLibrary(module);
    return found;
}

SkinKind ClassifyWindow(HWND window) { return ClassifyClassName(GetWindowClassName(window)); }

int32_t SkinWindow(HWND window) {
    if (!g_skinInitialised) {
        g_skinInitialised = true;
        g_hasUserTrackMouseEvent = ExportExists("TrackMouseEvent", "User32");
        BuildSkinSprites();
    }
    return AttachSkin(window);
}

BOOL CALLBACK AttachChildCallback(HWND window, LPARAM) {
    AttachSkin(window);
    return TRUE;
}

BOOL CALLBACK DetachChildCallback(HWND window, LPARAM) {
    DetachSkin(window);
    return TRUE;
}

int32_t AttachSkin(HWND window) {
    if (!window || GetPropA(window, kPropProcAddr)) return 0;
    if (!BelongsToThisProcess(window)) return 0;

    const SkinKind kind = ClassifyWindow(window);
    if (kind == SkinKind::Form) EnumChildWindows(window, AttachChildCallback, 0);
    if (kind == SkinKind::PushButton) AttachPushButton(window);
    for (const StartValue& start : PlainStateOf(kind)) SetSkinProp(window, start.name, start.value);

    ++g_skinnedWindowCount;
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SkinWndProc)));
    SetSkinHandle(window, kPropProcAddr, previous);

    // The frame now reaches the skin's own non-client painting.
    SendMessageW(window, WM_NCPAINT, 1, 0);
    RedrawWindow(window, nullptr, nullptr, kRedrawAll);
    return 1;
}

int32_t DetachSkin(HWND window) {
    if (!window) return 0;
    const auto previous = GetSkinHandle<WNDPROC>(window, kPropProcAddr);
    if (!previous) return 0;

    const SkinKind kind = ClassifyWindow(window);
    if (kind == SkinKind::Form) EnumChildWindows(window, DetachChildCallback, 0);
    if (kind == SkinKind::PushButton) DetachPushButton(window);
    for (const StartValue& start : PlainStateOf(kind)) RemoveSkinProp(window, start.name);

    RemoveSkinProp(window, kPropProcAddr);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));

    // Both now reach the window's own procedure: the standard look returns.
    SendMessageW(window, WM_NCPAINT, 1, 0);
    RedrawWindow(window, nullptr, nullptr, kRedrawAll);

    if (--g_skinnedWindowCount <= 0) {
        g_skinnedWindowCount = 0;
        ReleaseSkinSprites();
        g_skinInitialised = false;
    }
    return 1;
}

}  // namespace mSkinner
