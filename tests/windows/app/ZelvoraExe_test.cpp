// The built Zelvora.exe itself: what it declares to Windows (the manifest and
// the version resource, read back from the file), and the program started as
// Explorer starts it for "Open with" or a file dropped on its icon.

#include <windows.h>

#include <gtest/gtest.h>

#include "ZelvoraVersion.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "windows/app/DialogDriver.h"
#include "windows/support/MessagePump.h"

namespace {

namespace fs = std::filesystem;
using dialog_driver::Utf8;

// The program sits in app/ of the same build tree as this test.
fs::path ProgramPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path().parent_path().parent_path() / L"app" / L"Zelvora.exe";
}

std::string Manifest() {
    HMODULE module = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(module, nullptr) << ProgramPath().string();
    if (!module) return {};
    std::string text;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        text.assign(bytes, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

TEST(ZelvoraExe, ManifestDeclaresDpiAwarenessVersionsAndClassicControls) {
    const std::string manifest = Manifest();
    ASSERT_FALSE(manifest.empty()) << "no RT_MANIFEST resource 1";
    const auto has = [&](const std::string& piece) {
        return manifest.find(piece) != std::string::npos;
    };
    // Aware of each monitor's DPI, the system's where per-monitor v2 is unknown,
    // and dpiAware for Windows 7 and 8: Windows must never stretch the skin's pixels.
    EXPECT_TRUE(
        has("<dpiAware "
            "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>"));
    EXPECT_TRUE(has(">PerMonitorV2, system</dpiAwareness>"));
    // Paths past 260 characters, where the machine has long paths on.
    EXPECT_TRUE(
        has("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
            "WindowsSettings\">true</longPathAware>"));
    for (const char* os :
         {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
        EXPECT_TRUE(has(std::string("<supportedOS Id=\"") + os + "\"/>")) << os;
    EXPECT_TRUE(has("level=\"asInvoker\""));
    // The classic controls the skin paints over, and the ANSI code page of the
    // system: neither the themed controls nor a UTF-8 code page are asked for.
    EXPECT_FALSE(has("<dependency"));
    EXPECT_FALSE(has("<activeCodePage"));
}

std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || !value) return L"<none>";
    return static_cast<const wchar_t*>(value);
}

TEST(ZelvoraExe, VersionResourceNamesTheProduct) {
    const std::wstring path = ProgramPath().wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    EXPECT_EQ(VersionString(info, L"ProductName"), L"Zelvora");
    EXPECT_EQ(VersionString(info, L"FileDescription"), L"Zelvora text and file encryption");
    // The build's one version, as the configured header spells it.
    const std::string version = ZELVORA_VERSION_TEXT;
    const std::wstring expected(version.begin(), version.end());
    EXPECT_EQ(VersionString(info, L"FileVersion"), expected);
    EXPECT_EQ(VersionString(info, L"ProductVersion"), expected);
    EXPECT_EQ(VersionString(info, L"OriginalFilename"), L"Zelvora.exe");
    EXPECT_EQ(VersionString(info, L"LegalCopyright").rfind(L"Copyright (C) ", 0), 0u);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    constexpr DWORD numbers[] = {ZELVORA_VERSION_NUMBERS};
    EXPECT_EQ(fixed->dwFileVersionMS, numbers[0] << 16 | numbers[1]);
    EXPECT_EQ(fixed->dwFileVersionLS, numbers[2] << 16 | numbers[3]);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// ---- The program started with file names ----

struct Found {
    DWORD process = 0;
    const wchar_t* cls = nullptr;
    HWND hwnd = nullptr;
};

HWND TopWindowOf(DWORD process, const wchar_t* cls) {
    Found found{process, cls, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM param) {
            auto* f = reinterpret_cast<Found*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (owner == f->process && wcscmp(name, f->cls) == 0 && IsWindowVisible(hwnd)) {
                f->hwnd = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.hwnd;
}

// The windows are another process's: this thread has none to pump for.
HWND WaitForWindow(DWORD process, const wchar_t* cls, DWORD timeoutMs = 20000) {
    HWND hwnd = nullptr;
    message_pump::WaitUntil([&] { return (hwnd = TopWindowOf(process, cls)) != nullptr; },
                            timeoutMs);
    return hwnd;
}

std::wstring CaptionOf(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring StaticTextOf(HWND box) {
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(child, cls, 16);
        if (_wcsicmp(cls, L"Static") != 0) continue;
        wchar_t buffer[1024] = {};
        SendMessageW(child, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer));
        if (buffer[0]) text = buffer;
    }
    return text;
}

// "Zelvora.exe FOLDER", with a name outside code page 936: the program starts,
// takes the name from its own command line and refuses the folder in its
// message box, then closes normally.
TEST(ZelvoraExe, StartsWithAFolderOnItsCommandLineAndRefusesIt) {
    const TempFolder temp{L"zelvora 命令行 ñ\U0001F600 "};
    const fs::path folder = temp.Path();
    std::wstring commandLine =
        L"\"" + ProgramPath().wstring() + L"\" \"" + folder.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));

    HWND box = WaitForWindow(process.dwProcessId, L"#32770");
    ASSERT_NE(box, nullptr) << "no message box from the program";
    EXPECT_EQ(StaticTextOf(box),
              L"“" + folder.wstring() + L"”是文件夹，不能加密或解密。\r\n请拖入文件夹中的文件。");
    PostMessageW(box, WM_COMMAND, IDOK, 0);

    HWND main = WaitForWindow(process.dwProcessId, L"ThunderRT6FormDC");
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    if (exitCode == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// A second start with files, as Explorer makes one per file opened: the files
// go to the window already open, and the second program ends at once. With no
// key typed yet, the window shows them waiting for it.
TEST(ZelvoraExe, ASecondStartHandsItsFilesToTheOpenWindow) {
    const TempFolder temp{L"zelvora 再次启动 "};
    const fs::path folder = temp.Path();
    const fs::path a = folder / L"一.dvp";
    const fs::path b = folder / L"二.dvp";
    for (const fs::path& f : {a, b}) std::ofstream(f, std::ios::binary) << std::string(32, 'x');
    const auto start = [](const std::wstring& arguments, PROCESS_INFORMATION& process) {
        std::wstring commandLine = L"\"" + ProgramPath().wstring() + L"\"" + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        return CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process) != 0;
    };
    PROCESS_INFORMATION first{};
    ASSERT_TRUE(start(L"", first));
    HWND main = WaitForWindow(first.dwProcessId, L"ThunderRT6FormDC");
    ASSERT_NE(main, nullptr);

    PROCESS_INFORMATION second{};
    ASSERT_TRUE(start(L" \"" + a.wstring() + L"\" \"" + b.wstring() + L"\"", second));
    EXPECT_EQ(WaitForSingleObject(second.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(second.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u) << "the second start ends once it has handed over";

    // No key yet: "请输入密码", then the two files wait in the first window.
    HWND box = WaitForWindow(first.dwProcessId, L"#32770");
    ASSERT_NE(box, nullptr) << "the first window took the files";
    EXPECT_EQ(StaticTextOf(box), L"请输入密码");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    message_pump::WaitUntil([&] { return CaptionOf(main).find(L"等待密钥") != std::wstring::npos; },
                            20000);
    EXPECT_EQ(CaptionOf(main), L"Zelvora - 等待密钥：2 个文件（输入密钥后按 Enter）");

    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(first.hProcess, 20000), WAIT_OBJECT_0);
    for (PROCESS_INFORMATION* p : {&first, &second}) {
        if (WaitForSingleObject(p->hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(p->hProcess, 1);
        CloseHandle(p->hThread);
        CloseHandle(p->hProcess);
    }
}

}  // namespace
