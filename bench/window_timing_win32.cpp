// 加密 and 解密 in the real main window, timed from the click until the command
// has returned with the data box updated and painted, and that time split into
// what Wine's edit control spends laying out the new text and what is left for
// the program itself (`make bench`, through tools/bench-window.sh).
//
//   window_timing [rounds (5)]
//
// Under Wine the window can freeze for seconds on a long text, nearly all of it
// in the edit control word-wrapping the hexadecimal ciphertext. What we can
// change is the rest, which is small; these figures make a regression in it
// visible instead of lost in the edit control's seconds. Per case:
//
//   total      BM_CLICK on the button through the window's own message
//              handling (the command runs inside it) and the paint left over;
//   edit ctl   the same result put, as SetDataText puts it, into a bare EDIT
//              with the data box's styles, font and size that held the same
//              text before, and painted;
//   ours       total - edit ctl;
//   in box     the time the data box itself spent in EM_REPLACESEL during the
//              click (a subclass of ours around it), and ours' = total - in box,
//              a second view of our part that does not depend on the bare box
//              behaving like the real one;
//   text work  the command's work without any window: the lost-character
//              check, code page conversion, key, cipher, hexadecimal form;
//   repaint    one status as SetCaption shows it, the caption set and the whole
//              window painted at once, with the result in the box: a command
//              shows four;
//   no wrap    the bare EDIT again with ES_AUTOHSCROLL, which turns word wrap
//              off: the edit control's cost without wrapping, for contrast;
//   cpu ...    total, edit ctl and ours again in processor time of this thread:
//              on a machine shared with other work the clock's seconds of
//              wrapping vary by more than our whole part, the processor time
//              much less (the X server's and wineserver's share is not in it).
//
// Every case runs once per round, encrypt then the decrypt of its result on the
// same boxes (as a user would go); the median of the rounds is printed, and the
// best.
// A message box from the command would stop the clock forever: a watcher thread
// ends the program with the message's text instead.

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/Zelvora_win32.h"
#include "cipher/cRijndael.h"
#include "common/AnsiText.h"
#include "common/LostCharacters.h"
#include "common/TextForms.h"
#include "common/WideText_win32.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time this thread has used, in ms (Wine counts it in clock ticks
// of 10 ms): what other programs on the machine take from us does not count.
double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e4;
    };
    return ms(kernel) + ms(user);
}

// ASCII, shorter than the 128-bit key and not hexadecimal digits: the key rule's text path
// without a question about lost characters or unused ones.
const char16_t kKey[] = u"timing key";
constexpr int32_t kKeyBits = 128;
constexpr int32_t kGroupBytes = 16;  // the block size box's only choice, 128 bits

// Chinese text of the given length in characters, all of them in GBK, without
// line breaks: the edit control has only its own wrapping to go by, as with the
// pasted paragraphs the freezes were reported on.
std::u16string ChineseText(size_t count) {
    const std::u16string sentence =
        u"这是一段用来测量加密和解密时窗口反应速度的中文文字，每个字都能用国标码保存。";
    std::u16string text;
    text.reserve(count);
    while (text.size() < count) text += sentence;
    text.resize(count);
    return text;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PaintNow(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "window_timing: %s\n", what.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    ExitProcess(2);
}

// ---- Time spent inside the data box's EM_REPLACESEL ----

constexpr UINT_PTR kTallyId = 0x7A11;

LRESULT CALLBACK ReplaceTally(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) {
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ReplaceTally, kTallyId);
    if (msg != EM_REPLACESEL) return DefSubclassProc(hwnd, msg, wParam, lParam);
    const Clock::time_point start = Clock::now();
    const LRESULT result = DefSubclassProc(hwnd, msg, wParam, lParam);
    *reinterpret_cast<double*>(data) += MsSince(start);
    return result;
}

// ---- A message box during a click ----

// Set while a click runs; the watcher looks for a dialog of the main thread
// only then, so a box it finds can only come from the command.
std::atomic<bool> clicking{false};

BOOL CALLBACK CollectText(HWND child, LPARAM into) {
    wchar_t text[512] = {};
    if (GetWindowTextW(child, text, 512) > 0) {
        auto* all = reinterpret_cast<std::wstring*>(into);
        if (!all->empty()) *all += L" | ";
        *all += text;
    }
    return TRUE;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && wcscmp(name, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

void WatchForMessages(DWORD windowThread) {
    std::thread([windowThread] {
        for (;;) {
            Sleep(250);
            if (!clicking.load()) continue;
            HWND dialog = nullptr;
            EnumThreadWindows(windowThread, FindDialog, reinterpret_cast<LPARAM>(&dialog));
            if (!dialog) continue;
            std::wstring text;
            EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&text));
            Fail("the command showed a message instead of finishing: " + Utf8(text));
        }
    }).detach();
}

// ---- The bare edit controls ----

// The data box's styles, font and size read off the real control, in a window
// of their own placed beside the main window so that both paint in full.
struct BareBoxes {
    HWND host = nullptr;
    HWND wrapped = nullptr;    // exactly the data box's styles
    HWND unwrapped = nullptr;  // the same with ES_AUTOHSCROLL: no word wrap
};

BareBoxes MakeBareBoxes(HWND mainWindow, HWND dataBox) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"WindowTimingHost";
    RegisterClassExW(&wc);

    const DWORD style = static_cast<DWORD>(GetWindowLongW(dataBox, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(dataBox, GWL_EXSTYLE));
    RECT box;
    GetWindowRect(dataBox, &box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const auto font =
        reinterpret_cast<WPARAM>(reinterpret_cast<HFONT>(SendMessageW(dataBox, WM_GETFONT, 0, 0)));

    const DWORD hostStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
    RECT frame = {0, 0, width, 2 * height + 8};
    AdjustWindowRectEx(&frame, hostStyle, FALSE, 0);
    RECT main;
    GetWindowRect(mainWindow, &main);
    int x = main.right + 8;
    int y = main.top;
    if (x + (frame.right - frame.left) > GetSystemMetrics(SM_CXSCREEN)) {
        x = main.left;
        y = main.bottom + 8;
    }
    BareBoxes boxes;
    boxes.host = CreateWindowExW(0, wc.lpszClassName, L"bare EDIT", hostStyle, x, y,
                                 frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                 nullptr, instance, nullptr);
    auto edit = [&](DWORD editStyle, int top, int id) {
        HWND control =
            CreateWindowExW(exStyle, L"EDIT", L"", editStyle, 0, top, width, height, boxes.host,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, font, FALSE);
        // As the data box: room for the 65535 characters the program lets through.
        SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
        return control;
    };
    boxes.wrapped = edit(style, 0, 1);
    boxes.unwrapped = edit(style | ES_AUTOHSCROLL, height + 8, 2);
    if (!boxes.host || !boxes.wrapped || !boxes.unwrapped) Fail("the bare edit controls");
    ShowWindow(boxes.host, SW_SHOWNOACTIVATE);
    PaintNow(boxes.host);
    return boxes;
}

// SetDataText's calls, on a bare box, and the paint they leave.
double PutLikeTheProgram(HWND box, const std::u16string& text) {
    const Clock::time_point start = Clock::now();
    SendMessageW(box, EM_SETSEL, 0, -1);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(text)));
    SendMessageW(box, EM_SETSEL, 0, 0);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    PaintNow(box);
    return MsSince(start);
}

// ---- The command's work without a window ----

// What cmdEncrypt_Click and cmdDecrypt_Click compute between reading the boxes
// and SetDataText, in the same order, giving the text the data box must show.
std::u16string EncryptWork(cRijndael& cipher, const std::u16string& data) {
    if (FindLostCharacters(data)) Fail("the text has characters GBK cannot hold");
    const std::vector<uint8_t> plaintext = TextToAnsi(data);
    cipher.SetCipherKey(KeyBytesFromText(kKey, false, kKeyBits), kKeyBits);
    std::vector<uint8_t> ciphertext;
    cipher.ArrayEncrypt(plaintext, ciphertext, 0);
    return TextBeforeFirstNul(
        BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()), kGroupBytes));
}

std::u16string DecryptWork(cRijndael& cipher, const std::u16string& data) {
    std::vector<uint8_t> ciphertext;
    if (HexToBytes(data, ciphertext) == 0) Fail("the ciphertext is no hexadecimal text");
    cipher.SetCipherKey(KeyBytesFromText(kKey, false, kKeyBits), kKeyBits);
    std::vector<uint8_t> plaintext;
    if (cipher.ArrayDecrypt(plaintext, ciphertext, 0) != 0) Fail("the ciphertext did not decrypt");
    return TextBeforeFirstNul(AnsiToText(plaintext));
}

// ---- The cases ----

struct Sample {
    double total = 0;
    double bare = 0;
    double inBox = 0;
    double work = 0;
    double unwrapped = 0;
    double repaint = 0;
    double cpuTotal = 0;
    double cpuBare = 0;
};

struct Case {
    std::string name;
    bool encrypt = true;
    size_t inChars = 0;
    size_t outChars = 0;
    std::vector<Sample> samples;
};

class Bench {
public:
    Bench(Zelvora& window, const BareBoxes& bare) : window_(window), bare_(bare) {
        dataBox_ = window.Control(ControlId::Text1);
        SetWindowSubclass(dataBox_, ReplaceTally, kTallyId, reinterpret_cast<DWORD_PTR>(&inBox_));
        cipher_.SetNotifier([](const std::string& message) { Fail("cipher: " + message); });
    }

    // Puts the plain text into the data box and into both bare boxes, as the
    // state the user starts from; not timed.
    void Start(const std::u16string& plain) {
        SetWindowTextW(window_.Control(ControlId::txtPassword), Wide(kKey));
        for (HWND box : {dataBox_, bare_.wrapped, bare_.unwrapped})
            SetWindowTextW(box, Wide(plain));
        Pump();
        PaintNow(window_.Handle());
        PaintNow(bare_.host);
    }

    // One click of the button and the same result in the bare boxes. The boxes
    // are left holding the result, where the next command of the round starts.
    // The bare boxes go first in every other round (bareFirst), so that neither
    // side always follows the other's allocations and caches.
    std::u16string Run(Case& run, const std::u16string& input, bool record, bool bareFirst) {
        const ControlId button = run.encrypt ? ControlId::cmdEncrypt : ControlId::cmdDecrypt;
        Sample sample;

        Clock::time_point start = Clock::now();
        const std::u16string expected =
            run.encrypt ? EncryptWork(cipher_, input) : DecryptWork(cipher_, input);
        sample.work = MsSince(start);

        auto bare = [&] {
            const double cpu = ThreadCpuMs();
            sample.bare = PutLikeTheProgram(bare_.wrapped, expected);
            sample.cpuBare = ThreadCpuMs() - cpu;
            sample.unwrapped = PutLikeTheProgram(bare_.unwrapped, expected);
            if (WindowText(bare_.wrapped) != expected || WindowText(bare_.unwrapped) != expected)
                Fail(run.name + ": a bare box did not take the text whole");
            Pump();
        };
        if (bareFirst) bare();

        Pump();
        inBox_ = 0;
        clicking.store(true);
        const double cpu = ThreadCpuMs();
        start = Clock::now();
        SendMessageW(window_.Control(button), BM_CLICK, 0, 0);
        PaintNow(window_.Handle());
        sample.total = MsSince(start);
        sample.cpuTotal = ThreadCpuMs() - cpu;
        clicking.store(false);
        sample.inBox = inBox_;
        // Read before any message is pumped: the command ran inside the click.
        const std::u16string shown = WindowText(dataBox_);
        if (shown != expected)
            Fail(run.name + ": the data box shows " + std::to_string(shown.size()) +
                 " characters, not the " + std::to_string(expected.size()) + " expected");

        // The caption stays as the command left it, so nothing else changes.
        start = Clock::now();
        SetWindowTextW(window_.Handle(), L"Zelvora");
        RedrawWindow(window_.Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME | RDW_ALLCHILDREN);
        sample.repaint = MsSince(start);

        if (!bareFirst) bare();

        run.inChars = input.size();
        run.outChars = shown.size();
        if (record) run.samples.push_back(sample);
        return shown;
    }

private:
    Zelvora& window_;
    BareBoxes bare_;
    HWND dataBox_ = nullptr;
    double inBox_ = 0;
    cRijndael cipher_;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The figures of a sample, in the order of the table.
struct Column {
    const char* name;
    int decimals;
    double (*pick)(const Sample&);
};
const Column kColumns[] = {
    {"total", 1, [](const Sample& s) { return s.total; }},
    {"edit ctl", 1, [](const Sample& s) { return s.bare; }},
    {"ours", 1, [](const Sample& s) { return s.total - s.bare; }},
    {"in box", 1, [](const Sample& s) { return s.inBox; }},
    {"ours'", 1, [](const Sample& s) { return s.total - s.inBox; }},
    {"text work", 2, [](const Sample& s) { return s.work; }},
    {"repaint", 1, [](const Sample& s) { return s.repaint; }},
    {"no wrap", 1, [](const Sample& s) { return s.unwrapped; }},
    {"cpu total", 0, [](const Sample& s) { return s.cpuTotal; }},
    {"cpu edit", 0, [](const Sample& s) { return s.cpuBare; }},
    {"cpu ours", 0, [](const Sample& s) { return s.cpuTotal - s.cpuBare; }},
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // As wWinMain starts the program.
    INITCOMMONCONTROLSEX init{sizeof init, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);
    Zelvora::StartOptions options;
    options.quitOnClose = false;
    std::unique_ptr<Zelvora> window = Zelvora::Start(GetModuleHandleW(nullptr), options);
    if (!window) Fail("the main window could not be created");
    Pump();
    WatchForMessages(GetCurrentThreadId());

    BareBoxes bare = MakeBareBoxes(window->Handle(), window->Control(ControlId::Text1));
    // Side by side, not over each other, so that each paints in full; the log
    // says where they were.
    RECT mainRect, hostRect, boxRect;
    GetWindowRect(window->Handle(), &mainRect);
    GetWindowRect(bare.host, &hostRect);
    GetWindowRect(window->Control(ControlId::Text1), &boxRect);
    std::printf(
        "main window %ld,%ld-%ld,%ld, data box %ldx%ld, bare boxes' window %ld,%ld-%ld,%ld\n",
        mainRect.left, mainRect.top, mainRect.right, mainRect.bottom, boxRect.right - boxRect.left,
        boxRect.bottom - boxRect.top, hostRect.left, hostRect.top, hostRect.right, hostRect.bottom);
    Bench bench(*window, bare);

    const std::vector<size_t> sizes = {1000, 10000};
    std::vector<Case> cases;
    for (size_t size : sizes) {
        // ASCII names: the table is laid out by bytes.
        const std::string chars = std::to_string(size) + " zh";
        cases.push_back({"encrypt " + chars, true, 0, 0, {}});
        cases.push_back({"decrypt to " + chars, false, 0, 0, {}});
    }

    // One round unrecorded at the small size: the first command makes the
    // cipher object and the first paints load fonts.
    for (int round = 0; round <= rounds; ++round) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (round == 0 && i > 0) break;
            const std::u16string plain = ChineseText(sizes[i]);
            bench.Start(plain);
            const bool bareFirst = round % 2 == 0;
            const std::u16string hex = bench.Run(cases[2 * i], plain, round > 0, bareFirst);
            bench.Run(cases[2 * i + 1], hex, round > 0, bareFirst);
            if (round == 0) continue;
            for (size_t c : {2 * i, 2 * i + 1}) {
                std::printf("round %d %-20s", round, cases[c].name.c_str());
                for (const Column& column : kColumns)
                    std::printf(" %s %.*f", column.name, column.decimals,
                                column.pick(cases[c].samples.back()));
                std::printf("\n");
            }
            std::fflush(stdout);
        }
    }

    // The median, and the best, which on a shared machine is the least disturbed
    // by other work (the disturbance only ever adds): each measured figure's
    // fastest round, the differences taken between those.
    for (const bool best : {false, true}) {
        std::printf("\nThe main window under Wine, %s of %d rounds, milliseconds\n",
                    best ? "best" : "median", rounds);
        std::printf("%-20s %12s", "case", "chars in>out");
        for (const Column& column : kColumns) std::printf(" %9s", column.name);
        std::printf("\n");
        for (const Case& run : cases) {
            const std::string chars =
                std::to_string(run.inChars) + ">" + std::to_string(run.outChars);
            std::printf("%-20s %12s", run.name.c_str(), chars.c_str());
            Sample fastest = run.samples.front();
            for (const Sample& s : run.samples) {
                fastest.total = std::min(fastest.total, s.total);
                fastest.bare = std::min(fastest.bare, s.bare);
                fastest.inBox = std::min(fastest.inBox, s.inBox);
                fastest.work = std::min(fastest.work, s.work);
                fastest.unwrapped = std::min(fastest.unwrapped, s.unwrapped);
                fastest.repaint = std::min(fastest.repaint, s.repaint);
                fastest.cpuTotal = std::min(fastest.cpuTotal, s.cpuTotal);
                fastest.cpuBare = std::min(fastest.cpuBare, s.cpuBare);
            }
            for (const Column& column : kColumns) {
                std::vector<double> values;
                for (const Sample& sample : run.samples) values.push_back(column.pick(sample));
                const double figure = best ? column.pick(fastest) : Median(values);
                std::printf(" %9.*f", column.decimals, figure);
            }
            std::printf("\n");
        }
    }
    std::printf(
        "ours = total - edit ctl, ours' = total - in box: the median per round, the best\n"
        "between the best figures\n");
    std::fflush(stdout);
    return 0;
}
