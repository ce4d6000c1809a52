// Hover, press, focus, enable and fades of every skinned control, on real windows
// under Wine. The tests send the messages a mouse and keyboard would produce and
// read back, in order, what the skin did: the messages its handlers passed on to
// the control's own procedure, the painter calls, the leave requests and the
// timer calls, written out as tables of expected lines, with the properties the
// handlers left behind. The painters and the cursor question are replaced with
// recorders through the handlers' seam; the timer calls are watched at this
// program's import table and still reach the system. Two tests at the end keep
// the real painters: a hover fade must end on the hover image exactly, and a
// thousand hover/leave rounds must leave no GDI object behind.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "skin/SkinHandlers.h"
#include "skin/SkinInputSeams.h"
#include "skin/SkinProps.h"
#include "skin/mSkinner.h"
#include "windows/support/GdiTally.h"
#include "windows/skin/SkinWindows.h"

namespace {

using Lines = std::vector<std::string>;
using mSkinner::GetSkinProp;
using mSkinner::SetSkinProp;
using skin_test::Pump;

// ---------------------------------------------------------------- the record

struct Record {
    // While this is false Note drops whatever it is given. A fresh Record starts that way, so
    // window creation, the attach and its first paints leave no lines; Skin turns it on, and
    // Quietly and TearDown turn it off again.
    bool on = false;
    Lines lines;
    // Filled by Control with the short name that begins each line. A window missing from the map,
    // such as a form, is written down as "?", so an unexpected call still shows up in the
    // comparison instead of vanishing.
    std::map<HWND, std::string> names;
    HWND cursorOver = nullptr;  // the recorders' answer to "is the cursor over it"
};

// One record for the whole program, because the recorders and window procedures are plain
// functions with no argument to carry a fixture. SetUp assigns a new one, so nothing passes from
// one test to the next.
Record& Rec() {
    static Record record;
    return record;
}

// Builds one line as name, blank, event, for instance "btn KillTimer 1". Handlers, painters and
// timer watches append to the same list, and that is what lets a table check their order against
// one another as well as their presence.
void Note(HWND window, const std::string& what) {
    if (!Rec().on) return;
    const auto named = Rec().names.find(window);
    Rec().lines.push_back((named == Rec().names.end() ? "?" : named->second) + " " + what);
}

std::string N(int32_t value) { return std::to_string(value); }

// The fade timer's calls as the watch writes them down, from the engine's id and
// period; TheFadeTimerRunsUnderIdOneEveryFifteenMilliseconds pins the values.
const int32_t kFadeTimer = static_cast<int32_t>(mSkinner::kFadeTimerId);
// With id 1 and period 15 this reads "SetTimer 1 15", the text WatchSetTimer writes. It must stay
// below kFadeTimer, as objects in one source file are initialised in the order of their
// definition.
const std::string kStartFade =
    "SetTimer " + N(kFadeTimer) + " " + N(static_cast<int32_t>(mSkinner::kFadeTimerPeriodMs));
const std::string kStopFade = "KillTimer " + N(kFadeTimer);

// The messages the interaction handlers take; only these are recorded when they
// reach a control's own procedure.
const char* HandledMessageName(UINT message) {
    switch (message) {
    case WM_SETFOCUS:
        return "WM_SETFOCUS";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    case WM_ENABLE:
        return "WM_ENABLE";
    case WM_WINDOWPOSCHANGING:
        return "WM_WINDOWPOSCHANGING";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_TIMER:
        return "WM_TIMER";
    case WM_MOUSEMOVE:
        return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
        return "WM_LBUTTONDBLCLK";
    case WM_MOUSELEAVE:
        return "WM_MOUSELEAVE";
    default:
        return nullptr;
    }
}

// What a stand-in control answers to a handled message: a value of its own, so
// that a handler that returns anything else is caught.
constexpr LRESULT Answer(UINT message) { return 0x5A000 + message; }

// ---------------------------------------------------------------- recorders

int32_t RecordPaintButton(HWND window, HDC dc) {
    // The properties are read at the moment of the call, so the line shows what the painter would
    // see and not what the handler leaves afterwards. A leave from the hover image writes "paint
    // 1@140" although state and level are both 0 once the message returns. The suffix for a device
    // context appears in no expected line, so a handler that passed one would fail the table.
    Note(window, "paint " + N(GetSkinProp(window, mSkinner::kPropOldState)) + "@" +
                     N(GetSkinProp(window, mSkinner::kPropAlphaLevel)) + (dc ? " on a dc" : ""));
    return 0;
}
void RecordRender(HWND window) { Note(window, "render"); }
// The state is taken from the argument, not from a property, unlike the push button recorder. The
// suffix separates a forced repaint from an ordinary one: a move gives "check 1 forced", a press
// plain "check 2".
int32_t RecordCheckBox(HWND window, int32_t state, bool force) {
    Note(window, "check " + N(state) + (force ? " forced" : ""));
    return 0;
}
int32_t RecordOptionButton(HWND window, int32_t state, bool force) {
    Note(window, "option " + N(state) + (force ? " forced" : ""));
    return 0;
}
// The state comes by reference, so a painter could change it for its caller. This recorder leaves
// it as it was, and the handler goes on with the value it passed in.
void RecordComboButton(HWND window, HDC dc, int32_t& state, bool force) {
    Note(window, "combo " + N(state) + (force ? " forced" : "") + (dc ? " on a dc" : ""));
}
// The header painter draws nothing for an index below 0; neither is it written down.
int32_t RecordHeaderItem(HWND window, HDC dc, int32_t index, int32_t state) {
    if (index >= 0) Note(window, "item " + N(index) + " " + N(state) + (dc ? " on a dc" : ""));
    return 0;
}
void RecordLeaveRequest(HWND window) { Note(window, "leave"); }
// Answers from the scene a test has set, so the place of the real pointer has no influence. With
// cursorOver null the answer is no for every real window.
bool RecordedCursorOver(HWND window) { return Rec().cursorOver == window; }

// The entries are matched to the members of InputSeams by position. A seam added or moved there
// has to be added or moved here at the same place.
mSkinner::InputSeams Recorders() {
    return {&RecordPaintButton, &RecordRender,     &RecordCheckBox,     &RecordOptionButton,
            &RecordComboButton, &RecordHeaderItem, &RecordLeaveRequest, &RecordedCursorOver};
}

// ---------------------------------------------------------------- import-table watch

struct LeaveCall {
    // Names the library whose import the call went through, "user32" or "comctl32". The request
    // beside it is a copy, because the pointer handed to the system belongs to the caller and may
    // not outlive the call.
    std::string through;
    TRACKMOUSEEVENT request{};
    BOOL result = FALSE;
};

// Holds the system's own entry points, which the watches call through once WatchImportsOnce has
// had them filled in. The leading colons in each decltype are needed because the members share
// their names with the functions.
struct RealCalls {
    decltype(&::SetTimer) SetTimer = nullptr;
    decltype(&::KillTimer) KillTimer = nullptr;
    decltype(&::TrackMouseEvent) TrackMouseEvent = nullptr;
    decltype(&::_TrackMouseEvent) ComctlTrackMouseEvent = nullptr;
    decltype(&::GetClassNameA) GetClassNameA = nullptr;
    // Leave calls are kept here as whole structures and not as lines in the record, since a test
    // wants to look at their fields. SetUp empties the list before each test.
    std::vector<LeaveCall> leaveCalls;
    int classNameReads = 0;
};

RealCalls& Real() {
    static RealCalls real;
    return real;
}

// Writes the line first and then starts the genuine timer, so the engine receives a real result. A
// timer with a callback would get an extra suffix that no table expects, which pins that the fade
// works through WM_TIMER messages. Signature and calling convention must match the system
// function, as this one takes its place in the import table.
UINT_PTR WINAPI WatchSetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC callback) {
    Note(window, "SetTimer " + N(static_cast<int32_t>(id)) + " " + N(static_cast<int32_t>(period)) +
                     (callback ? " with a callback" : ""));
    return Real().SetTimer(window, id, period, callback);
}
BOOL WINAPI WatchKillTimer(HWND window, UINT_PTR id) {
    Note(window, "KillTimer " + N(static_cast<int32_t>(id)));
    return Real().KillTimer(window, id);
}
// The real call goes first because its result is stored together with the request. Nothing is
// added to the line record here; the "leave" lines in the tables come from the recorder seam
// instead.
BOOL WINAPI WatchTrackMouseEvent(LPTRACKMOUSEEVENT request) {
    const BOOL result = Real().TrackMouseEvent(request);
    Real().leaveCalls.push_back({"user32", *request, result});
    return result;
}
BOOL WINAPI WatchComctlTrackMouseEvent(LPTRACKMOUSEEVENT request) {
    const BOOL result = Real().ComctlTrackMouseEvent(request);
    Real().leaveCalls.push_back({"comctl32", *request, result});
    return result;
}

// Counts reads made through the hooked import and passes them on unchanged. Only the A form of the
// function is hooked, so a class name fetched through GetClassNameW would not be counted.
int WINAPI WatchGetClassNameA(HWND window, LPSTR name, int capacity) {
    ++Real().classNameReads;
    return Real().GetClassNameA(window, name, capacity);
}

void WatchImportsOnce() {
    // The initialiser of a local static runs once in the process, although SetUp calls this before
    // every test. The hooks then stay in place; tests get a clean start by emptying what the
    // watches collected, not by removing them.
    static const bool installed = [] {
        RealCalls& r = Real();
        gdi_tally::Hook("user32.dll", "SetTimer", r.SetTimer, &WatchSetTimer);
        gdi_tally::Hook("user32.dll", "KillTimer", r.KillTimer, &WatchKillTimer);
        gdi_tally::Hook("user32.dll", "TrackMouseEvent", r.TrackMouseEvent, &WatchTrackMouseEvent);
        gdi_tally::Hook("comctl32.dll", "_TrackMouseEvent", r.ComctlTrackMouseEvent,
                        &WatchComctlTrackMouseEvent);
        gdi_tally::Hook("user32.dll", "GetClassNameA", r.GetClassNameA, &WatchGetClassNameA);
        return true;
    }();
    (void)installed;
}

// ---------------------------------------------------------------- stand-in controls

// The control's own procedure: handled messages are written down and answered
// with a value of their own; everything else gets the default.
LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A handled message ends here and never reaches DefWindowProcW, so the system's own reaction
    // to it cannot disturb a table. The answer is 0x5A000 plus the message number: WM_MOUSEMOVE,
    // 0x0200, gives 0x5A200, a value a handler would hardly return by accident.
    if (const char* name = HandledMessageName(message)) {
        Note(window, std::string("fwd ") + name);
        return Answer(message);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Class names the skin classifies, with the stand-in procedure behind them.
constexpr wchar_t kPushClass[] = L"ThunderCommandButton";
constexpr wchar_t kCheckClass[] = L"ThunderCheckBox";
constexpr wchar_t kOptionClass[] = L"ThunderOptionButton";
constexpr wchar_t kComboClass[] = L"ThunderComboBox";
constexpr wchar_t kDriveClass[] = L"ThunderDriveListBox";
constexpr wchar_t kFormClass[] = L"ThunderRT6FormDC";
// The skin attaches to it, yet it belongs to none of the control kinds with a painter. Tests use
// it to nest controls one level deeper, so that a parent and a top-level form can be told apart.
constexpr wchar_t kFrameClass[] = L"ThunderFrame";  // a container of kind Other

void RegisterStandIns() {
    for (const wchar_t* name : {kPushClass, kCheckClass, kOptionClass, kComboClass, kDriveClass}) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // A registered class lasts as long as the process, while this runs before every test. A
        // name already known is skipped, because registering it again would fail and trip the
        // assertion below.
        if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) continue;
        // The structure was handed to the lookup above, so it is set back to zero before being
        // filled for registration. The size must be written again after that, since the W
        // registration call checks it.
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = StandInProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }
    ASSERT_TRUE(skin_test::RegisterFormClass(kFormClass));
    ASSERT_TRUE(skin_test::RegisterFormClass(kFrameClass));
}

// A real control whose own procedure is watched: handled messages are written
// down on their way to it.
std::map<HWND, WNDPROC>& Watched() {
    // The procedure each watched window had before Watch replaced it. WatchingProc finds its way
    // back through this map, so a window must be entered here before its next message arrives.
    static std::map<HWND, WNDPROC> procedures;
    return procedures;
}
// Unlike StandInProc this one adds no answer of its own: the original procedure does its work and
// its result goes back. The line is written before the call, so it stands ahead of anything the
// control causes while handling the message.
LRESULT CALLBACK WatchingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (const char* name = HandledMessageName(message)) Note(window, std::string("fwd ") + name);
    return CallWindowProcW(Watched()[window], window, message, wParam, lParam);
}
// Call this before the window is skinned. The skin then places its procedure on top and forwards
// to WatchingProc, so "fwd" marks the moment the message leaves the skin. Watched afterwards, the
// window would report messages before the skin had seen them.
void Watch(HWND window) {
    Watched()[window] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchingProc)));
}

// ---------------------------------------------------------------- fixture

LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<short>(x), static_cast<short>(y)); }

// The message carries a pointer in its lParam, so it needs a real structure behind it that is
// still there when the handler or the control reads it. A plain number would be followed as an
// address.
WINDOWPOS g_windowPos{};  // what WM_WINDOWPOSCHANGING points at

// Host forms and their controls are made hidden, far from where the pointer
// usually rests; the recorders answer for the cursor. Every form is destroyed at
// the end, and with it the skin's last window.
class SkinInput : public testing::Test {
protected:
    // The import watches and recorders are put in place before a test creates its first window, so
    // no call made while a window is created or attached can reach an unwatched path.
    void SetUp() override {
        WatchImportsOnce();
        RegisterStandIns();
        // Besides dropping old lines and names this switches recording off and sets the cursor
        // answer to "over nothing". A test that never sets cursorOver runs with that answer
        // throughout.
        Rec() = {};
        Real().leaveCalls.clear();
        mSkinner::CurrentInputSeams() = Recorders();
    }

    // The order matters. Recording stops first so that destruction writes no lines, the windows go
    // while the recorders still stand in for the painters, and only after the queue is drained are
    // the engine's own seams put back and the skinned windows counted.
    void TearDown() override {
        Rec().on = false;
        // A test may already have destroyed a form itself, as the one about class name reads does,
        // so each handle is checked first. Destroying a form takes its child controls with it, and
        // that is why only forms are listed.
        for (HWND form : forms_)
            if (IsWindow(form)) DestroyWindow(form);
        Pump();
        mSkinner::CurrentInputSeams() = mSkinner::DefaultInputSeams();
        EXPECT_EQ(mSkinner::SkinnedWindowCount(), 0);
    }

    // The argument is a set of style bits, either 0 or WS_VISIBLE, not a yes or no. Being a popup
    // without an owner, the form has no parent, which the refresh test relies on for its last
    // case.
    HWND Form(DWORD visible = 0) {
        HWND form = CreateWindowExW(0, kFormClass, L"Zelvora", WS_POPUP | visible, 40, 40, 360, 240,
                                    nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(form, nullptr);
        forms_.push_back(form);
        return form;
    }

    // Controls carry WS_VISIBLE but stay off the screen as long as their form is hidden. The name
    // given here is what the expected lines begin with, so it has to be unique within a test that
    // looks windows up by name.
    HWND Control(HWND parent, const wchar_t* cls, const char* name, DWORD style, int x, int y,
                 int w, int h) {
        HWND window = CreateWindowExW(0, cls, L"OK", WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                      parent, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window, nullptr);
        Rec().names[window] = name;
        return window;
    }

    // Skins the form with its controls and lets the paints of the attach pass; the
    // record starts after that.
    void Skin(HWND form) {
        ASSERT_EQ(mSkinner::SkinWindow(form), 1);
        Pump();
        Rec().on = true;
        Rec().lines.clear();
    }

    // Returns what was recorded since the last call. The explicit clear is needed because a vector
    // that has been moved from is valid but not guaranteed to be empty.
    Lines Take() {
        Lines lines = std::move(Rec().lines);
        Rec().lines.clear();
        return lines;
    }

    // Changes made by a test to set a scene are not part of the record.
    template <typename F>
    void Quietly(F&& f) {
        // The earlier value is put back, not simply true, so calling this before Skin does not
        // start the record too early.
        const bool was = Rec().on;
        Rec().on = false;
        f();
        Rec().on = was;
    }

    std::vector<HWND> forms_;
};

// ---------------------------------------------------------------- push buttons

struct ButtonState {
    // Stands at 1 from the first move over the button until the leave. While it is 1 a move makes
    // no further leave request, as the second row of the table shows.
    int32_t mouseFlag = 0;
    // The image the button is on or fading toward, as the rows show it: 1 after a hover, 2 after a
    // press, 3 after being disabled, 0 after a leave, a release or being enabled again.
    int32_t oldState = 0;
    // How far the running blend has come, from 0 to 255. It goes up by 3 with each tick and
    // returns to 0 when a fade has finished.
    int32_t alphaLevel = 0;
    bool fading = false;  // the fade timer runs
};

// The fading flag is derived: the timer property holds the id while a fade runs and 0 otherwise,
// so anything but 0 counts as running.
ButtonState ReadButton(HWND button) {
    return {GetSkinProp(button, mSkinner::kPropMouseFlag),
            GetSkinProp(button, mSkinner::kPropOldState),
            GetSkinProp(button, mSkinner::kPropAlphaLevel),
            GetSkinProp(button, mSkinner::kPropTimerId) != 0};
}

// The tests compare these texts instead of the structures, so a failure prints the property names
// and both sets of values without a printer or an equality operator for the type.
std::string Describe(const ButtonState& s) {
    return "MOUSEFLAG " + N(s.mouseFlag) + ", OLDSTATE " + N(s.oldState) + ", ALPHALEVEL " +
           N(s.alphaLevel) + (s.fading ? ", fading" : ", still");
}

// Puts a button straight into a state without sending it through the messages that lead there.
// Starting or stopping the fade goes through the engine and therefore through the watched timer
// calls, so callers wrap this in Quietly to keep those lines out of the record.
void ArrangeButton(HWND button, const ButtonState& s) {
    SetSkinProp(button, mSkinner::kPropMouseFlag, s.mouseFlag);
    SetSkinProp(button, mSkinner::kPropOldState, s.oldState);
    SetSkinProp(button, mSkinner::kPropAlphaLevel, s.alphaLevel);
    if (s.fading)
        mSkinner::StartFadeTimer(button);
    else
        mSkinner::StopFadeTimer(button);
}

// One row is a complete scene: the state to arrange, the message, the cursor's answer, the lines
// expected in order and the state left behind. Rows do not build on each other and may be moved or
// added freely.
struct PushCase {
    const char* what;
    ButtonState before;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Separate from the coordinates in lParam on purpose: the handlers get their answer from the
    // seam, and a row has to set both to agree when it describes a real mouse.
    bool cursorOver;
    Lines lines;
    ButtonState after;
};

TEST_F(SkinInput, PushButtonAnswersEveryMessageAsItsTableSays) {
    HWND form = Form();
    HWND btn = Control(form, kPushClass, "btn", 0, 10, 10, 75, 23);
    Skin(form);
    const LPARAM inside = Point(30, 10);
    const LPARAM outside = Point(-8, 40);
    const LPARAM windowPos = reinterpret_cast<LPARAM>(&g_windowPos);

    // clang-format off
    const PushCase cases[] = {
        {"first move over it",                          {0, 0, 0, false},   WM_MOUSEMOVE,         0,          inside,    true,  {"btn fwd WM_MOUSEMOVE", "btn leave", "btn " + kStartFade},          {1, 1, 0, true}},
        {"second move, hover fade running",             {1, 1, 30, true},   WM_MOUSEMOVE,         0,          inside,    true,  {"btn fwd WM_MOUSEMOVE"},                                            {1, 1, 30, true}},
        {"move over it after the fade",                 {1, 1, 0, false},   WM_MOUSEMOVE,         0,          inside,    true,  {"btn fwd WM_MOUSEMOVE"},                                            {1, 1, 0, false}},
        {"dragged off while pressed",                   {1, 2, 0, false},   WM_MOUSEMOVE,         MK_LBUTTON, outside,   false, {"btn fwd WM_MOUSEMOVE", "btn paint 2@255"},                         {1, 2, 255, false}},
        {"moved off during a fade",                     {1, 1, 90, true},   WM_MOUSEMOVE,         0,          outside,   false, {"btn fwd WM_MOUSEMOVE", "btn " + kStopFade, "btn paint 1@255"},     {1, 1, 255, false}},
        {"leave",                                       {1, 1, 0, false},   WM_MOUSELEAVE,        0,          0,         false, {"btn fwd WM_MOUSELEAVE", "btn paint 1@140", "btn " + kStartFade},   {0, 0, 0, true}},
        {"leave during the hover fade keeps its timer", {1, 1, 90, true},   WM_MOUSELEAVE,        0,          0,         false, {"btn fwd WM_MOUSELEAVE", "btn paint 1@140"},                        {0, 0, 0, true}},
        {"press",                                       {1, 1, 90, true},   WM_LBUTTONDOWN,       MK_LBUTTON, inside,    true,  {"btn fwd WM_LBUTTONDOWN", "btn " + kStopFade, "btn paint 2@255"},   {1, 2, 0, false}},
        {"double click",                                {1, 0, 120, true},  WM_LBUTTONDBLCLK,     MK_LBUTTON, inside,    true,  {"btn fwd WM_LBUTTONDBLCLK", "btn " + kStopFade, "btn paint 2@255"}, {1, 2, 0, false}},
        {"space down during a fade",                    {0, 0, 45, true},   WM_KEYDOWN,           VK_SPACE,   0,         false, {"btn fwd WM_KEYDOWN", "btn " + kStopFade, "btn paint 2@255"},       {0, 2, 0, false}},
        {"space down at rest",                          {0, 0, 0, false},   WM_KEYDOWN,           VK_SPACE,   0,         false, {"btn fwd WM_KEYDOWN", "btn paint 2@255"},                           {0, 2, 0, false}},
        {"enter down",                                  {1, 1, 45, true},   WM_KEYDOWN,           VK_RETURN,  0,         false, {"btn fwd WM_KEYDOWN"},                                              {1, 1, 45, true}},
        {"A up",                                        {1, 2, 0, false},   WM_KEYUP,             'A',        0,         false, {"btn fwd WM_KEYUP"},                                                {1, 2, 0, false}},
        {"release",                                     {1, 2, 0, false},   WM_LBUTTONUP,         0,          inside,    true,  {"btn fwd WM_LBUTTONUP", "btn " + kStartFade},                       {0, 0, 60, true}},
        {"space up",                                    {1, 2, 0, false},   WM_KEYUP,             VK_SPACE,   0,         false, {"btn fwd WM_KEYUP", "btn " + kStartFade},                           {0, 0, 0, true}},
        {"focus gained",                                {1, 1, 200, false}, WM_SETFOCUS,          0,          0,         true,  {"btn fwd WM_SETFOCUS", "btn render", "btn " + kStartFade},          {1, 1, 0, true}},
        {"focus lost during a fade",                    {0, 0, 120, true},  WM_KILLFOCUS,         0,          0,         false, {"btn fwd WM_KILLFOCUS", "btn render"},                              {0, 0, 0, true}},
        {"disabled",                                    {0, 0, 0, false},   WM_ENABLE,            0,          0,         false, {"btn fwd WM_ENABLE", "btn paint 3@0"},                              {0, 3, 0, false}},
        {"enabled again",                               {0, 3, 255, false}, WM_ENABLE,            1,          0,         false, {"btn fwd WM_ENABLE", "btn paint 0@255"},                            {0, 0, 255, false}},
        {"position changing",                           {1, 1, 30, true},   WM_WINDOWPOSCHANGING, 0,          windowPos, true,  {"btn fwd WM_WINDOWPOSCHANGING"},                                    {1, 1, 30, true}},
    };
    // clang-format on
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row begins from its own state. A fading row starts a genuine system timer, but
        // WM_TIMER is produced only when the queue is read, and this loop never pumps, so no stray
        // tick can slip between the expected lines.
        Quietly([&] { ArrangeButton(btn, c.before); });
        Rec().cursorOver = c.cursorOver ? btn : nullptr;
        const LRESULT result = SendMessageW(btn, c.message, c.wParam, c.lParam);
        // The skin must hand back what the control answered even when it went on to paint or start
        // a timer. The number belongs to the message, so an answer of 0 or one from another
        // message would fail.
        EXPECT_EQ(result, Answer(c.message)) << "the control's own answer";
        EXPECT_EQ(Take(), c.lines);
        EXPECT_EQ(Describe(ReadButton(btn)), Describe(c.after));
        // The property must hold the exact id, which the flag in the description above does not
        // show: it would accept any value other than 0.
        EXPECT_EQ(GetSkinProp(btn, mSkinner::kPropTimerId), c.after.fading ? kFadeTimer : 0);
    }
}

// A "button" window drawn as a check box is a push button for the handlers in
// every respect but the drawing, which PaintButton declines.
TEST_F(SkinInput, DialogCheckBoxOfClassButtonGoesThroughThePushButtonStates) {
    HWND form = Form();
    HWND box = Control(form, kPushClass, "box", BS_AUTOCHECKBOX, 10, 10, 75, 23);
    Skin(form);
    // The precondition of this test: the style kept at attach still says check box in its type
    // bits. Otherwise the lines below would merely describe another ordinary push button.
    ASSERT_EQ(GetSkinProp(box, mSkinner::kPropOldStyle) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    Rec().cursorOver = box;
    SendMessageW(box, WM_MOUSEMOVE, 0, Point(5, 5));
    SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    // The "paint" line is expected although the real painter declines such a window, because the
    // recorder notes the request itself. What is checked is that the handlers take the same path
    // through hover and press.
    EXPECT_EQ(Take(), (Lines{"box fwd WM_MOUSEMOVE", "box leave", "box " + kStartFade,
                             "box fwd WM_LBUTTONDOWN", "box " + kStopFade, "box paint 2@255"}));
}

// The fade's timer is fixed: the control's own procedure sees its id with every
// tick, and its period sets the fade's pace. The tables take both from the
// engine; here they are pinned.
TEST_F(SkinInput, TheFadeTimerRunsUnderIdOneEveryFifteenMilliseconds) {
    HWND form = Form();
    HWND btn = Control(form, kPushClass, "btn", 0, 10, 10, 75, 23);
    Skin(form);
    Rec().cursorOver = btn;
    SendMessageW(btn, WM_MOUSEMOVE, 0, Point(30, 10));
    SendMessageW(btn, WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 10));
    // The numbers are spelled out here. Built from the engine's constants, these lines would
    // follow any change to them and pin nothing.
    EXPECT_EQ(Take(), (Lines{"btn fwd WM_MOUSEMOVE", "btn leave", "btn SetTimer 1 15",
                             "btn fwd WM_LBUTTONDOWN", "btn KillTimer 1", "btn paint 2@255"}));
}

// Ticks until the fade stops itself, every line they produce, and how many there were.
struct FadeRun {
    Lines lines;
    int ticks = 0;
};

// Sends the ticks itself instead of waiting for the clock, so 86 ticks, about 1.3 seconds at 15
// milliseconds, take no real time. The limit ends the loop if the fade never stops, and the tick
// count then fails the test instead of hanging it.
FadeRun RunFade(HWND button, int limit = 400) {
    FadeRun run;
    while (GetSkinProp(button, mSkinner::kPropTimerId) != 0 && run.ticks < limit) {
        SendMessageW(button, WM_TIMER, mSkinner::kFadeTimerId, 0);
        ++run.ticks;
    }
    // Everything recorded since the last Take is handed over, so callers take the lines of the
    // message that started the fade before they call this.
    run.lines = std::move(Rec().lines);
    Rec().lines.clear();
    return run;
}

// Each tick blends at the current level, then rises by 3; the tick that painted
// the last level not above 255 stops the timer before the tick is passed on.
Lines ExpectedFade(const char* name, int32_t target, int32_t from) {
    // From 0 the levels run 0, 3, 6 up to 255, which is 255 / 3 + 1 = 86 ticks; from 60 it is 195
    // / 3 + 1 = 66. A start that is not a multiple of 3 would end lower: from 1 the last painted
    // level is 253.
    Lines lines;
    const std::string who = std::string(name) + " ";
    for (int32_t level = from; level <= 255; level += 3) {
        lines.push_back(who + "paint " + N(target) + "@" + N(level));
        // True for one level only, the last one. Its tick gives three lines in this order: the
        // paint, the stop, the forwarded message.
        if (level + 3 > 255) lines.push_back(who + kStopFade);
        lines.push_back(who + "fwd WM_TIMER");
    }
    return lines;
}

struct FadeCase {
    const char* what;
    ButtonState before;
    UINT message;
    WPARAM wParam;
    Lines firstLines;  // what the message itself does before the first tick
    // The image being faded to: 1 for the hover image, 0 for the normal one. It is also the state
    // expected in the property after the last tick.
    int32_t target;
    int32_t from;
    int ticks;
};

TEST_F(SkinInput, FadesRunFromTheirStartLevelToFullOpacityAndStop) {
    HWND form = Form();
    HWND btn = Control(form, kPushClass, "btn", 0, 10, 10, 75, 23);
    Skin(form);
    // clang-format off
    const FadeCase cases[] = {
        {"hover",         {0, 0, 0, false},   WM_MOUSEMOVE,  0,        {"btn fwd WM_MOUSEMOVE", "btn leave", "btn " + kStartFade},        1, 0,  86},
        {"release",       {1, 2, 0, false},   WM_LBUTTONUP,  0,        {"btn fwd WM_LBUTTONUP", "btn " + kStartFade},                     0, 60, 66},
        {"leave",         {1, 1, 0, false},   WM_MOUSELEAVE, 0,        {"btn fwd WM_MOUSELEAVE", "btn paint 1@140", "btn " + kStartFade}, 0, 0,  86},
        {"space release", {0, 2, 0, false},   WM_KEYUP,      VK_SPACE, {"btn fwd WM_KEYUP", "btn " + kStartFade},                         0, 0,  86},
        {"focus",         {0, 0, 255, false}, WM_SETFOCUS,   0,        {"btn fwd WM_SETFOCUS", "btn render", "btn " + kStartFade},        0, 0,  86},
    };
    // clang-format on
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Quietly([&] { ArrangeButton(btn, c.before); });
        Rec().cursorOver = btn;
        // All rows share one point inside the button, also those whose message carries no
        // position. The table expects the focus, leave and key rows to behave the same regardless.
        SendMessageW(btn, c.message, c.wParam, Point(20, 10));
        EXPECT_EQ(Take(), c.firstLines);
        const FadeRun run = RunFade(btn);
        EXPECT_EQ(run.ticks, c.ticks);
        EXPECT_EQ(run.lines, ExpectedFade("btn", c.target, c.from));
        // Guards the index below, which would wrap around to a huge number on an empty list. It
        // has to be a fatal assertion for that reason.
        ASSERT_FALSE(run.lines.empty());
        // The last three lines are paint, stop and forward, so the third from the end is the final
        // paint. It must reach 255, full opacity, or the button would be left showing a mixture of
        // two images.
        EXPECT_EQ(run.lines[run.lines.size() - 3], "btn paint " + N(c.target) + "@255");
        EXPECT_EQ(GetSkinProp(btn, mSkinner::kPropTimerId), 0);
        // Back at 0 and not at 255 or 258, so that the next hover begins its blend from nothing.
        EXPECT_EQ(GetSkinProp(btn, mSkinner::kPropAlphaLevel), 0);
        EXPECT_EQ(GetSkinProp(btn, mSkinner::kPropOldState), c.target);
    }
}

// A leave during a hover fade turns the running fade toward the normal image
// from 0: the one timer carries on, and 86 more ticks end it.
TEST_F(SkinInput, LeavingDuringTheHoverFadeRestartsItTowardNormal) {
    HWND form = Form();
    HWND btn = Control(form, kPushClass, "btn", 0, 10, 10, 75, 23);
    Skin(form);
    SendMessageW(btn, WM_MOUSEMOVE, 0, Point(20, 10));
    // Ten ticks leave the hover fade part of the way through with its timer still running. That is
    // the situation the test needs; the lines made so far are dropped below.
    for (int i = 0; i < 10; ++i) SendMessageW(btn, WM_TIMER, mSkinner::kFadeTimerId, 0);
    Take();
    SendMessageW(btn, WM_MOUSELEAVE, 0, 0);
    // No "SetTimer" line may follow the paint: the timer is already running, and asking again
    // would restart its period.
    EXPECT_EQ(Take(), (Lines{"btn fwd WM_MOUSELEAVE", "btn paint 1@140"}));
    const FadeRun run = RunFade(btn);
    EXPECT_EQ(run.ticks, 86);
    EXPECT_EQ(run.lines, ExpectedFade("btn", 0, 0));
}

TEST_F(SkinInput, TimerTicksOfAnyIdAdvanceAPushButtonAndOnlyPassThroughElsewhere) {
    HWND form = Form();
    HWND btn = Control(form, kPushClass, "btn", 0, 10, 10, 75, 23);
    HWND chk = Control(form, kCheckClass, "chk", 0, 10, 40, 75, 23);
    HWND cbo = Control(form, kComboClass, "cbo", CBS_DROPDOWN, 10, 70, 120, 24);
    Skin(form);
    // The engine's own id, its neighbour and one unrelated value. The push button handler does not
    // look at the id, so all three advance the fade.
    for (WPARAM id : {mSkinner::kFadeTimerId, mSkinner::kFadeTimerId + 1, WPARAM{0xBEEF}}) {
        SCOPED_TRACE(id);
        // The level is set back to 30 for each id, so one tick always paints at 30 and leaves 33.
        // Without this the second round would start at 33.
        Quietly([&] { ArrangeButton(btn, {1, 1, 30, true}); });
        EXPECT_EQ(SendMessageW(btn, WM_TIMER, id, 0), Answer(WM_TIMER));
        EXPECT_EQ(SendMessageW(chk, WM_TIMER, id, 0), Answer(WM_TIMER));
        EXPECT_EQ(SendMessageW(cbo, WM_TIMER, id, 0), Answer(WM_TIMER));
        EXPECT_EQ(Take(), (Lines{"btn paint 1@30", "btn fwd WM_TIMER", "chk fwd WM_TIMER",
                                 "cbo fwd WM_TIMER"}));
        EXPECT_EQ(GetSkinProp(btn, mSkinner::kPropAlphaLevel), 33);
        EXPECT_EQ(GetSkinProp(btn, mSkinner::kPropTimerId), kFadeTimer);
    }
}

// ---------------------------------------------------------------- check boxes and option buttons

struct ToggleCase {
    const char* what;
    const char* only;  // "chk" or "opt" when the kinds differ, else null
    // The one property this table arranges and checks. Toggles are painted from the state passed
    // to their painter, so no level or image has to be set up as for push buttons.
    int32_t mouseFlagBefore;
    UINT message;
    WPARAM wParam;
    Lines lines;  // "P" stands for the kind's painter
    int32_t mouseFlagAfter;
};

TEST_F(SkinInput, CheckBoxesAndOptionButtonsAnswerEveryMessageAsTheirTableSays) {
    // clang-format off
    const ToggleCase cases[] = {
        {"first move",             nullptr, 0, WM_MOUSEMOVE,         0,          {"fwd WM_MOUSEMOVE", "leave", "P 1 forced"}, 1},
        {"move, left button held", nullptr, 1, WM_MOUSEMOVE,         MK_LBUTTON, {"fwd WM_MOUSEMOVE", "P 2 forced"},          1},
        {"move again",             nullptr, 1, WM_MOUSEMOVE,         0,          {"fwd WM_MOUSEMOVE", "P 1 forced"},          1},
        {"leave",                  nullptr, 1, WM_MOUSELEAVE,        0,          {"fwd WM_MOUSELEAVE", "P 0"},                0},
        {"press",                  nullptr, 1, WM_LBUTTONDOWN,       MK_LBUTTON, {"fwd WM_LBUTTONDOWN", "P 2"},               1},
        // The release's own paint, then the refresh of the group (itself included).
        {"release",                nullptr, 1, WM_LBUTTONUP,         0,          {"fwd WM_LBUTTONUP", "P 0", "P 0 forced"},   1},
        {"space down",             nullptr, 1, WM_KEYDOWN,           VK_SPACE,   {"fwd WM_KEYDOWN", "P 2"},                   1},
        {"space up",               nullptr, 1, WM_KEYUP,             VK_SPACE,   {"fwd WM_KEYUP", "P 0"},                     1},
        {"enter down",             nullptr, 1, WM_KEYDOWN,           VK_RETURN,  {"fwd WM_KEYDOWN"},                          1},
        {"A up",                   nullptr, 1, WM_KEYUP,             'A',        {"fwd WM_KEYUP"},                            1},
        {"double click",           nullptr, 1, WM_LBUTTONDBLCLK,     MK_LBUTTON, {"fwd WM_LBUTTONDBLCLK"},                    1},
        {"disabled",               nullptr, 1, WM_ENABLE,            0,          {"fwd WM_ENABLE"},                           1},
        {"position changing",      nullptr, 1, WM_WINDOWPOSCHANGING, 0,          {"fwd WM_WINDOWPOSCHANGING"},                1},
        {"focus gained",           "chk",   1, WM_SETFOCUS,          0,          {"fwd WM_SETFOCUS"},                         1},
        {"focus lost",             "chk",   1, WM_KILLFOCUS,         0,          {"fwd WM_KILLFOCUS"},                        1},
        {"focus gained",           "opt",   1, WM_SETFOCUS,          0,          {"fwd WM_SETFOCUS", "P 0 forced"},           1},
        {"focus lost",             "opt",   1, WM_KILLFOCUS,         0,          {"fwd WM_KILLFOCUS", "P 0 forced"},          1},
    };
    // clang-format on
    struct Kind {
        const char* name;
        const wchar_t* cls;
        const char* painter;
    };
    for (const Kind& kind :
         {Kind{"chk", kCheckClass, "check"}, Kind{"opt", kOptionClass, "option"}}) {
        SCOPED_TRACE(kind.name);
        // Alone in its form, so the refresh after a release finds only this one.
        HWND form = Form();
        // The cursor answer stays at "over nothing" for this whole test, and the moves still ask
        // for state 1 or 2. For toggles the arrival of a move is enough; the handlers of push
        // buttons and combo boxes are tested with that answer set.
        HWND toggle = Control(form, kind.cls, kind.name, 0, 10, 10, 90, 20);
        Skin(form);
        for (const ToggleCase& c : cases) {
            // Compared as a string, since comparing two character pointers would compare
            // addresses. Rows without a kind run for both; the focus rows differ because an option
            // button repaints on a focus change and a check box does not.
            if (c.only && std::string(c.only) != kind.name) continue;
            SCOPED_TRACE(c.what);
            SetSkinProp(toggle, mSkinner::kPropMouseFlag, c.mouseFlagBefore);
            const LPARAM lParam = c.message == WM_WINDOWPOSCHANGING
                                      ? reinterpret_cast<LPARAM>(&g_windowPos)
                                      : Point(5, 5);
            EXPECT_EQ(SendMessageW(toggle, c.message, c.wParam, lParam), Answer(c.message));
            Lines expected;
            for (std::string line : c.lines) {
                // Turns the placeholder into the painter's word, so "P 1 forced" becomes "check 1
                // forced" and, with the name in front, "chk check 1 forced". No other table line
                // starts with a capital P, so testing the first character is enough.
                if (line[0] == 'P') line = kind.painter + line.substr(1);
                expected.push_back(std::string(kind.name) + " " + line);
            }
            EXPECT_EQ(Take(), expected);
            EXPECT_EQ(GetSkinProp(toggle, mSkinner::kPropMouseFlag), c.mouseFlagAfter);
        }
    }
}

// ---------------------------------------------------------------- combo boxes and drive lists

// A coordinate measured from the left or top (Near), from the start of the
// button zone W - C - 2 (Zone), or from the right or bottom edge W or H (Far).
enum class From { Near, Zone, Far };
struct Coord {
    // Offsets may be negative, and the origin decides what they mean. Far with -2 in a window 120
    // wide is 118, the last column that still belongs to the button zone.
    From from;
    int offset;
};

struct ComboCase {
    const char* what;
    const char* window;
    UINT message;
    WPARAM wParam;
    Coord x;
    Coord y;
    bool cursorOver;
    Lines lines;  // without the window's name
};

TEST_F(SkinInput, ComboBoxesAndDriveListsPaintTheirButtonByZone) {
    // The button zone of an editable combo runs from W - C - 2 to W - 2 across and from 2 to H - 2
    // down, edges included. With a scroll bar width C of 16 this is 102 to 118 and 2 to 22, and
    // the table steps one pixel past each edge.
    constexpr int kW = 120, kH = 24;
    HWND form = Form();
    Control(form, kComboClass, "cbo", CBS_DROPDOWN, 10, 10, kW, kH);
    Control(form, kComboClass, "lst", CBS_DROPDOWNLIST, 10, 50, kW, kH);
    Control(form, kComboClass, "smp", CBS_SIMPLE, 10, 90, kW, kH);
    Control(form, kDriveClass, "drv", 0, 10, 130, kW, kH);
    Skin(form);
    std::map<std::string, HWND> byName;
    for (const auto& [window, name] : Rec().names) byName[name] = window;
    // Taken from the system and not written as a number, because the zone's left edge depends on
    // it and the setting may differ between machines.
    const int c = GetSystemMetrics(SM_CXVSCROLL);
    ASSERT_GT(c, 0);
    // Resolves a column to client pixels. With C at 16, Zone -1 is 101, just outside, and Zone 0
    // is 102, the first column that answers.
    auto X = [&](Coord p) {
        return p.from == From::Near   ? p.offset
               : p.from == From::Zone ? kW - c - 2 + p.offset
                                      : kW + p.offset;
    };
    // Only Far is measured from the bottom; the zone has no vertical counterpart, so that origin
    // would be treated like Near here. The rows use Near and Far for their heights.
    auto Y = [&](Coord p) { return p.from == From::Far ? kH + p.offset : p.offset; };
    const Coord mid{From::Near, 12};

    // clang-format off
    const ComboCase cases[] = {
        // Editable: only the button zone answers.
        {"left of the zone",               "cbo", WM_MOUSEMOVE,         0,          {From::Zone, -1},  mid,             true,  {"fwd WM_MOUSEMOVE", "combo 0"}},
        {"in the edit field",              "cbo", WM_MOUSEMOVE,         0,          {From::Near, 10},  mid,             true,  {"fwd WM_MOUSEMOVE", "combo 0"}},
        {"zone's left edge",               "cbo", WM_MOUSEMOVE,         0,          {From::Zone, 0},   mid,             true,  {"fwd WM_MOUSEMOVE", "combo 1"}},
        {"zone's right edge",              "cbo", WM_MOUSEMOVE,         0,          {From::Far, -2},   mid,             true,  {"fwd WM_MOUSEMOVE", "combo 1"}},
        {"right of the zone",              "cbo", WM_MOUSEMOVE,         0,          {From::Far, -1},   mid,             true,  {"fwd WM_MOUSEMOVE", "combo 0"}},
        {"above the zone",                 "cbo", WM_MOUSEMOVE,         0,          {From::Zone, 2},   {From::Near, 1}, true,  {"fwd WM_MOUSEMOVE", "combo 0"}},
        {"zone's top edge",                "cbo", WM_MOUSEMOVE,         0,          {From::Zone, 2},   {From::Near, 2}, true,  {"fwd WM_MOUSEMOVE", "combo 1"}},
        {"zone's bottom edge",             "cbo", WM_MOUSEMOVE,         0,          {From::Zone, 2},   {From::Far, -2}, true,  {"fwd WM_MOUSEMOVE", "combo 1"}},
        {"below the zone",                 "cbo", WM_MOUSEMOVE,         0,          {From::Zone, 2},   {From::Far, -1}, true,  {"fwd WM_MOUSEMOVE", "combo 0"}},
        {"in the zone, held",              "cbo", WM_MOUSEMOVE,         MK_LBUTTON, {From::Zone, 0},   mid,             true,  {"fwd WM_MOUSEMOVE", "combo 2"}},
        {"left of the zone, held",         "cbo", WM_MOUSEMOVE,         MK_LBUTTON, {From::Zone, -1},  mid,             true,  {"fwd WM_MOUSEMOVE", "combo 0"}},
        // Drop-down list, simple combo and drive list: the whole face is the button.
        {"list anywhere",                  "lst", WM_MOUSEMOVE,         0,          {From::Near, 5},   {From::Near, 5}, true,  {"fwd WM_MOUSEMOVE", "combo 1"}},
        {"list held",                      "lst", WM_MOUSEMOVE,         MK_LBUTTON, {From::Near, 5},   mid,             true,  {"fwd WM_MOUSEMOVE", "combo 2"}},
        {"list, captured, off the window", "lst", WM_MOUSEMOVE,         MK_LBUTTON, {From::Near, -20}, {From::Far, 30}, false, {"fwd WM_MOUSEMOVE", "combo 2"}},
        {"simple anywhere",                "smp", WM_MOUSEMOVE,         0,          {From::Near, 5},   mid,             true,  {"fwd WM_MOUSEMOVE", "combo 1"}},
        {"drive list anywhere",            "drv", WM_MOUSEMOVE,         0,          {From::Near, 5},   mid,             true,  {"fwd WM_MOUSEMOVE", "combo 1"}},
        {"drive list held",                "drv", WM_MOUSEMOVE,         MK_LBUTTON, {From::Near, 5},   mid,             true,  {"fwd WM_MOUSEMOVE", "combo 2"}},
        // Presses count only in the zone.
        {"press in the zone",              "cbo", WM_LBUTTONDOWN,       MK_LBUTTON, {From::Zone, 1},   mid,             true,  {"fwd WM_LBUTTONDOWN", "combo 2"}},
        {"press in the edit field",        "cbo", WM_LBUTTONDOWN,       MK_LBUTTON, {From::Near, 10},  mid,             true,  {"fwd WM_LBUTTONDOWN"}},
        {"press on a list",                "lst", WM_LBUTTONDOWN,       MK_LBUTTON, {From::Near, 10},  mid,             true,  {"fwd WM_LBUTTONDOWN", "combo 2"}},
        {"press on a drive list",          "drv", WM_LBUTTONDOWN,       MK_LBUTTON, {From::Near, 10},  mid,             true,  {"fwd WM_LBUTTONDOWN", "combo 2"}},
        // Releases ask where the cursor is, not where the message says.
        {"release over it",                "cbo", WM_LBUTTONUP,         0,          {From::Near, 10},  mid,             true,  {"fwd WM_LBUTTONUP", "combo 1"}},
        {"release elsewhere",              "cbo", WM_LBUTTONUP,         0,          {From::Zone, 1},   mid,             false, {"fwd WM_LBUTTONUP", "combo 0"}},
        {"list released elsewhere",        "lst", WM_LBUTTONUP,         0,          {From::Near, 10},  mid,             false, {"fwd WM_LBUTTONUP", "combo 0"}},
        {"position changing",              "cbo", WM_WINDOWPOSCHANGING, 0,          {From::Near, 0},   mid,             true,  {"fwd WM_WINDOWPOSCHANGING", "combo 0"}},
        {"double click in the zone",       "cbo", WM_LBUTTONDBLCLK,     MK_LBUTTON, {From::Zone, 1},   mid,             true,  {"fwd WM_LBUTTONDBLCLK"}},
        {"space down",                     "lst", WM_KEYDOWN,           VK_SPACE,   {From::Near, 0},   mid,             true,  {"fwd WM_KEYDOWN"}},
        {"space up",                       "lst", WM_KEYUP,             VK_SPACE,   {From::Near, 0},   mid,             true,  {"fwd WM_KEYUP"}},
        {"focus gained",                   "cbo", WM_SETFOCUS,          0,          {From::Near, 0},   mid,             true,  {"fwd WM_SETFOCUS"}},
        {"focus lost",                     "drv", WM_KILLFOCUS,         0,          {From::Near, 0},   mid,             true,  {"fwd WM_KILLFOCUS"}},
        {"disabled",                       "cbo", WM_ENABLE,            0,          {From::Near, 0},   mid,             true,  {"fwd WM_ENABLE"}},
    };
    // clang-format on
    for (const ComboCase& k : cases) {
        SCOPED_TRACE(k.what);
        HWND window = byName.at(k.window);
        SetSkinProp(window, mSkinner::kPropMouseFlag, 1);  // the first move is its own case
        Rec().cursorOver = k.cursorOver ? window : nullptr;
        // Positions outside the window are legal here: the captured row sends x -20 and y 24 + 30
        // = 54. Point narrows them to short so that the sign survives the packing into one lParam.
        const LPARAM lParam = k.message == WM_WINDOWPOSCHANGING
                                  ? reinterpret_cast<LPARAM>(&g_windowPos)
                                  : Point(X(k.x), Y(k.y));
        EXPECT_EQ(SendMessageW(window, k.message, k.wParam, lParam), Answer(k.message));
        Lines expected;
        for (const std::string& line : k.lines)
            expected.push_back(std::string(k.window) + " " + line);
        EXPECT_EQ(Take(), expected);
        // Stays at 1 because no row sends a leave, and with it set beforehand no row expects a
        // "leave" line either. Both transitions belong to the next test.
        EXPECT_EQ(GetSkinProp(window, mSkinner::kPropMouseFlag), 1);
    }
}

TEST_F(SkinInput, ComboAsksForOneLeaveNotificationPerVisit) {
    HWND form = Form();
    HWND cbo = Control(form, kComboClass, "cbo", CBS_DROPDOWN, 10, 10, 120, 24);
    Skin(form);
    Rec().cursorOver = cbo;
    SendMessageW(cbo, WM_MOUSEMOVE, 0, Point(10, 12));
    // The flag set by the first move suppresses a second request, so this move gives the forward
    // and the paint but no "leave" line.
    SendMessageW(cbo, WM_MOUSEMOVE, 0, Point(11, 12));
    EXPECT_EQ(GetSkinProp(cbo, mSkinner::kPropMouseFlag), 1);
    SendMessageW(cbo, WM_MOUSELEAVE, 0, 0);
    // Once cleared, the next move counts as a new visit and must ask again, because the system
    // drops a leave request after delivering its message.
    EXPECT_EQ(GetSkinProp(cbo, mSkinner::kPropMouseFlag), 0);
    SendMessageW(cbo, WM_MOUSEMOVE, 0, Point(10, 12));
    EXPECT_EQ(Take(), (Lines{"cbo fwd WM_MOUSEMOVE", "cbo leave", "cbo combo 0",
                             "cbo fwd WM_MOUSEMOVE", "cbo combo 0", "cbo fwd WM_MOUSELEAVE",
                             "cbo combo 0", "cbo fwd WM_MOUSEMOVE", "cbo leave", "cbo combo 0"}));
}

// ---------------------------------------------------------------- headers

// A real header control with items [0, 100] and [100, 200], its own procedure
// watched so that the order of its work and the skin's shows.
class SkinInputHeader : public SkinInput {
public:
    struct Indexes {
        // The item held down, or -1 for none; it is the HDINDEX property. While it is set, moves
        // are judged as a drag and the hot index below is left as it was.
        int32_t down;
        // The item last shown as hot, the HMINDEX property, again -1 for none. It can lag behind
        // the mouse during a drag and is brought up to date by the next move without a button.
        int32_t hot;
        bool operator==(const Indexes&) const = default;
    };

protected:
    void SetUp() override {
        SkinInput::SetUp();
        // The header class is registered together with the list view classes, and creating a
        // header window fails until that has been done.
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        HWND form = Form();
        // The header is 300 wide and its two items cover the first 200, so the tests have room on
        // the right that belongs to the header but to no item.
        header_ = Control(form, WC_HEADERW, "hdr", HDS_HORZ, 0, 0, 300, 24);
        empty_ = Control(form, WC_HEADERW, "empty", HDS_HORZ, 0, 40, 300, 24);
        for (int i = 0; i < 2; ++i) {
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            item.cxy = 100;
            // The message returns the index of the new item, so comparing it with the loop counter
            // also confirms that the items stand in the intended order.
            ASSERT_EQ(SendMessageW(header_, HDM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item)),
                      i);
        }
        // Done before Skin so that the skin ends up above the watching procedure. The empty header
        // is not watched, which is why its expected lines contain no "fwd".
        Watch(header_);
        Skin(form);
    }

    Indexes Read(HWND header) const {
        return {GetSkinProp(header, mSkinner::kPropHdIndex),
                GetSkinProp(header, mSkinner::kPropHmIndex)};
    }

    HWND header_ = nullptr;
    HWND empty_ = nullptr;
};

// Lets a failed comparison print both indexes by property name. It stands in the same namespace as
// the fixture that encloses the type, where the test library's argument lookup finds it.
void PrintTo(const SkinInputHeader::Indexes& i, std::ostream* os) {
    *os << "HDINDEX " << i.down << ", HMINDEX " << i.hot;
}

TEST_F(SkinInputHeader, ItemRectanglesAreHitBordersIncluded) {
    RECT r{};
    ASSERT_TRUE(SendMessageW(header_, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    ASSERT_EQ(r.left, 100);
    ASSERT_EQ(r.right, 200);
    const struct {
        int x;
        int y;
        // Column 100 is both the right edge of item 0 and the left edge of item 1, and the lower
        // index wins. Column 200 still counts as item 1, 201 as none. The height plays no part: y
        // 500 lies far below the header and still gives item 1.
        int32_t hot;
    } cases[] = {{0, 5, 0},   {99, 5, 0},   {100, 5, 0},   {101, 5, 1},
                 {200, 5, 1}, {201, 5, -1}, {150, 500, 1}, {299, 5, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", y " << c.y);
        // Each point starts with no hot item and with the visit already begun, so the index read
        // afterwards can come only from this one move.
        Quietly([&] {
            SetSkinProp(header_, mSkinner::kPropHmIndex, -1);
            SetSkinProp(header_, mSkinner::kPropMouseFlag, 1);
        });
        SendMessageW(header_, WM_MOUSEMOVE, 0, Point(c.x, c.y));
        EXPECT_EQ(GetSkinProp(header_, mSkinner::kPropHmIndex), c.hot);
        Take();
    }
}

struct HeaderStep {
    // Unlike the button and combo tables these steps form one story, each starting from the
    // indexes the previous one left. Inserting or moving a step changes what the later ones must
    // expect.
    const char* what;
    UINT message;
    WPARAM wParam;
    int x;
    bool cursorOver;
    Lines lines;
    int32_t down;
    int32_t hot;
};

TEST_F(SkinInputHeader, HotAndPressedItemsFollowTheMouse) {
    // clang-format off
    const std::vector<HeaderStep> steps = {
        {"move onto the border of 0 and 1",     WM_MOUSEMOVE,     0,          100, true,  {"hdr fwd WM_MOUSEMOVE", "hdr leave", "hdr item 0 1"},    -1, 0},
        {"press in item 1",                     WM_LBUTTONDOWN,   MK_LBUTTON, 150, true,  {"hdr fwd WM_LBUTTONDOWN", "hdr item 1 2"},               1,  0},
        {"held over item 1",                    WM_MOUSEMOVE,     MK_LBUTTON, 150, true,  {"hdr fwd WM_MOUSEMOVE", "hdr item 0 0", "hdr item 1 2"}, 1,  0},
        {"held, dragged past the items",        WM_MOUSEMOVE,     MK_LBUTTON, 250, true,  {"hdr fwd WM_MOUSEMOVE", "hdr item 0 0"},                 1,  0},
        {"held, back over item 0",              WM_MOUSEMOVE,     MK_LBUTTON, 50,  true,  {"hdr fwd WM_MOUSEMOVE"},                                 1,  0},
        {"release over the header",             WM_LBUTTONUP,     0,          150, true,  {"hdr fwd WM_LBUTTONUP", "hdr item 1 1"},                 -1, 0},
        {"move over item 1",                    WM_MOUSEMOVE,     0,          160, true,  {"hdr fwd WM_MOUSEMOVE", "hdr item 0 0", "hdr item 1 1"}, -1, 1},
        {"move within item 1",                  WM_MOUSEMOVE,     0,          170, true,  {"hdr fwd WM_MOUSEMOVE"},                                 -1, 1},
        {"move past the items",                 WM_MOUSEMOVE,     0,          250, true,  {"hdr fwd WM_MOUSEMOVE", "hdr item 1 0"},                 -1, -1},
        {"move onto item 0",                    WM_MOUSEMOVE,     0,          20,  true,  {"hdr fwd WM_MOUSEMOVE", "hdr item 0 1"},                 -1, 0},
        {"press item 0",                        WM_LBUTTONDOWN,   MK_LBUTTON, 20,  true,  {"hdr fwd WM_LBUTTONDOWN", "hdr item 0 2"},               0,  0},
        {"release after a drag off the header", WM_LBUTTONUP,     0,          -40, false, {"hdr fwd WM_LBUTTONUP", "hdr item 0 0"},                 -1, 0},
        {"double click on item 1",              WM_LBUTTONDBLCLK, MK_LBUTTON, 120, true,  {"hdr fwd WM_LBUTTONDBLCLK", "hdr item 1 2"},             1,  0},
        {"release",                             WM_LBUTTONUP,     0,          120, true,  {"hdr fwd WM_LBUTTONUP", "hdr item 1 1"},                 -1, 0},
        {"press past the items",                WM_LBUTTONDOWN,   MK_LBUTTON, 250, true,  {"hdr fwd WM_LBUTTONDOWN"},                               -1, 0},
        {"release with nothing held",           WM_LBUTTONUP,     0,          250, true,  {"hdr fwd WM_LBUTTONUP"},                                 -1, 0},
        {"leave",                               WM_MOUSELEAVE,    0,          0,   false, {"hdr fwd WM_MOUSELEAVE", "hdr item 0 0"},                -1, -1},
    };
    // clang-format on
    for (const HeaderStep& s : steps) {
        SCOPED_TRACE(s.what);
        Rec().cursorOver = s.cursorOver ? header_ : nullptr;
        // Traced at the third step: item 1 is held and item 0 is still marked hot, so item 0 is
        // drawn normal, item 1 pressed, and the hot index remains 0. Only the free move after the
        // release sets it to 1. The release itself draws the held item hot or normal according to
        // the cursor answer.
        SendMessageW(header_, s.message, s.wParam, Point(s.x, 8));
        EXPECT_EQ(Take(), s.lines);
        EXPECT_EQ(Read(header_), (Indexes{s.down, s.hot}));
    }
    // The last step is a leave, which must also end the visit so that the next move asks for a new
    // notification.
    EXPECT_EQ(GetSkinProp(header_, mSkinner::kPropMouseFlag), 0);
}

TEST_F(SkinInputHeader, LeaveWhileAnItemIsHeldClearsBoth) {
    Rec().cursorOver = header_;
    SendMessageW(header_, WM_MOUSEMOVE, 0, Point(150, 8));
    SendMessageW(header_, WM_LBUTTONDOWN, MK_LBUTTON, Point(150, 8));
    Take();
    SendMessageW(header_, WM_MOUSELEAVE, 0, 0);
    // Item 1 is both hot and held at this point, and it is drawn normal once, not twice.
    EXPECT_EQ(Take(), (Lines{"hdr fwd WM_MOUSELEAVE", "hdr item 1 0"}));
    EXPECT_EQ(Read(header_), (Indexes{-1, -1}));
    EXPECT_EQ(GetSkinProp(header_, mSkinner::kPropMouseFlag), 0);
}

TEST_F(SkinInputHeader, AHeaderWithoutItemsIsNeverPressedOrHot) {
    Rec().cursorOver = empty_;
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
        // A release reports the left button as no longer down, so its wParam is 0; the other three
        // messages carry the button flag, which makes the move a drag.
        SendMessageW(empty_, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, Point(10, 8));
        EXPECT_EQ(Read(empty_), (Indexes{-1, -1}));
    }
    // The single line comes from the first move, which begins a visit even without items. Requests
    // for an item below 0 are not written down, and this header's own procedure is not watched.
    EXPECT_EQ(Take(), (Lines{"empty leave"}));
}

TEST_F(SkinInputHeader, KeysFocusEnableAndTicksOnlyPassThrough) {
    Rec().cursorOver = header_;
    // Makes item 0 hot first. With both indexes at -1 a handler that wrongly cleared them would go
    // unnoticed; now each message must leave -1 and 0.
    SendMessageW(header_, WM_MOUSEMOVE, 0, Point(50, 8));
    Take();
    const struct {
        UINT message;
        WPARAM wParam;
    } messages[] = {{WM_KEYDOWN, VK_SPACE}, {WM_KEYUP, VK_SPACE},
                    {WM_SETFOCUS, 0},       {WM_KILLFOCUS, 0},
                    {WM_ENABLE, 1},         {WM_TIMER, mSkinner::kFadeTimerId}};
    for (const auto& m : messages) {
        SendMessageW(header_, m.message, m.wParam, 0);
        EXPECT_EQ(Take(), (Lines{std::string("hdr fwd ") + HandledMessageName(m.message)}));
        EXPECT_EQ(Read(header_), (Indexes{-1, 0}));
    }
}

// ---------------------------------------------------------------- routing by the kept kind

// A window's class name is read once, when it is attached: from then on every
// message is routed by the kind kept with the window, and detach needs no name
// either.
TEST_F(SkinInput, TheClassNameIsReadOnlyAtAttach) {
    HWND form = Form();
    // This list and the next are read side by side by index, so they must keep the same length and
    // order.
    const char* names[] = {"btn", "chk", "opt", "cbo", "drv"};
    const wchar_t* classes[] = {kPushClass, kCheckClass, kOptionClass, kComboClass, kDriveClass};
    std::vector<HWND> controls;
    for (int i = 0; i < 5; ++i)
        controls.push_back(Control(form, classes[i], names[i], 0, 10, 10 + 30 * i, 90, 24));
    HWND frame = Control(form, kFrameClass, "frame", 0, 120, 10, 200, 100);
    controls.push_back(Control(frame, kCheckClass, "inner", 0, 10, 10, 90, 20));

    Real().classNameReads = 0;
    Skin(form);
    // The form, its five controls, the frame and the check box inside it make eight. The paints
    // that Skin lets pass are counted too, so none of them may read a name.
    EXPECT_EQ(Real().classNameReads, 8) << "not one read for each of the eight windows";

    Real().classNameReads = 0;
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } messages[] = {
        {WM_SIZE, 0, MAKELPARAM(90, 24)},
        {WM_SETFOCUS, 0, 0},
        {WM_KILLFOCUS, 0, 0},
        {WM_ENABLE, 1, 0},
        {WM_PAINT, 0, 0},
        {WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&g_windowPos)},
        {WM_NCPAINT, 1, 0},
        {WM_KEYDOWN, VK_SPACE, 0},
        {WM_KEYUP, VK_SPACE, 0},
        {WM_TIMER, mSkinner::kFadeTimerId, 0},
        {WM_GETDLGCODE, 0, 0},
        {WM_MOUSEMOVE, 0, Point(85, 5)},
        {WM_LBUTTONDOWN, MK_LBUTTON, Point(85, 5)},
        {WM_LBUTTONUP, 0, Point(85, 5)},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, Point(85, 5)},
        {WM_MOUSELEAVE, 0, 0},
    };
    // The list ends with the leave, so each control goes through a whole visit. At x 85 in a
    // control 90 wide the point also lies in a combo's button zone, which begins at 72 when a
    // scroll bar is 16 wide.
    for (HWND window : controls)
        for (const auto& m : messages) SendMessageW(window, m.message, m.wParam, m.lParam);
    for (HWND window : {form, frame})
        for (const auto& m : messages) SendMessageW(window, m.message, m.wParam, m.lParam);
    EXPECT_EQ(Real().classNameReads, 0) << "a message read a class name";

    // The messages did reach the handlers of each kind: its painter was asked for.
    const Lines lines = Take();
    // Proof that the zero above was not reached by messages going nowhere. Drive lists share the
    // combo painter, and the nested check box shows that routing also works below a frame.
    const std::map<std::string, std::string> painters = {{"btn", "paint"},  {"chk", "check"},
                                                         {"opt", "option"}, {"cbo", "combo"},
                                                         {"drv", "combo"},  {"inner", "check"}};
    for (const auto& [name, painter] : painters)
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) {
                                   // Searching backwards from position 0 can match only at the
                                   // start, which makes this a prefix test. The blank at the end
                                   // keeps a longer word from passing for the painter's name.
                                   return line.rfind(name + " " + painter + " ", 0) == 0;
                               }),
                  lines.end())
            << name << ": its painter was never asked for";

    // The lines of the destruction are of no interest here; only the count of name reads is.
    // TearDown later finds the form gone and skips it.
    Rec().on = false;
    Real().classNameReads = 0;
    DestroyWindow(form);
    EXPECT_EQ(Real().classNameReads, 0) << "detach read a class name";
}

// ---------------------------------------------------------------- refresh after a release

TEST_F(SkinInput, ReleaseRepaintsEverySkinnedToggleUnderTheSameParent) {
    // The form holds a button, two toggles and a frame, and the frame holds two toggles and a
    // combo. Its release refreshes whatever toggles lie below the released control's parent, at
    // any depth: from the form that is four, from the frame two.
    HWND form = Form();
    Control(form, kPushClass, "cmd", 0, 10, 10, 75, 23);
    Control(form, kCheckClass, "chk1", 0, 10, 40, 90, 20);
    Control(form, kOptionClass, "opt1", 0, 10, 70, 90, 20);
    HWND frame = Control(form, kFrameClass, "frame", 0, 120, 10, 200, 100);
    Control(frame, kCheckClass, "chk3", 0, 10, 10, 90, 20);
    Control(frame, kOptionClass, "opt3", 0, 10, 40, 90, 20);
    Control(frame, kComboClass, "cbo", CBS_DROPDOWNLIST, 10, 70, 120, 24);
    // A second skinned form whose check box must never appear among the refreshed ones, since it
    // shares no parent with the controls released below.
    HWND elsewhere = Form();
    Control(elsewhere, kCheckClass, "far", 0, 10, 10, 90, 20);
    ASSERT_EQ(mSkinner::SkinWindow(elsewhere), 1);
    Skin(form);
    // A check box the skin has let go of is left alone.
    Control(form, kCheckClass, "late", 0, 10, 100, 90, 20);
    std::map<std::string, HWND> byName;
    // Built after the last control has been created, because the lookups below need that one as
    // well.
    for (const auto& [window, name] : Rec().names) byName[name] = window;
    mSkinner::DetachSkin(byName["late"]);
    // Pins the scene: without this property the window no longer counts as skinned, and the
    // refresh is expected to pass over it although it sits under the same parent as the others.
    ASSERT_EQ(GetPropA(byName["late"], mSkinner::kPropProcAddr), nullptr);

    // Kept in alphabetical order, since the recorded refresh is sorted before it is compared with
    // this list.
    const Lines everyToggle = {"chk1 check 0 forced", "chk3 check 0 forced", "opt1 option 0 forced",
                               "opt3 option 0 forced"};
    const struct {
        const char* window;
        Lines own;  // the release's own lines before the refresh
    } cases[] = {
        {"cmd", {"cmd fwd WM_LBUTTONUP", "cmd " + kStartFade}},
        {"chk1", {"chk1 fwd WM_LBUTTONUP", "chk1 check 0"}},
        // Inside the frame: the frame's descendants are its group.
        {"opt3", {"opt3 fwd WM_LBUTTONUP", "opt3 option 0"}},
        {"cbo", {"cbo fwd WM_LBUTTONUP", "cbo combo 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Rec().cursorOver = nullptr;
        SendMessageW(byName[c.window], WM_LBUTTONUP, 0, Point(5, 5));
        Lines lines = Take();
        // Fatal, because the iterators below step over that many lines and would run past the end
        // of a shorter list.
        ASSERT_GE(lines.size(), c.own.size());
        // The control's own lines come first and in a fixed order, so they are compared as they
        // stand. Sorting is applied only to the rest, which means a refresh that ran too early
        // would fail here.
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + c.own.size()), c.own);
        // The order of the refresh is the enumeration's.
        Lines refresh(lines.begin() + c.own.size(), lines.end());
        std::sort(refresh.begin(), refresh.end());
        const bool inFrame = std::string(c.window) == "opt3" || std::string(c.window) == "cbo";
        const Lines frameToggles = {"chk3 check 0 forced", "opt3 option 0 forced"};
        EXPECT_EQ(refresh, inFrame ? frameToggles : everyToggle);
    }
    // A window without a parent refreshes its own descendants.
    SendMessageW(form, WM_LBUTTONUP, 0, Point(5, 5));
    // The form's class does not write down its messages, so the record holds the refresh alone and
    // no lines have to be cut off first.
    Lines refresh = Take();
    std::sort(refresh.begin(), refresh.end());
    EXPECT_EQ(refresh, everyToggle);
}

TEST_F(SkinInput, RefreshCallbackSkipsUnskinnedWindowsAndAlwaysContinues) {
    HWND form = Form();
    HWND chk = Control(form, kCheckClass, "chk", 0, 10, 10, 90, 20);
    HWND opt = Control(form, kOptionClass, "opt", 0, 10, 40, 90, 20);
    HWND btn = Control(form, kPushClass, "btn", 0, 10, 70, 75, 23);
    HWND loose = Control(form, kCheckClass, "loose", 0, 10, 100, 90, 20);
    Skin(form);
    ASSERT_EQ(mSkinner::DetachSkin(loose), 1);
    // One window of each sort goes straight to the callback: two skinned toggles, a skinned
    // button, a released check box and the form. TRUE is what keeps a child window enumeration
    // going, so one window to be skipped must not end the refresh for those after it.
    for (HWND window : {chk, opt, btn, loose, form})
        EXPECT_EQ(mSkinner::RefreshToggleCallback(window, 0), TRUE);
    EXPECT_EQ(Take(), (Lines{"chk check 0 forced", "opt option 0 forced"}));
}

// ---------------------------------------------------------------- leave requests

TEST_F(SkinInput, LeaveRequestsReachTheSystemWithARecordItAccepts) {
    HWND form = Form();
    HWND btn = Control(form, kPushClass, "btn", 0, 10, 10, 75, 23);
    Skin(form);
    ASSERT_TRUE(mSkinner::HasUserTrackMouseEvent()) << "Wine's user32 has TrackMouseEvent";

    // The flag selects the import the request goes through. Both ways are tried whatever the
    // system offers, so the fallback through comctl32 is exercised even where user32 has the
    // function.
    for (bool user32 : {true, false}) {
        SCOPED_TRACE(user32 ? "user32" : "comctl32");
        Real().leaveCalls.clear();
        EXPECT_TRUE(mSkinner::RequestMouseLeave(btn, user32));
        ASSERT_EQ(Real().leaveCalls.size(), 1u);
        const LeaveCall& call = Real().leaveCalls[0];
        EXPECT_EQ(call.through, user32 ? "user32" : "comctl32");
        // The system rejects a request whose size field is wrong, and the leave message would then
        // never come. The true result further down is the system's own confirmation that it
        // accepted the record.
        EXPECT_EQ(call.request.cbSize, sizeof(TRACKMOUSEEVENT));
        EXPECT_EQ(call.request.dwFlags, static_cast<DWORD>(TME_LEAVE));
        EXPECT_EQ(call.request.hwndTrack, btn);
        EXPECT_EQ(call.request.dwHoverTime, 0u);
        EXPECT_TRUE(call.result);
    }

    // With the engine's own leave request in place, a visit asks once.
    mSkinner::CurrentInputSeams().trackMouseLeave = mSkinner::DefaultInputSeams().trackMouseLeave;
    Real().leaveCalls.clear();
    Rec().cursorOver = btn;
    SendMessageW(btn, WM_MOUSEMOVE, 0, Point(20, 10));
    SendMessageW(btn, WM_MOUSEMOVE, 0, Point(21, 10));
    ASSERT_EQ(Real().leaveCalls.size(), 1u);
    EXPECT_EQ(Real().leaveCalls[0].through, "user32");
    EXPECT_EQ(Real().leaveCalls[0].request.hwndTrack, btn);
    EXPECT_TRUE(Real().leaveCalls[0].result);
}

// ---------------------------------------------------------------- real painting

class SkinInputPainted : public SkinInput {
protected:
    // The base sets up watches, classes and recorders, and the engine's own seams then replace the
    // recorders before the form is skinned. Skin is not used here, so recording stays off and no
    // lines pile up during the thousand rounds.
    void SetUp() override {
        SkinInput::SetUp();
        mSkinner::CurrentInputSeams() = mSkinner::DefaultInputSeams();
        // Visible, unlike the other forms, because the pixels are read back from the window and a
        // hidden one has none to show.
        HWND form = Form(WS_VISIBLE);
        button_ = Control(form, L"Button", "btn", BS_PUSHBUTTON, 20, 20, 75, 23);
        ASSERT_EQ(mSkinner::SkinWindow(form), 1);
        // Has the form's pending paint done at once instead of when the queue gets to it. The pump
        // that follows lets the remaining paints through, so the button shows its image before a
        // test reads it.
        UpdateWindow(form);
        Pump();
    }
    HWND button_ = nullptr;
};

// Pixels inside the rounded region: the corners the region cuts off are left out.
template <typename F>
void ForEachInside(int w, int h, F&& f) {
    // Skips a square of 2 by 2 pixels in each corner. For the 75 by 23 button that leaves 1725 -
    // 16 = 1709 pixels to compare.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool corner = (x < 2 || x >= w - 2) && (y < 2 || y >= h - 2);
            if (!corner) f(x, y);
        }
}

TEST_F(SkinInputPainted, HoverFadeEndsOnTheHoverImageExactly) {
    // These contexts hold the finished images of the button and belong to the skin, so the test
    // reads from them and does not release them.
    HDC normal = mSkinner::GetSkinHandle<HDC>(button_, "HDC0");
    HDC hover = mSkinner::GetSkinHandle<HDC>(button_, "HDC1");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(hover, nullptr);
    // A window context counts from the window's outer corner, as the images do. It is held over
    // the whole fade and given back at the end.
    HDC screen = GetWindowDC(button_);
    ASSERT_NE(screen, nullptr);
    int differ = 0;
    int wrongBefore = 0;
    ForEachInside(75, 23, [&](int x, int y) {
        differ += GetPixel(normal, x, y) != GetPixel(hover, x, y);
        wrongBefore += GetPixel(screen, x, y) != GetPixel(normal, x, y);
    });
    // More than 862 pixels have to differ. If the two images were nearly alike, a fade that
    // stopped early, or never ran, could still pass the comparison at the end.
    ASSERT_GT(differ, 75 * 23 / 2) << "the hover image must look different for this to show";
    ASSERT_EQ(wrongBefore, 0) << "after its first paint the button shows its normal image";

    SendMessageW(button_, WM_MOUSEMOVE, 0, Point(30, 10));
    // Without a running timer the loop below would end at once, so this is checked first and
    // fatally.
    ASSERT_EQ(GetSkinProp(button_, mSkinner::kPropTimerId), kFadeTimer);
    int ticks = 0;
    // Nothing is pumped in this loop, so the real timer cannot add ticks of its own and the count
    // of 86 is exact.
    while (GetSkinProp(button_, mSkinner::kPropTimerId) != 0 && ticks < 400) {
        SendMessageW(button_, WM_TIMER, mSkinner::kFadeTimerId, 0);
        ++ticks;
    }
    EXPECT_EQ(ticks, 86);
    int wrongAfter = 0;
    ForEachInside(75, 23, [&](int x, int y) {
        const COLORREF shown = GetPixel(screen, x, y);
        const COLORREF image = GetPixel(hover, x, y);
        // The counter is raised for every wrong pixel, but only the first five are reported. The
        // comparison stands on the left so that matching pixels do not raise it.
        if (shown != image && wrongAfter++ < 5)
            ADD_FAILURE() << "at " << x << "," << y << std::hex << " shows " << shown
                          << ", the hover image has " << image;
    });
    EXPECT_EQ(wrongAfter, 0);
    ReleaseDC(button_, screen);
}

TEST_F(SkinInputPainted, AThousandHoverAndLeaveRoundsLeaveNoGdiObjectBehind) {
    // Created after the button has been skinned and painted, so its images are not counted. What
    // the tally sees from here on must have been given back by the end of each round.
    GdiTally tally;
    // Every round enters (the hover fade starts), blends once, leaves (the blend at
    // 140, then the fade to normal) and blends again: each blend takes and gives
    // back the window's context. Now and then a focus change draws the images anew
    // and a click shows the pressed image.
    for (int round = 0; round < 1000; ++round) {
        SendMessageW(button_, WM_MOUSEMOVE, 0, Point(30, 10));
        SendMessageW(button_, WM_TIMER, mSkinner::kFadeTimerId, 0);
        SendMessageW(button_, WM_MOUSELEAVE, 0, 0);
        SendMessageW(button_, WM_TIMER, mSkinner::kFadeTimerId, 0);
        // Happens in ten of the thousand rounds. Rounds 0, 200, 400 and so on send a focus loss,
        // rounds 100, 300, 500 and so on a focus gain, so both directions redraw the images.
        if (round % 100 == 0) {
            SendMessageW(button_, round % 200 ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
            SendMessageW(button_, WM_LBUTTONDOWN, MK_LBUTTON, Point(30, 10));
            SendMessageW(button_, WM_LBUTTONUP, 0, Point(30, 10));
        }
        Pump();  // whatever the system posted meanwhile, leave notifications included
        if (tally.Live() != 0) break;  // one report, not a thousand
    }
    EXPECT_EQ(tally.Live(), 0u) << "left alive: " << tally.Describe();
    // Three blends a round, the tick, the leave and the second tick, give at least 3000. A lower
    // number would mean that the zero above was reached because nothing was drawn or nothing was
    // seen.
    EXPECT_GE(tally.Created(), 1000 * 3) << "the tally did not see the blends";
}

}  // namespace
