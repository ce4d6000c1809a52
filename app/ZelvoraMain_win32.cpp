// Zelvora.exe: the window is the program. It starts, runs its message loop, and
// the program ends when the window is closed.

#include <windows.h>

#include <commctrl.h>

#include "app/StatusAndTextBox.h"
#include "app/Zelvora_win32.h"
#include "app/WindowTexts.h"
#include "common/WideText_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The classic common controls (the manifest asks for no other version): the
    // skin paints over their plain look.
    INITCOMMONCONTROLSEX init{sizeof init, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);

    // Files named on the command line ("Open with", "Send to", a file dropped on
    // the program's icon) are handled as if dropped on the window.
    Zelvora::StartOptions options;
    options.files = FilesFromCommandLine(GetCommandLineW());
    // Several files opened together in Explorer start the program once each,
    // at the same moment: one start at a time looks for the window, so that
    // all of them end up in the first one, as one batch.
    HANDLE startLock = CreateMutexW(nullptr, FALSE, L"Local\\Zelvora.Start");
    if (startLock) WaitForSingleObject(startLock, 10000);
    if (!options.files.empty() && HandFilesToRunningWindow(options.files)) {
        if (startLock) ReleaseMutex(startLock);
        return 0;
    }
    std::unique_ptr<Zelvora> window = Zelvora::Start(instance, options);
    if (startLock) ReleaseMutex(startLock);
    if (!window) {
        MessageBoxW(nullptr, L"The main window could not be created.", Wide(kAppTitle),
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    return RunMessageLoop(*window);
}
