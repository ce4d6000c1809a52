// The skin engine on real windows under Wine: which windows it attaches and with
// which properties, what every window gets back at detach, how SkinWndProc routes
// the messages that bring later windows in or let a window go, the fade timer's
// bookkeeping, the export lookup, and a thousand attach/detach cycles that must
// leave no GDI object behind.
//
// The engine's module state (the window count, the sprite sheets) is global, so
// every test leaves no window skinned; the fixture checks that after each one.

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "skin/SkinColors.h"
#include "skin/SkinHandlers.h"
#include "skin/SkinInternal.h"
#include "skin/SkinKind.h"
#include "skin/SkinProps.h"
#include "skin/SkinSprites.h"
#include "skin/mSkinner.h"
#include "windows/support/GdiTally.h"
#include "windows/skin/SkinPixels.h"
#include "windows/skin/SkinWindows.h"

namespace {

using mSkinner::SkinKind;
using skin_test::WindowGuard;

const auto kSkinProc = reinterpret_cast<LONG_PTR>(&mSkinner::SkinWndProc);

// ---------------------------------------------------------------- reading a window

// Every property of a window by name, values as stored. Wine keeps a few of its own
// ("__wine_x11_whole_window" on top-level windows, "ux_theme" on the common
// controls), so a window is always compared with what it held before the skin came.
using PropMap = std::map<std::string, intptr_t>;

BOOL CALLBACK CollectProp(HWND, LPSTR name, HANDLE value, ULONG_PTR into) {
    const auto raw = reinterpret_cast<ULONG_PTR>(name);
    const std::string key =
        HIWORD(raw) == 0 ? "#" + std::to_string(LOWORD(raw)) : std::string(name);
    (*reinterpret_cast<PropMap*>(into))[key] = reinterpret_cast<intptr_t>(value);
    return TRUE;
}

PropMap Props(HWND window) {
    PropMap props;
    EnumPropsExA(window, CollectProp, reinterpret_cast<ULONG_PTR>(&props));
    return props;
}

std::set<std::string> Names(const PropMap& props) {
    std::set<std::string> names;
    for (const auto& [name, value] : props) names.insert(name);
    return names;
}

// The properties `after` has that `before` had not.
PropMap Added(const PropMap& before, const PropMap& after) {
    PropMap added;
    for (const auto& [name, value] : after)
        if (!before.count(name)) added[name] = value;
    return added;
}

std::string Join(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

bool HasRegion(HWND window) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int type = GetWindowRgn(window, region);
    DeleteObject(region);
    return type != ERROR;
}

// Everything of a window that attach changes and detach must give back.
struct WindowState {
    PropMap props;
    LONG_PTR procW = 0;
    LONG_PTR procA = 0;
    bool unicode = false;
    LONG style = 0;
    bool region = false;
};

WindowState Snapshot(HWND window) {
    return {Props(window),
            GetWindowLongPtrW(window, GWLP_WNDPROC),
            GetWindowLongPtrA(window, GWLP_WNDPROC),
            IsWindowUnicode(window) != FALSE,
            GetWindowLongA(window, GWL_STYLE),
            HasRegion(window)};
}

void ExpectSameState(const WindowState& before, const WindowState& now, const std::string& what) {
    EXPECT_EQ(now.props, before.props) << what << ": properties now " << Join(Names(now.props));
    EXPECT_EQ(now.procW, before.procW) << what << ": procedure";
    EXPECT_EQ(now.procA, before.procA) << what << ": procedure as an ANSI caller sees it";
    EXPECT_EQ(now.unicode, before.unicode) << what << ": Unicode or ANSI";
    EXPECT_EQ(now.style, before.style) << what << ": style word";
    EXPECT_EQ(now.region, before.region) << what << ": window region";
}

std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> found;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM into) {
            reinterpret_cast<std::vector<HWND>*>(into)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Spelt out here, not taken from the engine: other tools read the names.
std::string ImageName(int i) { return "HDC" + std::to_string(i); }
std::string BitmapName(int i) { return "BMP" + std::to_string(i); }

bool SheetsBuilt() {
    return mSkinner::ButtonSheet() && mSkinner::ComboSheet() && mSkinner::GlyphSheet() &&
           mSkinner::OptionSheet() && mSkinner::HeaderSheet();
}
bool SheetsReleased() {
    return !mSkinner::ButtonSheet() && !mSkinner::ComboSheet() && !mSkinner::GlyphSheet() &&
           !mSkinner::OptionSheet() && !mSkinner::HeaderSheet();
}

// ---------------------------------------------------------------- what a kind gets

// The names AttachSkin adds to a window of each kind. Every window carries its
// previous procedure and the kind it was attached as.
std::set<std::string> NamesAtAttach(SkinKind kind) {
    std::set<std::string> names{"PROCADDR", "SKINKIND"};
    switch (kind) {
    case SkinKind::PushButton:
        for (int i = 0; i < 4; ++i) names.insert({ImageName(i), BitmapName(i)});
        names.insert({"OLDSTYLE", "MOUSEFLAG", "TIMERID", "OLDSTATE", "ALPHALEVEL"});
        break;
    case SkinKind::ComboBox:
    case SkinKind::DriveList:
    case SkinKind::CheckBox:
    case SkinKind::OptionButton:
        names.insert({"MOUSEFLAG", "OLDSTATE"});
        break;
    case SkinKind::Header:
        names.insert({"MOUSEFLAG", "HDINDEX", "HMINDEX"});
        break;
    default:
        break;
    }
    return names;
}

// The 32-bit values at attach; style and enabled are the window's before attach.
std::map<std::string, int32_t> ValuesAtAttach(SkinKind kind, LONG style, bool enabled) {
    switch (kind) {
    case SkinKind::PushButton:
        return {{"OLDSTYLE", style},
                {"MOUSEFLAG", 0},
                {"TIMERID", 0},
                {"OLDSTATE", enabled ? 0 : 3},
                {"ALPHALEVEL", 0}};
    case SkinKind::ComboBox:
    case SkinKind::DriveList:
    case SkinKind::CheckBox:
    case SkinKind::OptionButton:
        return {{"MOUSEFLAG", 0}, {"OLDSTATE", 0}};
    case SkinKind::Header:
        return {{"MOUSEFLAG", 0}, {"HDINDEX", -1}, {"HMINDEX", -1}};
    default:
        return {};
    }
}

// The four state images: memory surfaces each holding its own bitmap of the
// window's outer size in the display's format, with the state's face drawn in.
void ExpectButtonImages(HWND window, const std::string& what) {
    RECT rc{};
    GetWindowRect(window, &rc);
    const int w = rc.right - rc.left;
    const int h = rc.bottom - rc.top;
    std::set<HANDLE> handles;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(what + ", image " + std::to_string(i));
        auto surface = static_cast<HDC>(GetPropA(window, ImageName(i).c_str()));
        auto bitmap = static_cast<HBITMAP>(GetPropA(window, BitmapName(i).c_str()));
        handles.insert({surface, bitmap});
        ASSERT_EQ(GetObjectType(surface), static_cast<DWORD>(OBJ_MEMDC));
        ASSERT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
        EXPECT_EQ(GetCurrentObject(surface, OBJ_BITMAP), bitmap) << "not the bitmap selected";
        BITMAP bm{};
        GetObjectW(bitmap, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, w);
        EXPECT_EQ(bm.bmHeight, h);
        EXPECT_GT(bm.bmBitsPixel, 1)
            << "a monochrome bitmap: made compatible with a memory context";
        // Row 1 lies in the face's top margin, clear of caption and focus box; the
        // middle of it is the face's middle column, unscaled.
        EXPECT_EQ(skin_test::At(surface, w / 2, 1),
                  skin_test::At(mSkinner::ButtonSheet(), 3, 21 * i + 1))
            << "the state's face is not drawn in";
    }
    EXPECT_EQ(handles.size(), 8u) << "surfaces or bitmaps shared between images";
}

void ExpectRoundedRegion(HWND window, const std::string& what) {
    RECT rc{};
    GetWindowRect(window, &rc);
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    HRGN want = CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, 3, 3);
    EXPECT_NE(GetWindowRgn(window, got), ERROR) << what << ": no window region";
    RECT gotBox{}, wantBox{};
    GetRgnBox(got, &gotBox);
    GetRgnBox(want, &wantBox);
    EXPECT_TRUE(EqualRgn(got, want))
        << what << ": not the rounded region of its size; bounds " << gotBox.right << " x "
        << gotBox.bottom << ", want " << wantBox.right << " x " << wantBox.bottom
        << (PtInRegion(got, 0, 0) ? ", corner not cut" : "");
    DeleteObject(got);
    DeleteObject(want);
}

// A window just attached: the skin's procedure in front of the old one, exactly
// the properties of its kind with their first values, and for push buttons the
// images and the region; no other window gets a region.
void ExpectAttached(HWND window, SkinKind kind, const WindowState& before,
                    const std::string& what) {
    SCOPED_TRACE(what);
    const PropMap now = Props(window);
    for (const auto& [name, value] : before.props) {
        ASSERT_TRUE(now.count(name)) << "the system's property " << name << " went";
        EXPECT_EQ(now.at(name), value) << "the system's property " << name << " changed";
    }
    const PropMap added = Added(before.props, now);
    EXPECT_EQ(Names(added), NamesAtAttach(kind)) << "added: " << Join(Names(added));
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), kSkinProc);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropA(window, "PROCADDR")), before.procW)
        << "PROCADDR is not the procedure that was replaced";
    EXPECT_EQ(mSkinner::WindowKind(window), kind) << "not stored as the kind it was attached as";
    const bool enabled = (before.style & WS_DISABLED) == 0;
    for (const auto& [name, value] : ValuesAtAttach(kind, before.style, enabled))
        EXPECT_EQ(mSkinner::GetSkinProp(window, name.c_str()), value) << name;
    if (kind == SkinKind::PushButton) {
        ExpectButtonImages(window, what);
        ExpectRoundedRegion(window, what);
    } else {
        EXPECT_EQ(HasRegion(window), before.region) << "a window region on a " << what;
    }
}

// ---------------------------------------------------------------- test windows

// The form used throughout, under a form class name, with a procedure of its own
// that answers the messages the engine forwards with values a test can recognise
// and records what it sees when WM_DESTROY reaches it.
constexpr wchar_t kFormClass[] = L"ThunderRT6FormDC";
constexpr LRESULT kDestroyResult = 0x0DE5;
constexpr LRESULT kEnterIdleResult = 0x1D1E;
constexpr LRESULT kActivateResult = 0x0AC7;
// Answered with wParam XOR lParam: both must arrive whole.
constexpr UINT kEcho = WM_APP + 1;

struct FormLog {
    std::map<UINT, int> calls;
    // The form and each of its descendants as the form's own procedure saw them at
    // WM_DESTROY.
    std::map<HWND, WindowState> atDestroy;
    int32_t countAtDestroy = -1;
};

FormLog& Log() {
    static FormLog log;
    return log;
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++Log().calls[message];
    switch (message) {
    case WM_DESTROY:
        Log().atDestroy[window] = Snapshot(window);
        for (HWND child : Descendants(window)) Log().atDestroy[child] = Snapshot(child);
        Log().countAtDestroy = mSkinner::SkinnedWindowCount();
        return kDestroyResult;
    case WM_CTLCOLORLISTBOX:
        return reinterpret_cast<LRESULT>(GetStockObject(DKGRAY_BRUSH));
    case WM_ENTERIDLE:
        return kEnterIdleResult;
    case WM_ACTIVATE:
        return kActivateResult;
    case kEcho:
        return static_cast<LRESULT>(wParam) ^ lParam;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The same form as an ANSI window, under another form name.
constexpr char kAnsiFormClass[] = "ThunderFormDC";

LRESULT CALLBACK AnsiFormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kEcho) return static_cast<LRESULT>(wParam) ^ lParam;
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterTestClasses() {
    static const bool done = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FormProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kFormClass;
        bool ok = RegisterClassExW(&wc) != 0;

        WNDCLASSEXA wa{};
        wa.cbSize = sizeof wa;
        wa.lpfnWndProc = AnsiFormProc;
        wa.hInstance = GetModuleHandleW(nullptr);
        wa.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wa.lpszClassName = kAnsiFormClass;
        ok = RegisterClassExA(&wa) != 0 && ok;

        ok = skin_test::RegisterFormClass(L"Form") && ok;
        const wchar_t* superclasses[][2] = {
            {L"Button", L"ThunderRT6CommandButton"},
            {L"Button", L"THUNDERCOMMANDBUTTON"},
            {L"Button", L"ThunderRT6CheckBox"},
            {L"Button", L"ThunderOptionButton"},
            {L"Button", L"ThunderRT6OptionButton"},
            {L"Static", L"ThunderRT6Frame"},
            {L"ComboBox", L"thunderCOMBOBOX"},
            {L"ComboBox", L"ThunderRT6DriveListBox"},
            {L"msctls_progress32", L"ProgressBar20WndClass"},
            {L"SysHeader32", L"MSVB_Lib_Header"},
            {L"ListBox", L"DataListWndClass"},
            {L"ListBox", L"apexgridX"},
            {L"ListBox", L"ApexGrid"},
            {L"ListBox", L"xapexgrid"},
            {L"ListBox", L"ApexGri"},
        };
        for (const auto& [base, name] : superclasses)
            ok = skin_test::RegisterSuperclass(base, name) && ok;
        return ok;
    }();
    ASSERT_TRUE(done) << "a test window class could not be registered";
}

HWND Child(HWND parent, const wchar_t* cls, DWORD style, int x, int y, int w = 75, int h = 23,
           DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, cls, L"Zelvora", WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                           parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A top-level window; owner may be null. Pop-ups are created hidden.
HWND TopLevel(const wchar_t* cls, DWORD style, HWND owner = nullptr) {
    return CreateWindowExW(0, cls, L"Zelvora", style, 40, 40, 240, 160, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

HWND NewForm() { return TopLevel(kFormClass, WS_OVERLAPPEDWINDOW | WS_VISIBLE); }

HWND ComboList(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    return info.hwndList;
}

HWND ComboEdit(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    return info.hwndItem;
}

bool Skinned(HWND window) { return GetPropA(window, "PROCADDR") != nullptr; }

// ---------------------------------------------------------------- fixtures

class SkinEngine : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        Log() = {};
        ASSERT_EQ(mSkinner::SkinnedWindowCount(), 0) << "an earlier test left windows skinned";
    }
    void TearDown() override {
        EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0) << "windows left skinned";
        EXPECT_FALSE(mSkinner::SkinInitialised());
        EXPECT_TRUE(SheetsReleased());
    }
};

// A form holding a control of every kind, a drop-down combo whose edit box is a
// grandchild, a nested form with children of its own, and a frame (not a form)
// with a child: attaching the outer form must reach all of them.
class SkinFormTree : public SkinEngine {
protected:
    struct Member {
        HWND window;
        SkinKind kind;
        std::string what;
    };

    void SetUp() override {
        SkinEngine::SetUp();
        form_ = NewForm();
        ASSERT_NE(form_, nullptr);
        Add(form_, SkinKind::Form, "form");
        Add(Child(form_, L"ThunderRT6CommandButton", BS_PUSHBUTTON, 5, 5), SkinKind::PushButton,
            "command button");
        Add(Child(form_, L"Button", BS_DEFPUSHBUTTON | WS_DISABLED, 85, 5), SkinKind::PushButton,
            "disabled push button");
        Add(Child(form_, L"Button", BS_AUTOCHECKBOX, 165, 5), SkinKind::PushButton,
            "check box of class button");
        Add(Child(form_, L"ThunderRT6CheckBox", BS_AUTOCHECKBOX, 5, 30), SkinKind::CheckBox,
            "check box");
        Add(Child(form_, L"ThunderRT6OptionButton", BS_AUTORADIOBUTTON, 85, 30),
            SkinKind::OptionButton, "option button");
        const HWND combo = Child(form_, L"ComboBox", CBS_DROPDOWN, 165, 30, 75, 120);
        Add(combo, SkinKind::ComboBox, "combo box");
        Add(ComboEdit(combo), SkinKind::Other, "combo box's edit");
        Add(Child(form_, L"ThunderRT6DriveListBox", CBS_DROPDOWNLIST, 5, 55, 75, 120),
            SkinKind::DriveList, "drive list");
        Add(Child(form_, L"SysHeader32", 0, 85, 55), SkinKind::Header, "header");
        Add(Child(form_, L"ProgressBar20WndClass", 0, 165, 55), SkinKind::ProgressBar,
            "progress bar");
        Add(Child(form_, L"DataListWndClass", WS_BORDER, 5, 80, 75, 40), SkinKind::DataList,
            "data list");
        Add(Child(form_, L"apexgridX", WS_BORDER, 85, 80, 75, 40), SkinKind::Grid, "grid");
        Add(Child(form_, L"Edit", 0, 165, 80, 75, 23, WS_EX_CLIENTEDGE), SkinKind::Other, "edit");
        Add(Child(form_, L"Static", 0, 165, 105), SkinKind::Other, "label");
        nested_ = Child(form_, L"Form", 0, 5, 125, 110, 60);
        Add(nested_, SkinKind::Form, "nested form");
        Add(Child(nested_, L"Button", BS_PUSHBUTTON, 2, 2), SkinKind::PushButton,
            "nested form's button");
        Add(Child(nested_, L"ThunderRT6OptionButton", BS_AUTORADIOBUTTON, 2, 30),
            SkinKind::OptionButton, "nested form's option button");
        const HWND frame = Child(form_, L"ThunderRT6Frame", 0, 120, 125, 110, 40);
        Add(frame, SkinKind::Other, "frame");
        Add(Child(frame, L"ThunderRT6CheckBox", BS_AUTOCHECKBOX, 2, 2), SkinKind::CheckBox,
            "frame's check box");

        // The tree is what it is meant to be: every descendant is one of ours.
        std::set<HWND> ours;
        for (const auto& m : members_) ours.insert(m.window);
        for (HWND d : Descendants(form_)) ASSERT_TRUE(ours.count(d)) << "an unexpected window";
        ASSERT_EQ(Descendants(form_).size() + 1, members_.size());
        for (const auto& m : members_) before_[m.window] = Snapshot(m.window);
    }

    void TearDown() override {
        if (IsWindow(form_)) DestroyWindow(form_);
        SkinEngine::TearDown();
    }

    void Add(HWND window, SkinKind kind, const std::string& what) {
        ASSERT_NE(window, nullptr) << what;
        ASSERT_EQ(mSkinner::ClassifyWindow(window), kind) << what;
        members_.push_back({window, kind, what});
    }

    int32_t Size() const { return static_cast<int32_t>(members_.size()); }

    HWND form_ = nullptr;
    HWND nested_ = nullptr;
    std::vector<Member> members_;
    std::map<HWND, WindowState> before_;
};

// ---------------------------------------------------------------- attach and detach

TEST_F(SkinFormTree, SkinWindowAttachesEveryWindowOnceWithThePropertiesOfItsKind) {
    ASSERT_FALSE(mSkinner::SkinInitialised());
    ASSERT_TRUE(SheetsReleased());

    EXPECT_EQ(mSkinner::SkinWindow(form_), 1);

    EXPECT_EQ(mSkinner::SkinnedWindowCount(), Size());
    EXPECT_TRUE(mSkinner::SkinInitialised());
    EXPECT_TRUE(mSkinner::HasUserTrackMouseEvent());
    EXPECT_TRUE(SheetsBuilt());
    for (const auto& m : members_) ExpectAttached(m.window, m.kind, before_[m.window], m.what);

    EXPECT_EQ(mSkinner::DetachSkin(form_), 1);
}

TEST_F(SkinFormTree, DetachGivesEveryWindowBackAsItWasAndTheLastOneReleasesTheSprites) {
    ASSERT_EQ(mSkinner::SkinWindow(form_), 1);
    std::vector<HGDIOBJ> images;
    for (const auto& m : members_)
        if (m.kind == SkinKind::PushButton)
            for (int i = 0; i < 4; ++i) {
                images.push_back(GetPropA(m.window, ImageName(i).c_str()));
                images.push_back(GetPropA(m.window, BitmapName(i).c_str()));
            }

    EXPECT_EQ(mSkinner::DetachSkin(form_), 1);

    for (const auto& m : members_) ExpectSameState(before_[m.window], Snapshot(m.window), m.what);
    for (HGDIOBJ image : images) EXPECT_EQ(GetObjectType(image), 0u) << "an image left alive";
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
    EXPECT_FALSE(mSkinner::SkinInitialised());
    EXPECT_TRUE(SheetsReleased());

    // The next SkinWindow starts the module afresh.
    EXPECT_EQ(mSkinner::SkinWindow(form_), 1);
    EXPECT_TRUE(mSkinner::SkinInitialised());
    EXPECT_TRUE(SheetsBuilt());
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), Size());
    for (const auto& m : members_) ExpectAttached(m.window, m.kind, before_[m.window], m.what);
    EXPECT_EQ(mSkinner::DetachSkin(form_), 1);
}

// Detaching a form takes its own descendants with it, and only those; the sprites
// stay while any window remains.
TEST_F(SkinFormTree, DetachingTheNestedFormTakesOnlyItsOwnWindows) {
    ASSERT_EQ(mSkinner::SkinWindow(form_), 1);
    HDC sheet = mSkinner::ButtonSheet();

    EXPECT_EQ(mSkinner::DetachSkin(nested_), 1);

    EXPECT_EQ(mSkinner::SkinnedWindowCount(), Size() - 3);
    EXPECT_EQ(mSkinner::ButtonSheet(), sheet);
    EXPECT_TRUE(mSkinner::SkinInitialised());
    const std::vector<HWND> nestedWindows = Descendants(nested_);
    for (const auto& m : members_) {
        const bool inNested =
            m.window == nested_ || std::count(nestedWindows.begin(), nestedWindows.end(), m.window);
        EXPECT_EQ(Skinned(m.window), !inNested) << m.what;
    }

    // The outer form's detach passes the nested windows by and comes out at 0 exactly.
    EXPECT_EQ(mSkinner::DetachSkin(form_), 1);
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
    for (const auto& m : members_) ExpectSameState(before_[m.window], Snapshot(m.window), m.what);
}

TEST_F(SkinFormTree, AttachingASkinnedWindowAgainChangesNothing) {
    ASSERT_EQ(mSkinner::SkinWindow(form_), 1);
    std::map<HWND, WindowState> skinned;
    for (const auto& m : members_) skinned[m.window] = Snapshot(m.window);
    HDC sheet = mSkinner::ButtonSheet();
    const HWND button = members_[1].window;

    EXPECT_EQ(mSkinner::SkinWindow(form_), 0);
    EXPECT_EQ(mSkinner::AttachSkin(form_), 0);
    EXPECT_EQ(mSkinner::SkinWindow(button), 0);
    EXPECT_EQ(mSkinner::AttachSkin(button), 0);
    EXPECT_EQ(mSkinner::AttachSkin(nested_), 0);
    EXPECT_EQ(mSkinner::AttachSkin(nullptr), 0);
    EXPECT_EQ(mSkinner::SkinWindow(nullptr), 0);

    EXPECT_EQ(mSkinner::SkinnedWindowCount(), Size());
    EXPECT_EQ(mSkinner::ButtonSheet(), sheet) << "the sprites were built again";
    for (const auto& m : members_) ExpectSameState(skinned[m.window], Snapshot(m.window), m.what);

    EXPECT_EQ(mSkinner::DetachSkin(form_), 1);
    // Nothing left to let go.
    EXPECT_EQ(mSkinner::DetachSkin(form_), 0);
    EXPECT_EQ(mSkinner::DetachSkin(button), 0);
    EXPECT_EQ(mSkinner::DetachSkin(nullptr), 0);
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
}

TEST_F(SkinEngine, DetachOfAnUnskinnedWindowChangesNothingWhileOthersAreSkinned) {
    WindowGuard form(NewForm());
    WindowGuard other(Child(form, L"Static", 0, 5, 5));
    const WindowState before = Snapshot(other);
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    // The form's child came in with it; this one has never been skinned (it keeps
    // the form from hearing of it).
    WindowGuard later(Child(form, L"Static", 0, 5, 35, 75, 23, WS_EX_NOPARENTNOTIFY));

    EXPECT_EQ(mSkinner::DetachSkin(later), 0);
    EXPECT_EQ(mSkinner::DetachSkin(nullptr), 0);

    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 2);
    EXPECT_TRUE(mSkinner::SkinInitialised());
    EXPECT_TRUE(Skinned(other));
    EXPECT_EQ(mSkinner::DetachSkin(form), 1);
    ExpectSameState(before, Snapshot(other), "the form's child");
}

// The frame changes look at once, both ways: attach repaints it through the skin,
// detach through the window's own procedure.
TEST_F(SkinEngine, AttachAndDetachRepaintTheFrameAtOnce) {
    WindowGuard form(NewForm());
    WindowGuard edit(Child(form, L"Edit", 0, 5, 5, 120, 24, WS_EX_CLIENTEDGE));
    skin_test::Pump();
    auto corner = [&] {
        HDC dc = GetWindowDC(edit);
        const COLORREF c = GetPixel(dc, 0, 0);
        ReleaseDC(edit, dc);
        return c;
    };
    const COLORREF standard = corner();
    ASSERT_NE(standard, static_cast<COLORREF>(mSkinner::SkinBorderColor));

    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    EXPECT_EQ(corner(), static_cast<COLORREF>(mSkinner::SkinBorderColor)) << "no flat border yet";

    ASSERT_EQ(mSkinner::DetachSkin(form), 1);
    EXPECT_EQ(corner(), standard) << "the standard edge did not come back";
}

// Windows of other processes cannot carry our procedure; they are never touched.
TEST_F(SkinEngine, AWindowOfAnotherProcessIsRefused) {
    const HWND desktop = GetDesktopWindow();
    DWORD process = 0;
    GetWindowThreadProcessId(desktop, &process);
    ASSERT_NE(process, GetCurrentProcessId()) << "the desktop is ours here; nothing to show";
    const WindowState before = Snapshot(desktop);

    EXPECT_EQ(mSkinner::AttachSkin(desktop), 0);

    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
    ExpectSameState(before, Snapshot(desktop), "the desktop");
}

// The other window named by an activation, an idle or a list's colours may be gone
// by the time the message arrives; counting it would keep the count above 0 and
// the sprites alive for good.
TEST_F(SkinEngine, AHandleOfAWindowThatIsGoneIsRefused) {
    WindowGuard form(NewForm());
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    HWND gone = TopLevel(L"#32770", WS_POPUP, form);
    ASSERT_TRUE(DestroyWindow(gone));
    const auto lParam = reinterpret_cast<LPARAM>(gone);

    EXPECT_EQ(mSkinner::AttachSkin(gone), 0);
    SendMessageW(form, WM_ACTIVATE, WA_ACTIVE, lParam);
    SendMessageW(form, WM_ENTERIDLE, MSGF_DIALOGBOX, lParam);
    SendMessageW(form, WM_CTLCOLORLISTBOX, 0, lParam);
    EXPECT_EQ(mSkinner::DetachSkin(gone), 0);

    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 1);
}

// ---------------------------------------------------------------- push buttons

struct ButtonStyleCase {
    const char* what;
    LONG type;
    bool ownerDrawnWhileSkinned;
};

// Only a push button (plain or default) is drawn by the skin and handed to it by
// owner-draw; check boxes, radio buttons (the automatic one's type, 9, has bits 1
// and 2 clear like a push button's) and group boxes keep their style. All of them get the images and
// the region, and all get their style word back at detach.
TEST_F(SkinEngine, PushButtonsBecomeOwnerDrawnWhileOtherButtonStylesKeepTheirs) {
    const ButtonStyleCase cases[] = {
        {"BS_PUSHBUTTON", BS_PUSHBUTTON, true},
        {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON, true},
        {"BS_PUSHBUTTON, multi-line and flat", BS_PUSHBUTTON | BS_MULTILINE | BS_FLAT, true},
        {"BS_CHECKBOX", BS_CHECKBOX, false},
        {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX, false},
        {"BS_RADIOBUTTON", BS_RADIOBUTTON, false},
        {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON, false},
        {"BS_3STATE", BS_3STATE, false},
        {"BS_AUTO3STATE", BS_AUTO3STATE, false},
        {"BS_GROUPBOX", BS_GROUPBOX, false},
    };
    WindowGuard host(TopLevel(L"Static", WS_POPUP));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowGuard button(Child(host, L"Button", WS_TABSTOP | c.type, 5, 5, 90, 30));
        ASSERT_NE(button.get(), nullptr);
        const WindowState before = Snapshot(button);

        ASSERT_EQ(mSkinner::SkinWindow(button), 1);
        ExpectAttached(button, SkinKind::PushButton, before, c.what);
        const LONG skinnedStyle = GetWindowLongA(button, GWL_STYLE);
        EXPECT_EQ(skinnedStyle & BS_TYPEMASK, c.ownerDrawnWhileSkinned ? BS_OWNERDRAW : c.type);
        EXPECT_EQ(skinnedStyle & ~BS_TYPEMASK, before.style & ~BS_TYPEMASK)
            << "other style bits changed";
        EXPECT_EQ(mSkinner::GetSkinProp(button, "OLDSTYLE"), before.style);
        EXPECT_EQ(mSkinner::IsPushButtonStyle(mSkinner::GetSkinProp(button, "OLDSTYLE")),
                  c.ownerDrawnWhileSkinned);

        ASSERT_EQ(mSkinner::DetachSkin(button), 1);
        ExpectSameState(before, Snapshot(button), c.what);
    }
}

// A window attached again after a detach starts as if it had never been skinned:
// the first values return, and the fade timer that ran does not survive detach.
TEST_F(SkinEngine, AButtonAttachedAgainStartsAfresh) {
    WindowGuard host(TopLevel(L"Static", WS_POPUP));
    WindowGuard button(Child(host, L"ThunderRT6CommandButton", BS_PUSHBUTTON, 5, 5));
    const WindowState before = Snapshot(button);
    ASSERT_EQ(mSkinner::SkinWindow(button), 1);
    mSkinner::SetSkinProp(button, "MOUSEFLAG", 1);
    mSkinner::SetSkinProp(button, "OLDSTATE", 2);
    mSkinner::SetSkinProp(button, "ALPHALEVEL", 200);
    ASSERT_NE(mSkinner::StartFadeTimer(button), 0);

    ASSERT_EQ(mSkinner::DetachSkin(button), 1);
    EXPECT_FALSE(KillTimer(button, mSkinner::kFadeTimerId))
        << "the fade timer still ran after detach";
    ExpectSameState(before, Snapshot(button), "after detach");

    ASSERT_EQ(mSkinner::SkinWindow(button), 1);
    ExpectAttached(button, SkinKind::PushButton, before, "attached again");
    ASSERT_EQ(mSkinner::DetachSkin(button), 1);
}

// The id is pinned here: the button's own procedure sees it with every tick.
TEST_F(SkinEngine, FadeTimerRunsOnceUnderIdOne) {
    WindowGuard host(TopLevel(L"Static", WS_POPUP));
    WindowGuard button(Child(host, L"Button", BS_PUSHBUTTON, 5, 5));
    ASSERT_EQ(mSkinner::SkinWindow(button), 1);

    EXPECT_EQ(mSkinner::StopFadeTimer(button), 0) << "stopped a timer that never ran";
    EXPECT_EQ(mSkinner::GetSkinProp(button, "TIMERID"), 0);

    EXPECT_EQ(mSkinner::StartFadeTimer(button), 1);
    EXPECT_EQ(mSkinner::GetSkinProp(button, "TIMERID"), 1);
    EXPECT_EQ(mSkinner::StartFadeTimer(button), 0) << "a second start while one runs";
    EXPECT_EQ(mSkinner::GetSkinProp(button, "TIMERID"), 1);

    EXPECT_NE(mSkinner::StopFadeTimer(button), 0);
    EXPECT_EQ(mSkinner::GetSkinProp(button, "TIMERID"), 0);
    EXPECT_FALSE(KillTimer(button, 1)) << "a timer still runs after the stop";
    EXPECT_EQ(mSkinner::StopFadeTimer(button), 0);

    EXPECT_EQ(mSkinner::StartFadeTimer(button), 1) << "a new fade after the stop";
    EXPECT_EQ(mSkinner::GetSkinProp(button, "TIMERID"), 1);
    ASSERT_EQ(mSkinner::DetachSkin(button), 1);
}

// ---------------------------------------------------------------- classification

struct ClassCase {
    const wchar_t* cls;
    SkinKind kind;
};

// Class names in any case fall on their row; only a name that begins with
// "apexgrid" is a grid.
TEST_F(SkinEngine, ClassifyWindowReadsTheClassNameOfARealWindowInAnyCase) {
    const ClassCase cases[] = {
        {L"ThunderRT6FormDC", SkinKind::Form},
        {L"#32770", SkinKind::Form},
        {L"Form", SkinKind::Form},
        {L"ThunderRT6CommandButton", SkinKind::PushButton},
        {L"THUNDERCOMMANDBUTTON", SkinKind::PushButton},
        {L"Button", SkinKind::PushButton},
        {L"ComboBox", SkinKind::ComboBox},
        {L"thunderCOMBOBOX", SkinKind::ComboBox},
        {L"ThunderRT6DriveListBox", SkinKind::DriveList},
        {L"ThunderRT6CheckBox", SkinKind::CheckBox},
        {L"ThunderOptionButton", SkinKind::OptionButton},
        {L"ProgressBar20WndClass", SkinKind::ProgressBar},
        {L"SysHeader32", SkinKind::Header},
        {L"MSVB_Lib_Header", SkinKind::Header},
        {L"DataListWndClass", SkinKind::DataList},
        {L"apexgridX", SkinKind::Grid},
        {L"ApexGrid", SkinKind::Grid},
        {L"xapexgrid", SkinKind::Other},
        {L"ApexGri", SkinKind::Other},
        {L"Edit", SkinKind::Other},
        {L"Static", SkinKind::Other},
        {L"ThunderRT6Frame", SkinKind::Other},
    };
    for (const auto& c : cases) {
        WindowGuard window(TopLevel(c.cls, WS_POPUP));
        ASSERT_NE(window.get(), nullptr);
        char name[256] = {};
        GetClassNameA(window, name, sizeof name);
        EXPECT_EQ(mSkinner::ClassifyWindow(window), c.kind) << name;
    }

    // A combo box's own drop-down list.
    WindowGuard combo(TopLevel(L"ComboBox", WS_POPUP | CBS_DROPDOWNLIST));
    ASSERT_NE(ComboList(combo), nullptr);
    EXPECT_EQ(mSkinner::ClassifyWindow(ComboList(combo)), SkinKind::DropList);

    // No window, no name.
    EXPECT_EQ(mSkinner::ClassifyWindow(nullptr), SkinKind::Other);
    HWND gone = TopLevel(L"Button", WS_POPUP);
    DestroyWindow(gone);
    EXPECT_EQ(mSkinner::ClassifyWindow(gone), SkinKind::Other);
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0) << "classifying attached something";
}

// ---------------------------------------------------------------- destruction

// DestroyWindow on a skinned form: the form's own procedure meets WM_DESTROY with
// the form and every descendant already as they were before the skin came.
TEST_F(SkinFormTree, DestroyingTheFormLetsEveryWindowGoBeforeItsOwnProcedureSeesIt) {
    ASSERT_EQ(mSkinner::SkinWindow(form_), 1);

    ASSERT_TRUE(DestroyWindow(form_));

    EXPECT_EQ(Log().calls[WM_DESTROY], 1);
    EXPECT_EQ(Log().countAtDestroy, 0);
    for (const auto& m : members_) {
        ASSERT_TRUE(Log().atDestroy.count(m.window)) << m.what << " not seen at WM_DESTROY";
        const WindowState& seen = Log().atDestroy[m.window];
        EXPECT_EQ(seen.props, before_[m.window].props)
            << m.what << " still had " << Join(Names(seen.props));
        EXPECT_EQ(seen.procW, before_[m.window].procW) << m.what;
    }
}

TEST_F(SkinEngine, WmDestroyReturnsWhatTheFormsOwnProcedureReturns) {
    WindowGuard form(NewForm());
    WindowGuard button(Child(form, L"Button", BS_PUSHBUTTON, 5, 5));
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);

    EXPECT_EQ(SendMessageW(form, WM_DESTROY, 0, 0), kDestroyResult);

    EXPECT_EQ(Log().calls[WM_DESTROY], 1);
    EXPECT_FALSE(Skinned(form));
    EXPECT_FALSE(Skinned(button));
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
}

// A skinned window that is not a form, destroyed on its own, lets only itself go.
TEST_F(SkinEngine, DestroyingOneSkinnedChildLetsOnlyItGo) {
    WindowGuard form(NewForm());
    HWND button = Child(form, L"Button", BS_PUSHBUTTON, 5, 5);
    WindowGuard label(Child(form, L"Static", 0, 5, 35));
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    ASSERT_EQ(mSkinner::SkinnedWindowCount(), 3);
    const HGDIOBJ image = GetPropA(button, ImageName(0).c_str());

    ASSERT_TRUE(DestroyWindow(button));

    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 2);
    EXPECT_EQ(GetObjectType(image), 0u) << "the button's images outlived it";
    EXPECT_TRUE(Skinned(form));
    EXPECT_TRUE(Skinned(label));
    EXPECT_TRUE(SheetsBuilt());
}

// ---------------------------------------------------------------- windows that appear later

// A window made inside a skinned one later on (a file dialog's folder view, a
// list's column header) is taken in with whatever it made for itself while being
// created; one that asks its parent not to be told of it is left alone.
TEST_F(SkinEngine, WindowsCreatedLaterInsideASkinnedWindowAreAttached) {
    WindowGuard form(NewForm());
    HWND panel = Child(form, L"Static", 0, 5, 5, 200, 100);
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    ASSERT_EQ(mSkinner::SkinnedWindowCount(), 2);

    // A drop-down combo makes its edit box while it is being created.
    HWND combo = Child(form, L"ComboBox", CBS_DROPDOWN, 5, 110, 120, 100);
    EXPECT_TRUE(Skinned(combo));
    EXPECT_TRUE(Skinned(ComboEdit(combo))) << "made by the newcomer for itself";
    // Inside a window that was itself attached, one level down.
    HWND button = Child(panel, L"Button", BS_PUSHBUTTON, 5, 5);
    EXPECT_TRUE(Skinned(button));
    EXPECT_NE(GetPropA(button, ImageName(0).c_str()), nullptr);
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 5);

    HWND quiet = Child(form, L"Button", BS_PUSHBUTTON, 100, 5, 75, 23, WS_EX_NOPARENTNOTIFY);
    EXPECT_FALSE(Skinned(quiet));
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 5);
}

TEST_F(SkinEngine, AListBoxAboutToBeDrawnIsAttachedAndTheBrushPassesUnchanged) {
    WindowGuard form(NewForm());
    const HWND combo = Child(form, L"ComboBox", CBS_DROPDOWNLIST, 5, 5, 100, 120);
    const HWND list = ComboList(combo);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    ASSERT_EQ(mSkinner::SkinnedWindowCount(), 2) << "the drop-down list is no descendant";
    const WindowState before = Snapshot(list);
    HDC dc = GetDC(list);
    const auto brush = reinterpret_cast<LRESULT>(GetStockObject(DKGRAY_BRUSH));

    EXPECT_EQ(SendMessageW(form, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(list)),
              brush);
    ExpectAttached(list, SkinKind::DropList, before, "drop-down list");
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 3);

    // Again, and without a window: the brush all the same, nothing more attached.
    EXPECT_EQ(SendMessageW(form, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(list)),
              brush);
    EXPECT_EQ(SendMessageW(form, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), 0), brush);
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 3);
    EXPECT_EQ(Log().calls[WM_CTLCOLORLISTBOX], 3);
    ReleaseDC(list, dc);
    // The list goes with its combo box and lets itself go then.
}

// The real thing: a skinned combo box drops its list down, and the list asks for
// its colours on its way to the screen.
TEST_F(SkinEngine, DroppingDownASkinnedComboBoxAttachesItsList) {
    WindowGuard form(NewForm());
    const HWND combo = Child(form, L"ComboBox", CBS_DROPDOWNLIST, 5, 5, 100, 120);
    for (const wchar_t* item : {L"one", L"two", L"three"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    skin_test::Pump();

    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    UpdateWindow(ComboList(combo));
    skin_test::Pump();

    EXPECT_TRUE(Skinned(ComboList(combo)));
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 3);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    skin_test::Pump();
}

TEST_F(SkinEngine, EnterIdleAttachesTheIdleWindowAndReturnsTheFormsAnswer) {
    WindowGuard form(NewForm());
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    WindowGuard dialog(TopLevel(L"#32770", WS_POPUP | WS_CAPTION));
    WindowGuard inDialog(Child(dialog, L"Button", BS_PUSHBUTTON, 5, 5));

    EXPECT_EQ(SendMessageW(form, WM_ENTERIDLE, MSGF_DIALOGBOX, 0), kEnterIdleResult);
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 1);
    EXPECT_EQ(
        SendMessageW(form, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(dialog.get())),
        kEnterIdleResult);

    EXPECT_TRUE(Skinned(dialog));
    EXPECT_TRUE(Skinned(inDialog));
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 3);
    EXPECT_EQ(Log().calls[WM_ENTERIDLE], 2);
}

struct ActivationCase {
    const char* what;
    std::function<HWND(HWND form, HWND stranger)> make;
    bool attached;
};

// The other window of an activation is attached when this window is its parent or
// owner, or when it is a form of any ownership; a stranger of another class is not.
TEST_F(SkinEngine, ActivationAttachesOwnedWindowsAndFormsOnly) {
    WindowGuard form(NewForm());
    WindowGuard stranger(TopLevel(kFormClass, WS_OVERLAPPEDWINDOW));  // not skinned
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    const ActivationCase cases[] = {
        {"unowned dialog", [](HWND, HWND) { return TopLevel(L"#32770", WS_POPUP | WS_CAPTION); },
         true},
        {"dialog owned by another window",
         [](HWND, HWND s) { return TopLevel(L"#32770", WS_POPUP | WS_CAPTION, s); }, true},
        {"unowned form", [](HWND, HWND) { return TopLevel(L"Form", WS_POPUP); }, true},
        {"owned pop-up of another class",
         [](HWND f, HWND) { return TopLevel(L"Static", WS_POPUP, f); }, true},
        {"owned pop-up of a button class",
         [](HWND f, HWND) { return TopLevel(L"ThunderRT6CommandButton", WS_POPUP, f); }, true},
        {"child made after attach", [](HWND f, HWND) { return Child(f, L"Edit", 0, 5, 5); }, true},
        {"unowned pop-up of another class",
         [](HWND, HWND) { return TopLevel(L"Static", WS_POPUP); }, false},
        {"pop-up owned by another window",
         [](HWND, HWND s) { return TopLevel(L"Static", WS_POPUP, s); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WindowGuard other(c.make(form, stranger));
        ASSERT_NE(other.get(), nullptr);
        const WindowState before = Snapshot(other);
        const int calls = Log().calls[WM_ACTIVATE];

        EXPECT_EQ(
            SendMessageW(form, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(other.get())),
            kActivateResult);

        EXPECT_EQ(Log().calls[WM_ACTIVATE], calls + 1) << "not forwarded exactly once";
        EXPECT_EQ(Skinned(other), c.attached);
        EXPECT_EQ(mSkinner::SkinnedWindowCount(), c.attached ? 2 : 1);
        if (!c.attached) ExpectSameState(before, Snapshot(other), c.what);
    }
    EXPECT_EQ(SendMessageW(form, WM_ACTIVATE, WA_ACTIVE, 0), kActivateResult);
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 1);
}

// The real thing: a dialog takes the activation from the skinned form.
TEST_F(SkinEngine, ADialogTakingTheActivationFromTheFormIsAttached) {
    WindowGuard form(NewForm());
    SetForegroundWindow(form);
    skin_test::Pump();
    ASSERT_EQ(GetActiveWindow(), form.get()) << "the form could not be made active";
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    const int calls = Log().calls[WM_ACTIVATE];

    WindowGuard dialog(TopLevel(L"#32770", WS_POPUP | WS_CAPTION | WS_VISIBLE));
    // In a Wine virtual desktop the activation can land a little after the
    // window shows (more so right after another test's dialogs): waited for.
    for (int i = 0; i < 300 && GetActiveWindow() != dialog.get(); ++i) {
        skin_test::Pump();
        if (GetActiveWindow() != dialog.get()) Sleep(10);
    }

    ASSERT_EQ(GetActiveWindow(), dialog.get());
    EXPECT_GT(Log().calls[WM_ACTIVATE], calls);
    EXPECT_TRUE(Skinned(dialog));
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 2);
}

// What a message box of the skinned form looked like while it was up.
struct BoxSeen {
    bool found = false;
    bool skinned = false;
    bool okSkinned = false;
    int32_t count = 0;
};
BoxSeen g_box;

BOOL CALLBACK FindDialog(HWND window, LPARAM into) {
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    if (std::string(cls) != "#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(into) = window;
    return FALSE;
}

// Runs inside the message box's own loop: notes what the box is, then closes it.
void CALLBACK InspectAndCloseBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&box));
    if (!box) return;  // not up yet
    KillTimer(nullptr, id);
    g_box = {true, Skinned(box), Skinned(GetDlgItem(box, IDOK)), mSkinner::SkinnedWindowCount()};
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

// The whole course of a message box: skinned with its buttons as it takes the
// activation, let go as it closes.
TEST_F(SkinEngine, AMessageBoxOfTheFormIsSkinnedWhileUpAndLetGoWhenClosed) {
    WindowGuard form(NewForm());
    SetForegroundWindow(form);
    skin_test::Pump();
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    g_box = {};

    SetTimer(nullptr, 0, 20, InspectAndCloseBox);
    EXPECT_EQ(MessageBoxW(form, L"Zelvora", L"Zelvora", MB_OK), IDOK);

    ASSERT_TRUE(g_box.found);
    EXPECT_TRUE(g_box.skinned);
    EXPECT_TRUE(g_box.okSkinned);
    EXPECT_GE(g_box.count, 3) << "the form, the box and at least its button";
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 1) << "the box did not let go";
}

std::string Utf8(const std::wstring& text) {
    std::string out(text.size() * 4, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

// What the skinned save dialog's OK button showed once the dialog had settled.
struct SaveButtonSeen {
    bool settled = false;
    std::wstring caption;
    int differing = -1;  // pixels of the button that differ from its caption drawn anew
};
SaveButtonSeen g_save;
int g_saveTicks = 0;
constexpr int kSaveTickBound = 400;  // only a dialog that never settles gets this far

// Runs inside the save dialog's own loop. The dialog makes its OK button with one
// caption and renames it (打开 becomes 保存) after the skin has taken it in; once
// the button says 保存, no fade runs and no paint is pending, what it shows must be
// what its state image says when drawn from its caption now.
void CALLBACK InspectAndCloseSaveDialog(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;  // not up yet
    HWND ok = GetDlgItem(dialog, IDOK);
    wchar_t caption[64] = {};
    if (ok) GetWindowTextW(ok, caption, 64);
    g_save.caption = caption;
    g_save.settled = ok && Skinned(ok) && g_save.caption == L"\x4FDD\x5B58(&S)" &&
                     mSkinner::GetSkinProp(ok, mSkinner::kPropTimerId) == 0 &&
                     mSkinner::GetSkinProp(ok, mSkinner::kPropOldState) == mSkinner::kStateNormal &&
                     !GetUpdateRect(ok, nullptr, FALSE);
    if (!g_save.settled && ++g_saveTicks < kSaveTickBound) return;
    KillTimer(nullptr, id);
    if (g_save.settled) {
        const skin_test::Pixels shown = skin_test::GrabWindow(ok);
        mSkinner::RenderButtonImages(ok);
        HDC image = mSkinner::GetSkinHandle<HDC>(ok, mSkinner::ImageSurfaceProp(0).c_str());
        const skin_test::Pixels wanted = skin_test::Grab(image, 0, 0, shown.w, shown.h);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        const bool hasRegion = GetWindowRgn(ok, region) != ERROR;
        g_save.differing = 0;
        for (int y = 0; y < shown.h; ++y)
            for (int x = 0; x < shown.w; ++x)
                if ((!hasRegion || PtInRegion(region, x, y)) && shown.At(x, y) != wanted.At(x, y))
                    ++g_save.differing;
        DeleteObject(region);
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

// The system's save dialog, opened while the skinned form is active, as the
// program opens it: its OK button, renamed by the dialog, shows its new caption.
TEST_F(SkinEngine, TheSaveDialogsOkButtonShowsTheCaptionItWasRenamedTo) {
    // Away from every button, so that none fades to its hover look.
    SetCursorPos(1279, 1023);
    WindowGuard form(NewForm());
    SetForegroundWindow(form);
    skin_test::Pump();
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    // Loaded here rather than linked: no other test of this program needs it.
    HMODULE comdlg = LoadLibraryW(L"comdlg32.dll");
    ASSERT_NE(comdlg, nullptr);
    const auto getSaveFileName = reinterpret_cast<decltype(&GetSaveFileNameW)>(
        reinterpret_cast<void*>(GetProcAddress(comdlg, "GetSaveFileNameW")));
    ASSERT_NE(getSaveFileName, nullptr);

    wchar_t file[MAX_PATH] = L"Zelvora.dvp";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // As the program asks: no owner (the skin takes the dialog in as it takes the
    // activation from the form), the program's flags.
    ofn.hwndOwner = nullptr;
    ofn.lpstrFilter = L"Zelvora (*.dvp)\0*.dvp\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT;
    g_save = {};
    g_saveTicks = 0;
    SetTimer(nullptr, 0, 20, InspectAndCloseSaveDialog);
    EXPECT_FALSE(getSaveFileName(&ofn)) << "the dialog was cancelled";
    FreeLibrary(comdlg);

    ASSERT_TRUE(g_save.settled) << "the OK button reads \"" << Utf8(g_save.caption)
                                << "\", or is not skinned, or fades or waits for a paint";
    EXPECT_EQ(g_save.differing, 0) << "pixels of the OK button show another caption";
    EXPECT_EQ(mSkinner::SkinnedWindowCount(), 1) << "the dialog did not let go";
}

// ---------------------------------------------------------------- forwarding

TEST_F(SkinEngine, OtherMessagesReachTheWindowsOwnProcedureWhole) {
    WindowGuard form(NewForm());
    WindowGuard edit(Child(form, L"Edit", 0, 5, 5, 200, 23));
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);

    // Pointer-sized parameters and result, all 64 bits of them.
    const WPARAM wp = 0x0123456789ABCDEFull;
    const LPARAM lp = static_cast<LPARAM>(0xFEDCBA9876543210ull);
    EXPECT_EQ(SendMessageW(form, kEcho, wp, lp), static_cast<LRESULT>(wp) ^ lp);
    EXPECT_EQ(Log().calls[kEcho], 1);

    // Text a Unicode window is given arrives as it was: no trip through the ANSI
    // code page, which has none of these characters.
    const std::wstring text = L"Zelvora \u2713 \U0001F512 \u00E9\u00DF";
    ASSERT_TRUE(SetWindowTextW(edit, text.c_str()));
    wchar_t back[64] = {};
    GetWindowTextW(edit, back, 64);
    EXPECT_EQ(std::wstring(back), text);
}

// An ANSI window keeps working through the skin and is an ANSI window again with
// its own procedure after detach.
TEST_F(SkinEngine, AnAnsiFormIsGivenBackAsAnAnsiWindow) {
    WindowGuard form(CreateWindowExA(0, kAnsiFormClass, "Zelvora", WS_OVERLAPPEDWINDOW, 40, 40, 200,
                                     100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_NE(form.get(), nullptr);
    ASSERT_FALSE(IsWindowUnicode(form));
    const WindowState before = Snapshot(form);
    ASSERT_EQ(before.procA, reinterpret_cast<LONG_PTR>(&AnsiFormProc));

    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    const WPARAM wp = 0x0123456789ABCDEFull;
    const LPARAM lp = static_cast<LPARAM>(0xFEDCBA9876543210ull);
    EXPECT_EQ(SendMessageA(form, kEcho, wp, lp), static_cast<LRESULT>(wp) ^ lp);
    ASSERT_TRUE(SetWindowTextA(form, "Zelvora 1.0"));
    char back[64] = {};
    GetWindowTextA(form, back, 64);
    EXPECT_STREQ(back, "Zelvora 1.0");

    ASSERT_EQ(mSkinner::DetachSkin(form), 1);
    ExpectSameState(before, Snapshot(form), "ANSI form");
}

// SkinWndProc left on a window whose PROCADDR is gone must not call through a null
// procedure: the default procedure answers instead.
TEST_F(SkinEngine, WithoutProcAddrTheDefaultProcedureAnswers) {
    WindowGuard form(NewForm());
    ASSERT_EQ(mSkinner::SkinWindow(form), 1);
    const HANDLE previous = GetPropA(form, "PROCADDR");
    RemovePropA(form, "PROCADDR");

    EXPECT_EQ(SendMessageW(form, kEcho, 5, 3), 0) << "not the default procedure's answer";
    EXPECT_EQ(Log().calls[kEcho], 0) << "the form's own procedure was reached";
    ASSERT_TRUE(SetWindowTextW(form, L"default"));
    wchar_t back[16] = {};
    GetWindowTextW(form, back, 16);
    EXPECT_STREQ(back, L"default");

    EXPECT_EQ(mSkinner::SkinWndProc(nullptr, kEcho, 5, 3), 0);

    // Put it back so that the form can be let go properly.
    SetPropA(form, "PROCADDR", previous);
    EXPECT_EQ(mSkinner::DetachSkin(form), 1);
}

// ---------------------------------------------------------------- exports

// The first of these libraries that this program has not loaded.
struct Library {
    const char* name;
    const char* function;
};

Library UnloadedLibrary() {
    for (Library lib :
         {Library{"mpr.dll", "WNetGetUserA"}, Library{"wtsapi32.dll", "WTSFreeMemory"},
          Library{"msimg32.dll", "AlphaBlend"}})
        if (!GetModuleHandleA(lib.name)) return lib;
    return {nullptr, nullptr};
}

TEST(SkinExports, ExportExistsFindsExportsAndLeavesLibrariesAsItFoundThem) {
    EXPECT_TRUE(mSkinner::ExportExists("TrackMouseEvent", "User32"));
    EXPECT_FALSE(mSkinner::ExportExists("TrackMouseEventZelvora", "User32"));
    EXPECT_FALSE(mSkinner::ExportExists("TrackMouseEvent", "zelvora-no-such-library"));

    const Library lib = UnloadedLibrary();
    ASSERT_NE(lib.name, nullptr) << "every candidate library is loaded already";
    // Loaded for the question, released again.
    EXPECT_TRUE(mSkinner::ExportExists(lib.function, lib.name));
    EXPECT_EQ(GetModuleHandleA(lib.name), nullptr) << lib.name << " left loaded";
    EXPECT_FALSE(mSkinner::ExportExists("NoSuchExportZelvora", lib.name));
    EXPECT_EQ(GetModuleHandleA(lib.name), nullptr) << lib.name << " left loaded";

    // Found loaded: not released, or our own reference would be the one to go.
    HMODULE ours = LoadLibraryA(lib.name);
    ASSERT_NE(ours, nullptr);
    EXPECT_TRUE(mSkinner::ExportExists(lib.function, lib.name));
    EXPECT_EQ(GetModuleHandleA(lib.name), ours) << lib.name << " released under our feet";
    FreeLibrary(ours);
    EXPECT_EQ(GetModuleHandleA(lib.name), nullptr);
}

// ---------------------------------------------------------------- leaks

TEST_F(SkinEngine, AThousandAttachDetachCyclesLeaveNoGdiObject) {
    WindowGuard form(TopLevel(L"Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    WindowGuard button(Child(form, L"Button", BS_PUSHBUTTON, 5, 5));
    {
        GdiTally tally;
        for (int run = 0; run < 1000; ++run) {
            ASSERT_EQ(mSkinner::SkinWindow(form), 1);
            ASSERT_EQ(mSkinner::DetachSkin(form), 1);
            if (tally.Live() != 0) break;  // one report, not a thousand
        }
        EXPECT_EQ(tally.Live(), 0u) << "left alive: " << tally.Describe();
        // Four images of two objects each, a region, and the sprites, every run.
        EXPECT_GT(tally.Created(), 1000 * 9) << "the tally did not see the skin at work";
    }
}

// The destruction path. A skinned window of its own keeps the sprites up meanwhile
// (the cycles above rebuild them every time already); it goes last, so their
// release is counted too.
TEST_F(SkinEngine, AThousandFormsSkinnedAndDestroyedLeaveNoGdiObject) {
    GdiTally tally;
    HWND anchor = TopLevel(L"Static", WS_POPUP);
    ASSERT_EQ(mSkinner::SkinWindow(anchor), 1);
    for (int run = 0; run < 1000; ++run) {
        HWND form = TopLevel(L"Form", WS_OVERLAPPEDWINDOW);
        Child(form, L"Button", BS_PUSHBUTTON, 5, 5);
        ASSERT_EQ(mSkinner::SkinWindow(form), 1);
        ASSERT_TRUE(DestroyWindow(form));
        ASSERT_EQ(mSkinner::SkinnedWindowCount(), 1);
        if (tally.Live() != 5 * 2) break;  // the sprites: five surfaces with their bitmaps
    }
    DestroyWindow(anchor);
    EXPECT_EQ(tally.Live(), 0u) << "left alive: " << tally.Describe();
    EXPECT_GT(tally.Created(), 1000 * 9);
}

}  // namespace
