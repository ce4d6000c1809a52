// A long file under the real main window: the engine is held at chosen chunks
// by its test hook, and a second thread looks at the window meanwhile, the way
// a user (or Windows' hung-window check) would: the window answers messages, the
// progress window is up with the file's name, a skinned bar that only grows and
// a skinned cancel button; cancel and closing the window stop the work and
// leave no trace.

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/ProgressWindow_win32.h"
#include "app/Zelvora_win32.h"
#include "cipher/cRijndael.h"
#include "skin/SkinProps.h"
#include "support/TempFolder.h"
#include "windows/app/ChunkHold.h"
#include "windows/app/DialogDriver.h"
#include "windows/app/ZelvoraWindowFixture.h"

namespace {

namespace fs = std::filesystem;
using dialog_driver::Act;
using dialog_driver::Driver;
using message_pump::WaitUntil;
using zelvora_test::Bytes;
using zelvora_test::ChunkHold;
using zelvora_test::EncryptedWith;
using zelvora_test::kBeforePanelDate;
using zelvora_test::kBigSize;
using zelvora_test::kChunk;
using zelvora_test::MakeDrop;
using zelvora_test::Pattern;
using zelvora_test::PressKey;
using zelvora_test::ReadBytes;
using zelvora_test::RunLoopUntil;
using zelvora_test::Text;
using zelvora_test::WriteBytes;

constexpr DWORD kWait = ChunkHold::kWaitMs;

// What the looking thread finds; checked on the test's thread afterwards.
struct Look {
    bool answered = true;  // every SendMessageTimeout came back in time
    std::wstring caption;
    HWND progress = nullptr;
    HWND owner = nullptr;
    std::wstring shownName;
    std::wstring barClass;
    LRESULT barRange = 0;
    bool barSkinned = false;
    std::wstring cancelText;
    bool cancelSkinned = false;
    bool buttonsDisabled = false;
    HWND cancel = nullptr;
    std::vector<int> positions;
};

// A message to the window from another thread, as the system's hung-window
// check sends one: answered within 100 ms.
bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 100, &result) != 0;
}

int Position(HWND bar, Look& look) {
    DWORD_PTR position = 0;
    if (!SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 100, &position))
        look.answered = false;
    return static_cast<int>(position);
}

// Waits (on the looking thread) for the progress window of main and notes what it shows.
void FindProgress(HWND main, Look& look) {
    // Shown once its controls are made and skinned.
    WaitUntil(
        [&] {
            HWND found = FindWindowW(L"ZelvoraProgress", nullptr);
            if (found && IsWindowVisible(found)) look.progress = found;
            return look.progress != nullptr;
        },
        kWait);
    if (!look.progress) return;
    look.owner = GetWindow(look.progress, GW_OWNER);
    for (HWND child = GetWindow(look.progress, GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (_wcsicmp(name, L"Static") == 0) look.shownName = Text(child);
        if (wcscmp(name, L"ProgressBar20WndClass") == 0) {
            look.barClass = name;
            DWORD_PTR range = 0;
            SendMessageTimeoutW(child, PBM_GETRANGE, FALSE, 0, SMTO_ABORTIFHUNG, 100, &range);
            look.barRange = static_cast<LRESULT>(range);
            look.barSkinned = GetPropA(child, mSkinner::kPropProcAddr) != nullptr;
        }
        if (wcscmp(name, L"ThunderRT6CommandButton") == 0) {
            look.cancel = child;
            look.cancelText = Text(child);
            look.cancelSkinned = GetPropA(child, mSkinner::kPropProcAddr) != nullptr;
        }
    }
    (void)main;
}

HWND Bar(HWND progress) {
    return FindWindowExW(progress, nullptr, L"ProgressBar20WndClass", nullptr);
}

// Reads the bar until it shows at least `least`, noting every position seen.
void WatchBarUntil(HWND bar, int least, Look& look) {
    WaitUntil(
        [&] {
            const int position = Position(bar, look);
            look.positions.push_back(position);
            return position >= least;
        },
        kWait);
}

class FileWorkTest : public zelvora_test::ZelvoraWindowTest {
protected:
    void SetUp() override {
        ZelvoraWindowTest::SetUp();
        WriteBytes(folder / L"大文件.txt", Pattern(kBigSize));
        WriteBytes(folder / L"small.txt", Pattern(100));
    }
    std::set<std::wstring> Listing() const {
        std::set<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().wstring());
        return names;
    }
    void Drop(HWND target, const std::vector<fs::path>& files) {
        PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
    }

    TempFolder temp{L"zelvora 后台 "};
    const fs::path folder = temp.Path();
};

// Held at chunks 1, 2 and the last: the window answers, the progress window is
// up and grows, and the bar ends full. (A drop meanwhile waits its turn: see
// FileWorkArrivalTest.)
TEST_F(FileWorkTest, WindowAnswersWhileTheWorkRunsAndTheBarEndsFull) {
    Type(ControlId::txtPassword, L"abc");
    const fs::path big = folder / L"大文件.txt";
    const HWND main = window->Handle();
    ChunkHold hold({1, 2, 4});
    Driver driver({{Act::Ok}});  // the closing list of the two files
    Look look;

    std::thread looker([&] {
        if (!hold.WaitHeld(1)) return;
        look.answered = Answers(main) && look.answered;
        wchar_t caption[64] = {};
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(main, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(caption),
                            SMTO_ABORTIFHUNG, 100, &ignored);
        look.caption = caption;
        look.buttonsDisabled = !IsWindowEnabled(Control(ControlId::cmdEncrypt)) &&
                               !IsWindowEnabled(Control(ControlId::cmdDecrypt)) &&
                               !IsWindowEnabled(Control(ControlId::cmdFileEncrypt)) &&
                               !IsWindowEnabled(Control(ControlId::cmdFileDecrypt));
        FindProgress(main, look);
        if (!look.progress) return hold.Release(1);
        WatchBarUntil(Bar(look.progress), 9999, look);
        look.answered = Answers(main) && look.answered;
        hold.Release(1);
        if (!hold.WaitHeld(2)) return;
        WatchBarUntil(Bar(look.progress), 19999, look);
        hold.Release(2);
        if (!hold.WaitHeld(4)) return;
        look.answered = Answers(main) && look.answered;
        WatchBarUntil(Bar(look.progress), ProgressWindow::kRange, look);
        hold.Release(4);
    });
    Drop(main, {big, folder / L"small.txt"});
    const bool ended = RunLoopUntil(window, [&] { return driver.SeenWindows().size() >= 1; });
    looker.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(RunLoopUntil(window, [&] { return WorkOver(); }));

    EXPECT_TRUE(look.answered);
    EXPECT_EQ(look.caption, L"Zelvora - Encrypting File");
    EXPECT_TRUE(look.buttonsDisabled);
    ASSERT_NE(look.progress, nullptr);
    EXPECT_EQ(look.owner, main);
    EXPECT_EQ(look.shownName, L"大文件.txt");
    EXPECT_EQ(look.barClass, L"ProgressBar20WndClass");
    EXPECT_EQ(look.barRange, ProgressWindow::kRange);
    EXPECT_TRUE(look.barSkinned);
    EXPECT_EQ(look.cancelText, L"取消");
    EXPECT_TRUE(look.cancelSkinned);
    ASSERT_FALSE(look.positions.empty());
    EXPECT_TRUE(std::is_sorted(look.positions.begin(), look.positions.end()));
    EXPECT_EQ(look.positions.back(), ProgressWindow::kRange);
    EXPECT_FALSE(IsWindow(look.progress)) << "the progress window goes with the work";

    EXPECT_EQ(driver.SeenWindows()[0].shown, L"已写入 2 个文件：\r\n" +
                                                 (folder / L"大文件.txt.dvp").wstring() + L"\r\n" +
                                                 (folder / L"small.txt.dvp").wstring());
    EXPECT_EQ(ReadBytes(folder / L"大文件.txt.dvp"), EncryptedWith("abc", Pattern(kBigSize)));
    EXPECT_EQ(Listing(), (std::set<std::wstring>{L"大文件.txt", L"大文件.txt.dvp", L"small.txt",
                                                 L"small.txt.dvp"}));
    EXPECT_TRUE(IsWindowEnabled(Control(ControlId::cmdFileEncrypt)));
    EXPECT_EQ(Text(main), L"Zelvora");
    EXPECT_TRUE(driver.Problems().empty());
}

// The cursor on 取消 while the work is held: its hover fade runs (the pixels
// change). Then 取消: the existing output byte for byte, no temporary file,
// the batch stopped and said so.
TEST_F(FileWorkTest, CancelKeepsTheExistingOutputAndLeavesNoTemporaryFile) {
    Type(ControlId::txtPassword, L"abc");
    const fs::path big = folder / L"大文件.txt";
    WriteBytes(folder / L"大文件.txt.dvp", Pattern(77));
    const HWND main = window->Handle();
    ChunkHold hold({2});
    Driver driver({{Act::Yes}, {Act::Ok}});  // replace the old output? then the closing list
    Look look;

    // The 取消 button's face while the real cursor rests on it: the hover fade
    // runs on the window's thread while the engine is held.
    std::vector<COLORREF> face;
    bool fadeTimerSeen = false;
    std::thread looker([&] {
        if (!hold.WaitHeld(2)) return;
        FindProgress(main, look);
        if (look.cancel) {
            RECT r{};
            GetWindowRect(look.cancel, &r);
            const int x = 4, y = (r.bottom - r.top) / 2;
            const auto pixel = [&] {
                HDC dc = GetWindowDC(look.cancel);
                const COLORREF c = GetPixel(dc, x, y);
                ReleaseDC(look.cancel, dc);
                return c;
            };
            face.push_back(pixel());
            SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            // Not a wait for one state: the face is read all through the two
            // seconds, since a change at any frame of the fade is what counts.
            const DWORD start = GetTickCount();
            while (GetTickCount() - start < 2000) {
                Sleep(50);
                face.push_back(pixel());
                fadeTimerSeen = fadeTimerSeen || GetPropA(look.cancel, "TIMERID") != nullptr;
            }
            // Away again, and the fade back run out, before the button goes.
            SetCursorPos(0, 0);
            WaitUntil([&] { return GetPropA(look.cancel, "TIMERID") == nullptr; }, 3000);
        }
        if (look.cancel) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(look.cancel, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
        }
        hold.Release(2);
    });
    Drop(main, {big, folder / L"small.txt"});
    const bool ended = RunLoopUntil(window, [&] { return driver.SeenWindows().size() >= 2; });
    looker.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(RunLoopUntil(window, [&] { return WorkOver(); }));

    ASSERT_NE(look.cancel, nullptr);
    EXPECT_TRUE(fadeTimerSeen) << "the hover fade ran";
    ASSERT_FALSE(face.empty());
    EXPECT_TRUE(std::any_of(face.begin(), face.end(), [&](COLORREF c) { return c != face[0]; }))
        << "the face changed under the cursor";
    EXPECT_EQ(driver.SeenWindows()[1].shown,
              L"未写入或有问题的 2 个文件：\r\n" + big.wstring() + L"：已取消，未写入\r\n" +
                  (folder / L"small.txt").wstring() + L"：未处理（已取消）");
    EXPECT_EQ(ReadBytes(folder / L"大文件.txt.dvp"), Pattern(77));
    EXPECT_EQ(Listing(), (std::set<std::wstring>{L"大文件.txt", L"大文件.txt.dvp", L"small.txt"}));
    EXPECT_EQ(Text(main), L"Zelvora");
    EXPECT_TRUE(driver.Problems().empty());
}

// Closing the main window mid-way asks whether to stop; 是 stops the work,
// waits for it, and the window goes with nothing left behind.
TEST_F(FileWorkTest, ClosingMidWayAsksThenStopsCleanly) {
    std::unique_ptr<Zelvora> own = Open(kBeforePanelDate);
    ASSERT_NE(own, nullptr);
    SetWindowTextW(own->Control(ControlId::txtPassword), L"abc");
    const HWND main = own->Handle();
    ChunkHold hold({1});
    Driver driver({{Act::Yes}});
    std::thread looker([&] {
        if (!hold.WaitHeld(1)) return;
        PostMessageW(main, WM_CLOSE, 0, 0);
        // The window stays until the question is answered and the work has ended.
        WaitUntil([&] { return !driver.SeenWindows().empty() && !FindWindowW(L"#32770", nullptr); },
                  kWait);
        hold.Release(1);
    });
    Drop(main, {folder / L"大文件.txt", folder / L"small.txt"});
    const bool closed = RunLoopUntil(own.get(), [&] { return !IsWindow(main); });
    looker.join();
    ASSERT_TRUE(closed);

    ASSERT_EQ(driver.SeenWindows().size(), 1u) << "no closing list after the window went";
    EXPECT_EQ(driver.SeenWindows()[0].shown, L"文件还在处理中。\r\n要停止处理并关闭 Zelvora 吗？");
    EXPECT_NE(driver.SeenWindows()[0].buttons.find(L"是"), std::wstring::npos)
        << "a yes/no question";
    EXPECT_EQ(Listing(), (std::set<std::wstring>{L"大文件.txt", L"small.txt"}));
    EXPECT_EQ(FindWindowW(L"ZelvoraProgress", nullptr), nullptr);
}

// Closed while a command waits in its file dialog (which has no owner, so the
// window can be closed meanwhile): the window stays under the command and goes
// once the command has returned.
TEST_F(FileWorkTest, ClosedWhileAFileDialogIsOpenGoesOnceTheCommandReturns) {
    std::unique_ptr<Zelvora> own = Open(kBeforePanelDate);
    ASSERT_NE(own, nullptr);
    SetWindowTextW(own->Control(ControlId::txtPassword), L"abc");
    const HWND main = own->Handle();
    Driver driver({{Act::Watch}});
    bool stayedWhileOpen = false;
    std::wstring dialogTitle;
    std::thread looker([&] {
        HWND dialog = nullptr;
        if (!WaitUntil(
                [&] {
                    dialog = FindWindowW(L"#32770", nullptr);
                    return dialog != nullptr && IsWindowVisible(dialog);
                },
                kWait))
            return;
        dialogTitle = Text(dialog);
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(main, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kWait, &ignored);
        stayedWhileOpen = IsWindow(main) != FALSE;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    PostMessageW(own->Control(ControlId::cmdFileEncrypt), BM_CLICK, 0, 0);
    const bool closed = RunLoopUntil(own.get(), [&] { return !IsWindow(main); });
    looker.join();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(stayedWhileOpen) << "the window went under the open dialog";
    EXPECT_EQ(dialogTitle, L"File to Encrypt");
    EXPECT_EQ(Listing(), (std::set<std::wstring>{L"大文件.txt", L"small.txt"}));
}

// ---- The keyboard during the work ----

// A left click at a point of the screen, as the mouse gives it.
void ClickAt(POINT at) {
    SetCursorPos(at.x, at.y);
    INPUT input[2] = {};
    for (INPUT& in : input) in.type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof input[0]);
}

// The window with the keyboard focus on the given GUI thread.
HWND FocusOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// Esc stops the work, pressed in the main window (where the keyboard stays
// while the progress window opens without the activation) or in the progress
// window once it has been clicked, when its 取消 has the keyboard; Space on
// that 取消 does the same. The batch ends as a cancel does.
struct KeyCancel {
    const char* name;
    bool activateProgress;  // clicked on its caption first
    WORD key;
    // Where the keyboard is when the work starts: a file button, which the
    // work disables, lets it go.
    ControlId focus = ControlId::Text1;
};

class FileWorkKeyTest : public FileWorkTest, public ::testing::WithParamInterface<KeyCancel> {};

TEST_P(FileWorkKeyTest, CancelsTheWork) {
    const KeyCancel& c = GetParam();
    Type(ControlId::txtPassword, L"abc");
    const HWND main = window->Handle();
    SetForegroundWindow(main);
    SetFocus(Control(c.focus));
    const DWORD guiThread = GetCurrentThreadId();
    ChunkHold hold({1});
    Driver driver({{Act::Ok}});  // the closing list
    HWND focusedInProgress = nullptr;
    HWND cancel = nullptr;
    std::thread looker([&] {
        if (!hold.WaitHeld(1)) return;
        Look look;
        FindProgress(main, look);
        cancel = look.cancel;
        if (c.activateProgress && look.progress) {
            RECT frame{};
            GetWindowRect(look.progress, &frame);
            const POINT caption = {
                (frame.left + frame.right) / 2,
                frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
            // A click the X server lets pass unseen (the pointer just moved there)
            // is clicked again; each try waits for the activation to land.
            for (int attempt = 0; attempt < 5 && FocusOf(guiThread) != look.cancel; ++attempt) {
                ClickAt(caption);
                WaitUntil([&] { return FocusOf(guiThread) == look.cancel; }, 2000);
            }
            focusedInProgress = FocusOf(guiThread);
        }
        PressKey(c.key);
        // The engine goes on once the key has been heard (取消 greys): it then
        // finds the stop before its next chunk.
        WaitUntil([&] { return !look.cancel || !IsWindowEnabled(look.cancel); }, kWait);
        hold.Release(1);
    });
    Drop(main, {folder / L"大文件.txt", folder / L"small.txt"});
    const bool ended = RunLoopUntil(window, [&] { return !driver.SeenWindows().empty(); });
    looker.join();
    ASSERT_TRUE(ended);
    ASSERT_NE(cancel, nullptr);
    if (c.activateProgress) {
        EXPECT_EQ(focusedInProgress, cancel) << "取消 has the keyboard";
    }
    EXPECT_EQ(driver.SeenWindows()[0].shown,
              L"未写入或有问题的 2 个文件：\r\n" + (folder / L"大文件.txt").wstring() +
                  L"：已取消，未写入\r\n" + (folder / L"small.txt").wstring() +
                  L"：未处理（已取消）");
    EXPECT_EQ(Listing(), (std::set<std::wstring>{L"大文件.txt", L"small.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Keys, FileWorkKeyTest,
                         ::testing::Values(KeyCancel{"EscInTheMainWindow", false, VK_ESCAPE},
                                           KeyCancel{"EscAfterAFileButtonHadTheKeyboard", false,
                                                     VK_ESCAPE, ControlId::cmdFileEncrypt},
                                           KeyCancel{"EscInTheProgressWindow", true, VK_ESCAPE},
                                           KeyCancel{"SpaceOnCancel", true, VK_SPACE}),
                         [](const auto& info) { return std::string(info.param.name); });

// The work ends while the question whether to stop and close is still open:
// the question goes by itself and the window closes, as it was asked to. The
// file that was being worked on is written whole; the next one of the batch is
// not begun.
TEST_F(FileWorkTest, TheCloseQuestionGoesWhenTheWorkEnds) {
    std::unique_ptr<Zelvora> own = Open(kBeforePanelDate);
    ASSERT_NE(own, nullptr);
    SetWindowTextW(own->Control(ControlId::txtPassword), L"abc");
    const HWND main = own->Handle();
    ChunkHold hold({1});
    Driver driver({{Act::Watch}});  // seen, never answered
    std::thread looker([&] {
        if (!hold.WaitHeld(1)) return;
        PostMessageW(main, WM_CLOSE, 0, 0);
        WaitUntil([&] { return !driver.SeenWindows().empty(); }, kWait);
        hold.Release(1);
    });
    Drop(main, {folder / L"大文件.txt", folder / L"small.txt"});
    const bool closed = RunLoopUntil(own.get(), [&] { return !IsWindow(main); });
    looker.join();
    ASSERT_TRUE(closed) << "the window went without an answer";

    ASSERT_EQ(driver.SeenWindows().size(), 1u);
    EXPECT_EQ(driver.SeenWindows()[0].shown, L"文件还在处理中。\r\n要停止处理并关闭 Zelvora 吗？");
    EXPECT_EQ(FindWindowW(L"#32770", nullptr), nullptr) << "the question is gone";
    EXPECT_EQ(FindWindowW(L"ZelvoraProgress", nullptr), nullptr);
    EXPECT_EQ(Listing(), (std::set<std::wstring>{L"大文件.txt", L"大文件.txt.dvp", L"small.txt"}));
    EXPECT_TRUE(ReadBytes(folder / L"大文件.txt.dvp") == EncryptedWith("abc", Pattern(kBigSize)))
        << "written whole";
}

// ---- Files that come while the work runs ----

// The progress window's line with the file's name, as the person reads it.
std::wstring ProgressLine(HWND progress) {
    HWND name = FindWindowExW(progress, nullptr, L"STATIC", nullptr);
    return name ? Text(name) : L"";
}

// A file dropped while a batch is worked on waits its turn, the progress window
// says so, and it runs once the batch is over (one file: the save dialog). On
// cancel, the person is asked whether the waiting files go too (它 for one,
// 它们 for two): 是 drops them.
struct ArrivalCase {
    const char* name;
    bool cancel;
    std::vector<std::wstring> dropped;
    const wchar_t* progressLine;
    const wchar_t* question;  // on cancel
};

class FileWorkArrivalTest : public FileWorkTest,
                            public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(FileWorkArrivalTest, WaitsItsTurn) {
    const ArrivalCase& c = GetParam();
    Type(ControlId::txtPassword, L"abc");
    std::vector<fs::path> dropped;
    for (const std::wstring& name : c.dropped) {
        WriteBytes(folder / name, Pattern(10));
        dropped.push_back(folder / name);
    }
    const HWND main = window->Handle();
    ChunkHold hold({1});
    Driver driver = c.cancel ? Driver({{Act::Yes}, {Act::Ok}})      // drop the waiting? list
                             : Driver({{Act::Ok}, {Act::Accept}});  // list, then the save dialog
    std::wstring shown;
    std::thread looker([&] {
        if (!hold.WaitHeld(1)) return;
        Look look;
        FindProgress(main, look);
        Drop(main, dropped);
        WaitUntil(
            [&] {
                return !look.progress ||
                       ProgressLine(look.progress).find(L"等待") != std::wstring::npos;
            },
            kWait);
        if (look.progress) shown = ProgressLine(look.progress);
        if (c.cancel && look.cancel) {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(look.cancel, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored);
        }
        hold.Release(1);
    });
    Drop(main, {folder / L"大文件.txt", folder / L"small.txt"});
    const bool ended = RunLoopUntil(window, [&] { return driver.SeenWindows().size() >= 2; });
    looker.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(RunLoopUntil(window, [&] { return WorkOver(); }));

    EXPECT_EQ(shown, c.progressLine);
    if (c.cancel) {
        EXPECT_EQ(driver.SeenWindows()[0].shown, c.question);
        std::set<std::wstring> expected{L"大文件.txt", L"small.txt"};
        expected.insert(c.dropped.begin(), c.dropped.end());
        EXPECT_EQ(Listing(), expected);
    } else {
        EXPECT_EQ(driver.SeenWindows()[1].title, L"Save Encrypted Data As ...");
        EXPECT_EQ(Listing(),
                  (std::set<std::wstring>{L"大文件.txt", L"大文件.txt.dvp", L"small.txt",
                                          L"small.txt.dvp", L"后来.txt", L"后来.txt.dvp"}));
        EXPECT_EQ(ReadBytes(folder / L"后来.txt.dvp"), EncryptedWith("abc", Pattern(10)));
    }
    EXPECT_TRUE(driver.Problems().empty()) << driver.Problems().front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileWorkArrivalTest,
    ::testing::Values(
        ArrivalCase{
            "RunsAfterTheBatch", false, {L"后来.txt"}, L"大文件.txt（另有 1 个文件在等待）", L""},
        ArrivalCase{"DroppedOnCancelIfAsked",
                    true,
                    {L"后来.txt"},
                    L"大文件.txt（另有 1 个文件在等待）",
                    L"已取消当前文件。\r\n另有 1 个文件在等待，也放弃它吗？"},
        ArrivalCase{"BothDroppedOnCancelIfAsked",
                    true,
                    {L"后来.txt", L"再后来.txt"},
                    L"大文件.txt（另有 2 个文件在等待）",
                    L"已取消当前文件。\r\n另有 2 个文件在等待，也放弃它们吗？"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
