/* For the installer test (tools/test-installer.sh): opens files through the
 * shell as a double-click does, starts a program with arguments as Send to
 * does, and watches the installed Zelvora.exe's windows from inside Wine.
 *
 *   shell-open open FILE            ShellExecuteExW, verb "open", on FILE
 *   shell-open start EXE ARG...     CreateProcessW: EXE with ARG... (each quoted)
 *   shell-open caption EXE TEXT [BOX]
 *                                   waits until EXE's processes have exactly one
 *                                   main window (class ThunderRT6FormDC), no
 *                                   message box, one process, and that window's
 *                                   caption is TEXT; presses OK on each message
 *                                   box (class #32770) of EXE met meanwhile and
 *                                   prints its text; with BOX, there must have
 *                                   been one at least, each saying BOX
 *   shell-open close EXE            WM_CLOSE to EXE's main windows, then waits
 *                                   until no process of EXE is left
 *
 * EXE is the Windows path of the program; processes are told apart by their
 * image's full path. Every wait ends with a failure after 30 seconds. Prints
 * UTF-8; exits 0 when the step did what it says, 1 when not, 2 on misuse. */
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <wchar.h>

#define WAIT_MS 30000
#define MAX_FOUND 64

static void print(const wchar_t *format, ...) {
    wchar_t text[4096];
    va_list args;
    va_start(args, format);
    _vsnwprintf(text, 4095, format, args);
    va_end(args);
    text[4095] = 0;
    char bytes[16384];
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, NULL, NULL);
    DWORD written;
    if (size > 1) WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size - 1, &written, NULL);
}

static const wchar_t *exe_path;

/* Is PID a process whose image is EXE? */
static BOOL is_ours(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return FALSE;
    wchar_t image[MAX_PATH * 2];
    DWORD size = MAX_PATH * 2;
    BOOL ours = QueryFullProcessImageNameW(process, 0, image, &size) && _wcsicmp(image, exe_path) == 0;
    CloseHandle(process);
    return ours;
}

static int process_count(void) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W entry = {sizeof entry};
    int count = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (is_ours(entry.th32ProcessID)) count++;
    CloseHandle(snapshot);
    return count;
}

struct found {
    HWND mains[MAX_FOUND], boxes[MAX_FOUND];
    int main_count, box_count;
};

static BOOL CALLBACK collect(HWND hwnd, LPARAM param) {
    struct found *found = (struct found *)param;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (!IsWindowVisible(hwnd) || !is_ours(pid)) return TRUE;
    wchar_t name[64] = L"";
    GetClassNameW(hwnd, name, 64);
    if (wcscmp(name, L"ThunderRT6FormDC") == 0 && found->main_count < MAX_FOUND)
        found->mains[found->main_count++] = hwnd;
    else if (wcscmp(name, L"#32770") == 0 && found->box_count < MAX_FOUND)
        found->boxes[found->box_count++] = hwnd;
    return TRUE;
}

static struct found find_windows(void) {
    struct found found = {0};
    EnumWindows(collect, (LPARAM)&found);
    return found;
}

static const wchar_t *box_wanted;  /* the text every message box must show, if given */
static int boxes_unlike;

/* Presses OK on each message box; prints the ones not seen before. */
static void dismiss_boxes(const struct found *found, HWND *seen, int *seen_count) {
    for (int i = 0; i < found->box_count; i++) {
        HWND box = found->boxes[i];
        BOOL known = FALSE;
        for (int j = 0; j < *seen_count; j++) known |= seen[j] == box;
        if (!known && *seen_count < MAX_FOUND) {
            seen[(*seen_count)++] = box;
            wchar_t text[1024] = L"";
            GetDlgItemTextW(box, 0xFFFF, text, 1024);  /* a message box's text control */
            print(L"      message box: %ls\n", text);
            if (box_wanted && wcscmp(text, box_wanted) != 0) boxes_unlike++;
        }
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

static int caption(const wchar_t *expected) {
    HWND seen[MAX_FOUND];
    int seen_count = 0, processes = 0;
    wchar_t text[1024] = L"";
    struct found found = {0};
    ULONGLONG deadline = GetTickCount64() + WAIT_MS;
    for (;;) {
        found = find_windows();
        dismiss_boxes(&found, seen, &seen_count);
        processes = process_count();
        text[0] = 0;
        if (found.main_count == 1) GetWindowTextW(found.mains[0], text, 1024);
        if (found.main_count == 1 && found.box_count == 0 && processes == 1 && wcscmp(text, expected) == 0)
            break;
        if (GetTickCount64() > deadline) {
            print(L"      after %d s: %d main windows, %d message boxes, %d processes, caption '%ls'\n",
                  WAIT_MS / 1000, found.main_count, found.box_count, processes, text);
            return 1;
        }
        Sleep(50);
    }
    print(L"      %d message boxes dismissed, one main window, one process, caption '%ls'\n",
          seen_count, text);
    if (box_wanted && (seen_count == 0 || boxes_unlike > 0)) {
        print(L"      not every message box said '%ls', or there was none\n", box_wanted);
        return 1;
    }
    return 0;
}

static int close_all(void) {
    HWND seen[MAX_FOUND];
    int seen_count = 0;
    ULONGLONG deadline = GetTickCount64() + WAIT_MS;
    ULONGLONG next_close = 0;
    while (process_count() > 0) {
        struct found found = find_windows();
        dismiss_boxes(&found, seen, &seen_count);
        /* Again from time to time: a box that was up may have swallowed it. */
        if (GetTickCount64() >= next_close) {
            for (int i = 0; i < found.main_count; i++) PostMessageW(found.mains[i], WM_CLOSE, 0, 0);
            next_close = GetTickCount64() + 2000;
        }
        if (GetTickCount64() > deadline) {
            print(L"      still running after %d s\n", WAIT_MS / 1000);
            return 1;
        }
        Sleep(50);
    }
    return 0;
}

static int open_file(const wchar_t *file) {
    SHELLEXECUTEINFOW info = {sizeof info};
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file;
    info.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&info)) return 0;
    print(L"      ShellExecuteExW failed: error %lu\n", GetLastError());
    return 1;
}

static int start(int count, wchar_t **args) {
    wchar_t line[8192] = L"";
    for (int i = 0; i < count; i++) {
        if (wcslen(line) + wcslen(args[i]) + 4 >= 8192) return 2;
        if (i) wcscat(line, L" ");
        wcscat(line, L"\"");
        wcscat(line, args[i]);
        wcscat(line, L"\"");
    }
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process;
    if (!CreateProcessW(args[0], line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
        print(L"      CreateProcessW failed: error %lu\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

int wmain(int argc, wchar_t **argv) {
    if (argc == 3 && wcscmp(argv[1], L"open") == 0) return open_file(argv[2]);
    if (argc >= 3 && wcscmp(argv[1], L"start") == 0) return start(argc - 2, argv + 2);
    if ((argc == 4 || argc == 5) && wcscmp(argv[1], L"caption") == 0) {
        exe_path = argv[2];
        box_wanted = argc == 5 ? argv[4] : NULL;
        return caption(argv[3]);
    }
    if (argc == 3 && wcscmp(argv[1], L"close") == 0) {
        exe_path = argv[2];
        return close_all();
    }
    print(L"usage: shell-open open FILE | start EXE ARG... | caption EXE TEXT [BOX] | close EXE\n");
    return 2;
}
