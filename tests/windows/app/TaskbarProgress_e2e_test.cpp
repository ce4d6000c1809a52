// The file work on the program's taskbar button. A fake taskbar list, put in
// through the window's start options, records what the button is told while a
// long file runs under the real main window, held at chosen chunks by the
// engine's test hook: the progress window's bar (each value read against the bar
// itself), paused while a question waits, the error while the failure is told,
// nothing at the end. The real ITaskbarList3 is used as Wine offers it, and the
// program must behave the same with it.

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/TaskbarProgress_win32.h"
#include "app/ProgressWindow_win32.h"
#include "app/Zelvora_win32.h"
#include "support/ChangeInPlace_win32.h"
#include "support/TempFolder.h"
#include "windows/app/ChunkHold.h"
#include "windows/app/DialogDriver.h"
#include "windows/app/ZelvoraWindowFixture.h"
#include "windows/support/MessagePump.h"

namespace {

namespace fs = std::filesystem;
using dialog_driver::Act;
using dialog_driver::Driver;
using dialog_driver::Step;
using zelvora_test::ChangeInPlace;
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
constexpr int kRange = ProgressWindow::kRange;
const std::vector<uint64_t> kEveryChunk = {1, 2, 3, 4};

// ---- Looking at the window from the test's second thread ----

HWND ProgressWindowOf(HWND main) {
    HWND progress = FindWindowW(L"ZelvoraProgress", nullptr);
    return progress && GetWindow(progress, GW_OWNER) == main && IsWindowVisible(progress) ? progress
                                                                                          : nullptr;
}

HWND ProgressPart(HWND main, const wchar_t* cls) {
    HWND progress = ProgressWindowOf(main);
    return progress ? FindWindowExW(progress, nullptr, cls, nullptr) : nullptr;
}

// The progress window's bar now; -1 while there is none.
int BarPosition(HWND main) {
    HWND bar = ProgressPart(main, L"ProgressBar20WndClass");
    DWORD_PTR position = 0;
    if (!bar || !SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 100, &position))
        return -1;
    return static_cast<int>(position);
}

// The second thread's wait for what the window's thread does.
bool WaitFor(const std::function<bool()>& condition) {
    return message_pump::WaitUntil(condition, kWait);
}

bool BoxOpen() { return FindWindowW(L"#32770", nullptr) != nullptr; }

// The bar's position once the engine has done `chunks` chunks of the big file.
int PositionAfter(uint64_t chunks) {
    const uint64_t done = std::min<uint64_t>(chunks * kChunk, kBigSize);
    return static_cast<int>(done * kRange / kBigSize);
}

// ---- The fake taskbar list ----

struct Call {
    bool isState = true;
    TaskbarState state = TaskbarState::None;
    uint64_t done = 0;
    uint64_t total = 0;
    int bar = -1;  // the progress window's bar when the value was given
};

// Everything the lists of one window were told, in order. Written on the
// window's thread; read also by a test's second thread while a box is open.
struct CallLog {
    int listsMade = 0;

    void Add(const Call& call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }
    // "normal", "paused", "error", "none" for states, the value for values.
    std::vector<std::string> Told() const {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> told;
        for (const Call& call : calls) {
            if (!call.isState) {
                told.push_back(std::to_string(call.done));
                continue;
            }
            switch (call.state) {
            case TaskbarState::None:
                told.push_back("none");
                break;
            case TaskbarState::Normal:
                told.push_back("normal");
                break;
            case TaskbarState::Paused:
                told.push_back("paused");
                break;
            case TaskbarState::Error:
                told.push_back("error");
                break;
            }
        }
        return told;
    }
    // Every value is the bar's position at that moment, out of the bar's range.
    void ExpectValuesAreTheBars() const {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Call& call : calls) {
            if (call.isState) continue;
            EXPECT_EQ(call.done, static_cast<uint64_t>(call.bar)) << "value " << call.done;
            EXPECT_EQ(call.total, static_cast<uint64_t>(kRange));
        }
    }

private:
    mutable std::mutex mutex;
    std::vector<Call> calls;
};

class FakeTaskbarList final : public TaskbarList {
public:
    FakeTaskbarList(HWND window, CallLog& log) : window_(window), log_(log) {}
    void SetState(TaskbarState state) override { log_.Add({true, state, 0, 0, -1}); }
    void SetValue(uint64_t done, uint64_t total) override {
        log_.Add({false, TaskbarState::None, done, total, BarPosition(window_)});
    }

private:
    HWND window_;
    CallLog& log_;
};

TaskbarListFactory FakeFactory(CallLog& log) {
    return [&log](HWND window) {
        ++log.listsMade;
        return std::make_unique<FakeTaskbarList>(window, log);
    };
}

std::unique_ptr<Zelvora> OpenWindow(TaskbarListFactory factory) {
    Zelvora::StartOptions options;
    options.dateSerial = kBeforePanelDate;
    options.quitOnClose = false;
    options.taskbarList = std::move(factory);
    std::unique_ptr<Zelvora> opened = Zelvora::Start(GetModuleHandleW(nullptr), options);
    zelvora_test::Pump();
    return opened;
}

void TypeKey(Zelvora& window) { SetWindowTextW(window.Control(ControlId::txtPassword), L"abc"); }

// The shell's word that the window's button exists, as Explorer sends it.
void ButtonCreated(HWND main) { SendMessageW(main, TaskbarProgress::ButtonCreatedMessage(), 0, 0); }

// What the person does while the work is held at its first chunk.
enum class AtFirstChunk {
    Nothing,
    CloseWindow,       // the close box: the stop question (answered by the driver)
    Cancel,            // 取消
    DropThenCancel,    // a file dropped to wait, then 取消: the question about it
    WriteIntoTheInput  // another program writes into the file being read
};

class TaskbarWork : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = OpenWindow(FakeFactory(log_));
        if (shared_) ButtonCreated(shared_->Handle());
    }
    static void TearDownTestSuite() { shared_.reset(); }

    void SetUp() override {
        ASSERT_NE(shared_, nullptr);
        WriteBytes(Big(), Pattern(kBigSize));
        WriteBytes(folder / L"small.txt", Pattern(100));
        log_.Clear();
    }

    fs::path Big() const { return folder / L"大文件.txt"; }
    std::vector<fs::path> Batch() const { return {Big(), folder / L"small.txt"}; }

    // Drops files on window and runs the work held after each of chunks: at each,
    // the bar is waited for to show that chunk (so the button is told every
    // position), and at the first the person acts. Returns once the driver has
    // seen `boxes` dialogs and none is open any more.
    void RunHeld(Zelvora& window, const std::vector<fs::path>& files,
                 const std::vector<uint64_t>& chunks, AtFirstChunk action, Driver& driver,
                 size_t boxes) {
        const HWND main = window.Handle();
        ChunkHold hold(std::set<uint64_t>(chunks.begin(), chunks.end()));
        std::thread looker([&] {
            for (const uint64_t chunk : chunks) {
                if (!hold.WaitHeld(chunk)) return;
                WaitFor([&] { return BarPosition(main) == PositionAfter(chunk); });
                if (chunk == chunks.front()) DoAtFirstChunk(main, action);
                hold.Release(chunk);
            }
        });
        PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0);
        const bool ended = RunLoopUntil(
            &window, [&] { return driver.SeenWindows().size() >= boxes && !BoxOpen(); });
        looker.join();
        EXPECT_TRUE(ended);
        EXPECT_TRUE(driver.Problems().empty()) << driver.Problems().front();
    }

    void DoAtFirstChunk(HWND main, AtFirstChunk action) {
        switch (action) {
        case AtFirstChunk::Nothing:
            return;
        case AtFirstChunk::CloseWindow:
            PostMessageW(main, WM_CLOSE, 0, 0);
            // Held until the question has been answered.
            WaitFor(BoxOpen);
            WaitFor([] { return !BoxOpen(); });
            return;
        case AtFirstChunk::DropThenCancel:
            PostMessageW(main, WM_DROPFILES,
                         reinterpret_cast<WPARAM>(MakeDrop({folder / L"small.txt"})), 0);
            WaitFor([&] {
                HWND line = ProgressPart(main, L"STATIC");
                return line && Text(line).find(L"等待") != std::wstring::npos;
            });
            [[fallthrough]];
        case AtFirstChunk::Cancel: {
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(ProgressPart(main, L"ThunderRT6CommandButton"), BM_CLICK, 0, 0,
                                SMTO_ABORTIFHUNG, 1000, &ignored);
            if (action == AtFirstChunk::DropThenCancel) {
                WaitFor(BoxOpen);
                WaitFor([] { return !BoxOpen(); });
            }
            return;
        }
        case AtFirstChunk::WriteIntoTheInput: {
            // Behind the reading and at the same size: the times tell, at the end.
            ChangeInPlace(Big());
            return;
        }
        }
    }

    static inline std::unique_ptr<Zelvora> shared_;
    static inline CallLog log_;
    TempFolder temp{L"zelvora 任务栏 "};
    const fs::path folder = temp.Path();
};

// ---- A batch of two files, the first long (held), the second too short to show progress ----

struct HeldRun {
    const char* name;
    AtFirstChunk action;
    std::vector<uint64_t> chunks;  // where the engine is held
    std::vector<Step> answers;     // the questions' answers, then the batch's closing list
    std::vector<std::string> told;
};

class TaskbarHeldRun : public TaskbarWork, public testing::WithParamInterface<HeldRun> {};

TEST_P(TaskbarHeldRun, ButtonFollowsTheProgressWindow) {
    const HeldRun& c = GetParam();
    TypeKey(*shared_);
    Driver driver(c.answers);
    RunHeld(*shared_, Batch(), c.chunks, c.action, driver, c.answers.size());

    EXPECT_EQ(log_.Told(), c.told);
    log_.ExpectValuesAreTheBars();
    EXPECT_EQ(ProgressWindowOf(shared_->Handle()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TaskbarHeldRun,
    testing::Values(
        // Normal with the bar's every position, nothing once done; the short
        // second file never shows progress, here or there.
        HeldRun{"Done",
                AtFirstChunk::Nothing,
                kEveryChunk,
                {{Act::Ok}},
                {"normal", "0", "9999", "19999", "29999", "30000", "none"}},
        HeldRun{
            "Cancelled", AtFirstChunk::Cancel, {1}, {{Act::Ok}}, {"normal", "0", "9999", "none"}},
        // The work goes on under the question; 否 lets it run on.
        HeldRun{"CloseQuestionWhileRunning",
                AtFirstChunk::CloseWindow,
                kEveryChunk,
                {{Act::No}, {Act::Ok}},
                {"normal", "0", "9999", "paused", "normal", "19999", "29999", "30000", "none"}},
        // 取消 with a file waiting: whether it goes too is asked while the work is held.
        HeldRun{"QuestionAboutTheWaitingFile",
                AtFirstChunk::DropThenCancel,
                {1},
                {{Act::Yes}, {Act::Ok}},
                {"normal", "0", "9999", "paused", "normal", "none"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file changes under the engine: the work ends in a read failure. The
// button shows the error while the message about it is open (looked at from
// the second thread: the box runs inside the command), and nothing once the
// person has closed it with Enter.
TEST_F(TaskbarWork, FailureShowsUntilItsMessageIsClosed) {
    TypeKey(*shared_);
    Driver driver({{Act::Accept}, {Act::Watch}});  // the save dialog, then the failure
    const HWND main = shared_->Handle();
    // The change is found as the last chunk is read, before it counts as done.
    const std::vector<uint64_t> chunks = {1, 2, 3};
    ChunkHold hold({1, 2, 3});
    std::vector<std::string> toldWhileOpen;
    std::thread looker([&] {
        for (const uint64_t chunk : chunks) {
            if (!hold.WaitHeld(chunk)) return;
            WaitFor([&] { return BarPosition(main) == PositionAfter(chunk); });
            if (chunk == 1) DoAtFirstChunk(main, AtFirstChunk::WriteIntoTheInput);
            hold.Release(chunk);
        }
        // The message, once the driver has seen it with the keyboard.
        WaitFor([&] { return driver.SeenWindows().size() >= 2; });
        toldWhileOpen = log_.Told();
        PressKey(VK_RETURN);
    });
    PostMessageW(main, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({Big()})), 0);
    const bool ended =
        RunLoopUntil(shared_.get(), [&] { return driver.SeenWindows().size() >= 2 && !BoxOpen(); });
    looker.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(driver.SeenWindows()[1].shown.rfind(L"无法读取文件：", 0), 0u)
        << dialog_driver::Utf8(driver.SeenWindows()[1].shown);
    EXPECT_TRUE(driver.Problems().empty()) << driver.Problems().front();

    EXPECT_EQ(toldWhileOpen,
              (std::vector<std::string>{"normal", "0", "9999", "19999", "29999", "error"}));
    EXPECT_EQ(log_.Told(),
              (std::vector<std::string>{"normal", "0", "9999", "19999", "29999", "error", "none"}));
    log_.ExpectValuesAreTheBars();
    EXPECT_FALSE(fs::exists(folder / L"大文件.txt.dvp"));
}

// Before the shell has said the button exists, no list is made and nothing is
// told, though the progress window runs; once it has, the next run is shown.
// (Wine's shell never sends the message: the window here has been up for as
// long as the first run took, and only the test's own message makes a list.)
TEST_F(TaskbarWork, NothingBeforeTheShellSaysTheButtonExists) {
    CallLog own;
    std::unique_ptr<Zelvora> window = OpenWindow(FakeFactory(own));
    ASSERT_NE(window, nullptr);
    TypeKey(*window);
    {
        Driver driver({{Act::Ok}});
        RunHeld(*window, Batch(), {1, 4}, AtFirstChunk::Nothing, driver, 1);
    }
    EXPECT_EQ(own.listsMade, 0);
    EXPECT_TRUE(own.Told().empty());

    ButtonCreated(window->Handle());
    EXPECT_EQ(own.listsMade, 1);
    EXPECT_TRUE(own.Told().empty()) << "nothing to show between runs";
    {
        // Replace the two outputs of the first run? Then the list.
        Driver driver({{Act::Yes}, {Act::Yes}, {Act::Ok}});
        RunHeld(*window, Batch(), kEveryChunk, AtFirstChunk::Nothing, driver, 3);
    }
    EXPECT_EQ(own.Told(),
              (std::vector<std::string>{"normal", "0", "9999", "19999", "29999", "30000", "none"}));
    own.ExpectValuesAreTheBars();
}

// The system's own taskbar list, as Wine has it: the program behaves the same
// with it as without (the same files, the same messages), and the list answers
// calls without harm.
TEST_F(TaskbarWork, TheSystemsListChangesNothingElse) {
    std::unique_ptr<Zelvora> window = OpenWindow(nullptr);
    ASSERT_NE(window, nullptr);
    const HWND main = window->Handle();
    {
        const std::unique_ptr<TaskbarList> list = CreateSystemTaskbarList(main);
        std::cout << "[ note     ] the system's ITaskbarList3 here: "
                  << (list ? "made (CoCreateInstance and HrInit succeeded)" : "none") << "\n";
        RecordProperty("SystemTaskbarList", list ? "made" : "none");
        if (list) {
            list->SetState(TaskbarState::Normal);
            list->SetValue(1, 2);
            list->SetState(TaskbarState::None);
        }
    }
    ButtonCreated(main);
    TypeKey(*window);
    Driver driver({{Act::No}, {Act::Ok}});  // the close question, then the list
    RunHeld(*window, Batch(), kEveryChunk, AtFirstChunk::CloseWindow, driver, 2);

    EXPECT_EQ(driver.SeenWindows()[1].shown, L"已写入 2 个文件：\r\n" +
                                                 (folder / L"大文件.txt.dvp").wstring() + L"\r\n" +
                                                 (folder / L"small.txt.dvp").wstring());
    EXPECT_EQ(ReadBytes(folder / L"大文件.txt.dvp"), EncryptedWith("abc", Pattern(kBigSize)));
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(Text(main), L"Zelvora");
}

// ---- The button's states by themselves, for what a run cannot easily show ----

// One step: "list" (the shell's message), "shown", "at N", "open", "close",
// "done", "failed".
struct Script {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> told;
};

class TaskbarStates : public testing::TestWithParam<Script> {};

TEST_P(TaskbarStates, Told) {
    const Script& s = GetParam();
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    CallLog log;
    TaskbarProgress progress;
    progress.Attach(window,
                    [&log](HWND) { return std::make_unique<FakeTaskbarList>(nullptr, log); });
    for (const std::string& step : s.steps) {
        if (step == "list") {
            EXPECT_TRUE(progress.OnShellMessage(TaskbarProgress::ButtonCreatedMessage()));
        } else if (step == "shown") {
            progress.ProgressShown(kRange);
        } else if (step.rfind("at ", 0) == 0) {
            progress.ProgressMoved(std::stoi(step.substr(3)), kRange);
        } else if (step == "open") {
            progress.MessageBoxOpened();
        } else if (step == "close") {
            progress.MessageBoxClosed();
        } else if (step == "done" || step == "failed") {
            progress.WorkEnded(step == "failed");
        }
    }
    EXPECT_EQ(log.Told(), s.told);
    EXPECT_FALSE(progress.OnShellMessage(WM_NULL));
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, TaskbarStates,
    testing::Values(
        // The list made while the work runs: what shows now is shown at once.
        Script{"ListMadeMidWay", {"shown", "at 100", "list", "at 200"}, {"normal", "100", "200"}},
        // Explorer restarted: the new button gets the state and the value again.
        Script{"ExplorerRestarted",
               {"list", "shown", "at 5", "open", "list", "close"},
               {"normal", "0", "5", "paused", "paused", "5", "normal"}},
        // A question inside a question: back to normal after the last one.
        Script{"NestedBoxes",
               {"list", "shown", "open", "open", "close", "close", "done"},
               {"normal", "0", "paused", "normal", "none"}},
        // The progress window comes while a box is open (the close question asked
        // before it could show).
        Script{"ShownUnderABox", {"list", "open", "shown", "close"}, {"paused", "0", "normal"}},
        // A box with no work running changes nothing; so does short work.
        Script{"NothingRunning", {"list", "open", "close", "done"}, {}},
        // A failure that came before any progress showed: the error still shows
        // until its message is closed, and the next file of a batch starts afresh.
        Script{"FailureThenNextFile",
               {"list", "failed", "shown", "at 7", "done"},
               {"error", "normal", "0", "7", "none"}},
        Script{"FailureUntilItsBoxCloses",
               {"list", "failed", "open", "close", "open", "close"},
               {"error", "none"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
