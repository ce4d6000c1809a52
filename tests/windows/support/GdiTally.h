#pragma once
// Counts the GDI objects and device contexts this test program creates and
// deletes, by handle, while a GdiTally is alive. Wine's GetGuiResources does not
// count GDI objects, so the tally watches the calls themselves: it swaps the
// entries of this executable's import table for the creating and deleting
// functions with recorders that call the real ones. Every call the program's
// code makes goes through those entries, so nothing needs to cooperate; what the
// system DLLs create for themselves is not ours and is not seen.

#include <windows.h>

#include <map>
#include <sstream>
#include <string>

#include "windows/support/ImportSlot.h"

namespace gdi_tally {

struct State {
    bool recording = false;
    std::map<void*, const char*> live;  // handle -> the call that made it
    int created = 0;
    int deleted = 0;
    // Deleted (or released) while recording, but made before: an object the
    // recorded code replaced.
    int deletedFromBefore = 0;
};

inline State& Tally() {
    static State state;
    return state;
}

inline void Made(void* handle, const char* by) {
    if (!handle || !Tally().recording) return;
    Tally().live[handle] = by;
    ++Tally().created;
}

inline void Gone(void* handle) {
    if (!Tally().recording) return;
    if (Tally().live.erase(handle))
        ++Tally().deleted;
    else
        ++Tally().deletedFromBefore;
}

// The real functions, filled in when the import entries are swapped.
struct Real {
    decltype(&::CreateDCA) CreateDCA = nullptr;
    decltype(&::CreateCompatibleDC) CreateCompatibleDC = nullptr;
    decltype(&::CreateCompatibleBitmap) CreateCompatibleBitmap = nullptr;
    decltype(&::CreateBitmap) CreateBitmap = nullptr;
    decltype(&::CreateSolidBrush) CreateSolidBrush = nullptr;
    decltype(&::CreateHalftonePalette) CreateHalftonePalette = nullptr;
    decltype(&::CreateRoundRectRgn) CreateRoundRectRgn = nullptr;
    decltype(&::CreateFontIndirectW) CreateFontIndirectW = nullptr;
    decltype(&::DeleteDC) DeleteDC = nullptr;
    decltype(&::DeleteObject) DeleteObject = nullptr;
    decltype(&::GetDC) GetDC = nullptr;
    decltype(&::GetWindowDC) GetWindowDC = nullptr;
    decltype(&::ReleaseDC) ReleaseDC = nullptr;
    decltype(&::SetWindowRgn) SetWindowRgn = nullptr;
};

inline Real& Originals() {
    static Real real;
    return real;
}

inline HDC WINAPI MyCreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* mode) {
    HDC h = Originals().CreateDCA(driver, device, port, mode);
    Made(h, "CreateDCA");
    return h;
}
inline HDC WINAPI MyCreateCompatibleDC(HDC dc) {
    HDC h = Originals().CreateCompatibleDC(dc);
    Made(h, "CreateCompatibleDC");
    return h;
}
inline HBITMAP WINAPI MyCreateCompatibleBitmap(HDC dc, int w, int h) {
    HBITMAP b = Originals().CreateCompatibleBitmap(dc, w, h);
    Made(b, "CreateCompatibleBitmap");
    return b;
}
inline HBITMAP WINAPI MyCreateBitmap(int w, int h, UINT planes, UINT bits, const void* data) {
    HBITMAP b = Originals().CreateBitmap(w, h, planes, bits, data);
    Made(b, "CreateBitmap");
    return b;
}
inline HBRUSH WINAPI MyCreateSolidBrush(COLORREF colour) {
    HBRUSH b = Originals().CreateSolidBrush(colour);
    Made(b, "CreateSolidBrush");
    return b;
}
inline HPALETTE WINAPI MyCreateHalftonePalette(HDC dc) {
    HPALETTE p = Originals().CreateHalftonePalette(dc);
    Made(p, "CreateHalftonePalette");
    return p;
}
inline HRGN WINAPI MyCreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    HRGN g = Originals().CreateRoundRectRgn(l, t, r, b, w, h);
    Made(g, "CreateRoundRectRgn");
    return g;
}
inline HFONT WINAPI MyCreateFontIndirectW(const LOGFONTW* font) {
    HFONT f = Originals().CreateFontIndirectW(font);
    Made(f, "CreateFontIndirectW");
    return f;
}
inline BOOL WINAPI MyDeleteDC(HDC dc) {
    const BOOL ok = Originals().DeleteDC(dc);
    if (ok) Gone(dc);
    return ok;
}
inline BOOL WINAPI MyDeleteObject(HGDIOBJ object) {
    const BOOL ok = Originals().DeleteObject(object);
    if (ok) Gone(object);
    return ok;
}
inline HDC WINAPI MyGetDC(HWND window) {
    HDC h = Originals().GetDC(window);
    Made(h, "GetDC");
    return h;
}
inline HDC WINAPI MyGetWindowDC(HWND window) {
    HDC h = Originals().GetWindowDC(window);
    Made(h, "GetWindowDC");
    return h;
}
inline int WINAPI MyReleaseDC(HWND window, HDC dc) {
    const int released = Originals().ReleaseDC(window, dc);
    if (released) Gone(dc);
    return released;
}

// A region the window accepts is the window's from then on: the system frees it
// with the window or when the next one replaces it.
inline int WINAPI MySetWindowRgn(HWND window, HRGN region, BOOL redraw) {
    const int accepted = Originals().SetWindowRgn(window, region, redraw);
    if (accepted && region) Gone(region);
    return accepted;
}

template <typename F>
void Hook(const char* dll, const char* name, F& original, F replacement) {
    if (original) return;  // swapped already
    void** slot = import_slot::Find(dll, name);
    void* previous = slot ? import_slot::Swap(slot, reinterpret_cast<void*>(replacement)) : nullptr;
    // A function the executable never imports cannot be called by it either; the
    // direct address keeps the recorder usable should it ever be reached.
    original = previous ? reinterpret_cast<F>(previous)
                        : reinterpret_cast<F>(
                              reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), name)));
}

inline void InstallOnce() {
    Real& r = Originals();
    Hook("gdi32.dll", "CreateDCA", r.CreateDCA, &MyCreateDCA);
    Hook("gdi32.dll", "CreateCompatibleDC", r.CreateCompatibleDC, &MyCreateCompatibleDC);
    Hook("gdi32.dll", "CreateCompatibleBitmap", r.CreateCompatibleBitmap,
         &MyCreateCompatibleBitmap);
    Hook("gdi32.dll", "CreateBitmap", r.CreateBitmap, &MyCreateBitmap);
    Hook("gdi32.dll", "CreateSolidBrush", r.CreateSolidBrush, &MyCreateSolidBrush);
    Hook("gdi32.dll", "CreateHalftonePalette", r.CreateHalftonePalette, &MyCreateHalftonePalette);
    Hook("gdi32.dll", "CreateRoundRectRgn", r.CreateRoundRectRgn, &MyCreateRoundRectRgn);
    Hook("gdi32.dll", "CreateFontIndirectW", r.CreateFontIndirectW, &MyCreateFontIndirectW);
    Hook("gdi32.dll", "DeleteDC", r.DeleteDC, &MyDeleteDC);
    Hook("gdi32.dll", "DeleteObject", r.DeleteObject, &MyDeleteObject);
    Hook("user32.dll", "GetDC", r.GetDC, &MyGetDC);
    Hook("user32.dll", "GetWindowDC", r.GetWindowDC, &MyGetWindowDC);
    Hook("user32.dll", "ReleaseDC", r.ReleaseDC, &MyReleaseDC);
    Hook("user32.dll", "SetWindowRgn", r.SetWindowRgn, &MySetWindowRgn);
}

}  // namespace gdi_tally

// Records from construction to destruction; one at a time.
class GdiTally {
public:
    GdiTally() {
        gdi_tally::InstallOnce();
        gdi_tally::Tally() = {};
        gdi_tally::Tally().recording = true;
    }
    ~GdiTally() { gdi_tally::Tally().recording = false; }
    GdiTally(const GdiTally&) = delete;
    GdiTally& operator=(const GdiTally&) = delete;

    int Created() const { return gdi_tally::Tally().created; }
    int Deleted() const { return gdi_tally::Tally().deleted; }
    // Objects made since construction and not deleted (or released) yet.
    size_t Live() const { return gdi_tally::Tally().live.size(); }
    // How many more objects exist than at construction: what was made, less what
    // was deleted, whenever it had been made.
    int Growth() const {
        const gdi_tally::State& t = gdi_tally::Tally();
        return t.created - t.deleted - t.deletedFromBefore;
    }

    // "CreateSolidBrush x3, GetDC x1" for the objects still alive.
    std::string Describe() const {
        std::map<std::string, int> byCall;
        for (const auto& [handle, by] : gdi_tally::Tally().live) ++byCall[by];
        std::ostringstream out;
        for (const auto& [by, n] : byCall) out << (out.tellp() > 0 ? ", " : "") << by << " x" << n;
        return out.str();
    }
};
