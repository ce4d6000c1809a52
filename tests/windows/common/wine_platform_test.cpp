// The ground every Windows test stands on: the ANSI code page the program is made
// for, a CJK font for its captions, and windows that receive their messages. If
// one of these fails under Wine, the failures of the other tests mean nothing.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/AnsiText.h"
#include "windows/support/MessagePump.h"

TEST(WinePlatform, AnsiCodePageIsGbk) {
    EXPECT_EQ(GetACP(), 936u) << "run the Windows tests with LANG=zh_CN.UTF-8";
}

TEST(WinePlatform, AnsiConversionUsesGbk) {
    // "中文" is D6 D0 CE C4 in GBK; a different code page would give '?' or other bytes.
    EXPECT_EQ(TextToAnsi(u"中文"), (std::vector<uint8_t>{0xD6, 0xD0, 0xCE, 0xC4}));
    EXPECT_EQ(AnsiToText({0xD6, 0xD0, 0xCE, 0xC4}), u"中文");
}

namespace {
int CALLBACK NoteFontFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}
}  // namespace

TEST(WinePlatform, ChineseFontIsInstalled) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    LOGFONTW want{};
    want.lfCharSet = GB2312_CHARSET;
    bool found = false;
    EnumFontFamiliesExW(dc, &want, NoteFontFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    EXPECT_TRUE(found) << "no font with the GB2312 character set: install fonts-wqy-microhei";
}

namespace {
constexpr UINT kPing = WM_APP + 1;

struct Seen {
    int sent = 0;
    int posted = 0;
};

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == kPing && seen) {
        (wParam == 1 ? seen->sent : seen->posted) += 1;
        return 42;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
}  // namespace

TEST(WinePlatform, WindowReceivesSentAndPostedMessages) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZelvoraWinePing";
    ASSERT_NE(RegisterClassW(&wc), 0);

    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"ping", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    Seen seen;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));

    EXPECT_EQ(SendMessageW(hwnd, kPing, 1, 0), 42);
    ASSERT_TRUE(PostMessageW(hwnd, kPing, 2, 0));
    message_pump::Pump();

    EXPECT_EQ(seen.sent, 1);
    EXPECT_EQ(seen.posted, 1);

    // The caption round-trips Chinese text through a real window.
    ASSERT_TRUE(SetWindowTextW(hwnd, L"Zelvora数据区"));
    wchar_t caption[64] = {};
    GetWindowTextW(hwnd, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Zelvora数据区");

    DestroyWindow(hwnd);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}
