/*
 * Registers the window classes once per process, from two helpers. One copies a standard control's
 * class under another name, so the control keeps its behaviour; the other fills in a class from
 * scratch around a window procedure given to it. RegisterWindowClasses has to run before a window
 * of these classes is created.
 */
#include "app/WindowClasses_win32.h"

#include <commctrl.h>

#include "app/ZelvoraControls_win32.h"
#include "app/resource.h"

namespace {

// The copied WNDCLASSEXW brings the base's window procedure, style and extra bytes; just the owner
// and the name change. When the base is not registered yet, nothing is registered under the new
// name either.
void RegisterSuperclass(HINSTANCE instance, const wchar_t* base, const wchar_t* name) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(nullptr, base, &wc)) return;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

void RegisterPlainClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, int extraBytes,
                        HBRUSH background, HICON icon, HICON smallIcon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = extraBytes;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

}  // namespace

void RegisterWindowClasses(HINSTANCE instance, const WindowProcedures& procedures) {
    static bool registered = false;
    // Later calls return here, so the procedures of the first call stay in force.
    if (registered) return;
    registered = true;

    RegisterSuperclass(instance, L"BUTTON", kCommandButtonClass);
    RegisterSuperclass(instance, L"BUTTON", kCheckBoxClass);
    RegisterSuperclass(instance, L"COMBOBOX", kComboBoxClass);
    RegisterSuperclass(instance, L"EDIT", kTextBoxClass);
    // This comes before the progress bar's superclass because GetClassInfoExW can copy only a
    // class that is already registered.
    INITCOMMONCONTROLSEX init{sizeof init, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&init);
    RegisterSuperclass(instance, PROGRESS_CLASSW, kProgressBarClass);

    // A class background may be a system colour index plus one instead of a real brush.
    const auto face = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    const HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_ZELVORA));
    const auto smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_ZELVORA),
                                                         IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                         GetSystemMetrics(SM_CYSMICON), 0));
    RegisterPlainClass(instance, kFormClass, procedures.form, 0, face, icon, smallIcon);
    RegisterPlainClass(instance, kFrameClass, FrameProc, kFrameExtraBytes, face, nullptr, nullptr);
    RegisterPlainClass(instance, kProgressWindowClass, procedures.progressWindow, 0,
                       GetSysColorBrush(COLOR_BTNFACE), nullptr, nullptr);
}
