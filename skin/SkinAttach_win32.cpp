// How a window enters and leaves the skin: classification, once, the subclassing
// itself with the kind's own share from its row of the table, and the module-wide
// count that decides when the shared sprites go.

#include "skin/SkinDraw.h"
#include "skin/SkinInternal.h"
#include "skin/SkinProps.h"
#include "skin/SkinSprites.h"

namespace mSkinner {

namespace {

bool g_skinInitialised = false;
bool g_hasUserTrackMouseEvent = false;
int32_t g_skinnedWindowCount = 0;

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

void AttachDescendants(HWND window) { EnumChildWindows(window, AttachChildCallback, 0); }

void DetachDescendants(HWND window) { EnumChildWindows(window, DetachChildCallback, 0); }

int32_t AttachSkin(HWND window) {
    if (!window || GetPropA(window, kPropProcAddr)) return 0;
    if (!BelongsToThisProcess(window)) return 0;

    // The one time the class name is read: from here on the stored kind routes
    // every message.
    const SkinKind kind = ClassifyWindow(window);
    const KindHandlers& row = HandlersOf(kind);
    if (row.attach) row.attach(window);
    for (const StartValue& start : row.plainState) SetSkinProp(window, start.name, start.value);
    SetWindowKind(window, kind);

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

    // The kind stays until the window's share is undone: messages the undoing
    // sends still reach the handlers of its kind.
    const KindHandlers& row = HandlersOf(WindowKind(window));
    if (row.detach) row.detach(window);
    for (const StartValue& start : row.plainState) RemoveSkinProp(window, start.name);
    RemoveSkinProp(window, kPropKind);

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
