// Zelvora.exe: the window is the program. It starts, runs its message loop, and
// the program ends when the window is closed.

#include <windows.h>

#include <commctrl.h>

#include "app/Zelvora_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Version 6 of the common controls where a manifest asks for it; harmless
    // where it does not.
    INITCOMMONCONTROLSEX init{sizeof init, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);

    std::unique_ptr<Zelvora> window = Zelvora::Start(instance);
    if (!window) {
        MessageBoxW(nullptr, L"The main window could not be created.", L"Zelvora",
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    return RunMessageLoop(*window);
}
