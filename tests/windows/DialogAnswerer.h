#pragma once
// Answers the modal boxes a test makes the program open. A thread timer fires
// inside whatever modal loop is running (a message box pumps messages like any
// other loop), finds the dialog this thread has opened, records its title and
// text, and presses one of its buttons. The tests then compare what was seen
// with what the user should have seen.

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

struct SeenBox {
    std::wstring title;
    std::wstring text;
    bool operator==(const SeenBox&) const = default;
};

inline void PrintTo(const SeenBox& box, std::ostream* out) {
    // Shown as UTF-8 so a failing test says which message it saw.
    auto utf8 = [](const std::wstring& text) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(n > 0 ? n - 1 : 0, '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), n, nullptr, nullptr);
        return bytes;
    };
    *out << "{title \"" << utf8(box.title) << "\", text \"" << utf8(box.text) << "\"}";
}

class DialogAnswerer {
public:
    // button: the command id pressed on every box (IDOK, IDYES, IDCANCEL, ...).
    explicit DialogAnswerer(int button = IDOK) : button_(button) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 30, &DialogAnswerer::Tick);
    }
    ~DialogAnswerer() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    const std::vector<SeenBox>& Seen() const { return seen_; }
    // The owner window of each box seen, in the same order.
    const std::vector<HWND>& Owners() const { return owners_; }

private:
    static std::wstring Text(HWND hwnd) {
        wchar_t buffer[2048] = {};
        GetWindowTextW(hwnd, buffer, 2048);
        return buffer;
    }

    static BOOL CALLBACK FindDialog(HWND hwnd, LPARAM found) {
        wchar_t cls[64] = {};
        GetClassNameW(hwnd, cls, 64);
        if (IsWindowVisible(hwnd) && std::wstring(cls) == L"#32770") {
            *reinterpret_cast<HWND*>(found) = hwnd;
            return FALSE;
        }
        return TRUE;
    }

    // The message text is the static control with the longest text; the icon
    // is a static without text.
    static BOOL CALLBACK FindText(HWND child, LPARAM best) {
        wchar_t cls[64] = {};
        GetClassNameW(child, cls, 64);
        if (lstrcmpiW(cls, L"Static") == 0) {
            std::wstring text = Text(child);
            auto* out = reinterpret_cast<std::wstring*>(best);
            if (text.size() > out->size()) *out = text;
        }
        return TRUE;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        DialogAnswerer* self = current_;
        if (!self) return;
        HWND dialog = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
        // A box already answered may still be closing when the timer fires again.
        if (!dialog || dialog == self->answered_) return;
        self->answered_ = dialog;
        SeenBox box{Text(dialog), {}};
        EnumChildWindows(dialog, FindText, reinterpret_cast<LPARAM>(&box.text));
        self->seen_.push_back(box);
        self->owners_.push_back(GetWindow(dialog, GW_OWNER));
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(self->button_, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, self->button_)));
    }

    static inline DialogAnswerer* current_ = nullptr;
    int button_;
    UINT_PTR timer_ = 0;
    HWND answered_ = nullptr;
    std::vector<SeenBox> seen_;
    std::vector<HWND> owners_;
};
