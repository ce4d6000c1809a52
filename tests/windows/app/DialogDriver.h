#pragma once
// Plays the user at the real file dialogs and message boxes the code under test
// opens on this thread. A CBT hook notes each dialog ("#32770") as it is first
// activated; a thread timer then gives it time to settle (and to stay open
// longer than the 20 ms after which FileDialog asks again), records what it
// shows, and answers it with the next scripted step. Whatever appears beyond the
// script is recorded and cancelled, and a dialog that stays open after its
// answer is cancelled by a watchdog, so a wrong program fails the test rather
// than hang it.

#include <windows.h>
// The control ids of the common dialogs.
#include <dlgs.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dialog_driver {

enum class Act {
    Accept,      // file dialog: OK with the name it shows
    TypeAccept,  // file dialog: type a name into the name field, then OK
    Cancel,      // IDCANCEL
    Ok,          // message box: IDOK
    Yes,         // message box: IDYES
    No,          // message box: IDNO
    PressEnter,  // message box: the Enter key, sent with SendInput as a user presses it
    Refuse,      // let the window not be created at all (the dialog call fails at once)
    Watch,       // record it and leave the answer to the keys the test sends
};

struct Step {
    Act act;
    std::wstring typed = {};  // TypeAccept only
};

// What one dialog or box showed when the driver came to it.
struct Seen {
    std::wstring title;
    std::wstring shown;    // file dialog: its name field; message box: its text
    std::wstring types;    // file dialog: the file-type list, the selected entry in brackets
    bool owned = false;    // has an owner window
    HICON icon = nullptr;  // message box: the icon it shows, if any
    std::wstring buttons;  // message box: its buttons' captions, joined by "|"
    // Message box: the caption of the button with the keyboard focus. A box gives
    // the focus to its default button, the one Enter presses. (Not DM_GETDEFID:
    // a skinned box's buttons are owner-drawn and no longer say which is default.)
    std::wstring focusedButton;
};

inline std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    os << "\"" << Utf8(s.title) << "\" showing \"" << Utf8(s.shown) << "\"";
    if (!s.types.empty()) os << " types " << Utf8(s.types);
    if (s.owned) os << " [owned]";
    if (s.icon) os << " [icon " << s.icon << "]";
    return os;
}

// What a test expects of one window. Texts the system writes itself (its own
// questions) are left open with nullopt.
struct Expect {
    std::wstring title;
    std::optional<std::wstring> shown;
    std::wstring types;
    bool owned = false;
    std::optional<HICON> icon = nullptr;

    bool Matches(const Seen& seen) const {
        return seen.title == title && (!shown || seen.shown == *shown) && seen.types == types &&
               seen.owned == owned && (!icon || seen.icon == *icon);
    }
};

inline std::ostream& operator<<(std::ostream& os, const Expect& e) {
    os << "\"" << Utf8(e.title) << "\" showing ";
    if (e.shown) {
        os << "\"" << Utf8(*e.shown) << "\"";
    } else {
        os << "anything";
    }
    if (!e.types.empty()) os << " types " << Utf8(e.types);
    if (e.owned) os << " [owned]";
    if (!e.icon) {
        os << " [any icon]";
    } else if (*e.icon) {
        os << " [icon " << *e.icon << "]";
    }
    return os;
}

// One of our file dialogs: no owner; its name field, and its file-type list
// written "[selected]|other".
inline Expect DialogShows(std::wstring title, std::wstring name, std::wstring types) {
    return {std::move(title), std::move(name), std::move(types), false, nullptr};
}
// One of our message boxes: no owner, the icon given or none.
inline Expect BoxShows(std::wstring title, std::wstring text, HICON icon = nullptr) {
    return {std::move(title), std::move(text), L"", false, icon};
}
// A question a file dialog asks itself (replace a file? create it?): a box of
// the system's own wording, owned by the dialog and titled like it.
inline Expect SystemQuestion(std::wstring dialogTitle) {
    return {std::move(dialogTitle), std::nullopt, L"", true, std::nullopt};
}
// A dialog whose window was refused: it never showed anything.
inline Expect Refused() { return {L"", L"", L"", false, nullptr}; }

inline bool AllMatch(const std::vector<Seen>& seen, const std::vector<Expect>& expected) {
    if (seen.size() != expected.size()) return false;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (!expected[i].Matches(seen[i])) return false;
    }
    return true;
}

class Driver {
public:
    // Milliseconds between a dialog's activation and its answer: well past the
    // 20 ms within which FileDialog would show it again.
    static constexpr UINT kSettleMs = 60;
    // How many more settling times a message box may take to get the keyboard.
    static constexpr int kSettleTries = 50;

    explicit Driver(std::vector<Step> steps) : steps_(std::move(steps)) {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CBT, &Driver::CbtProc, nullptr, GetCurrentThreadId());
        watchdog_ = SetTimer(nullptr, 0, 1000, &Driver::WatchdogProc);
    }
    ~Driver() {
        KillTimer(nullptr, watchdog_);
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    // Every dialog and box in the order they appeared (refused ones included,
    // with an empty title: they never existed).
    const std::vector<Seen>& SeenWindows() const { return seen_; }
    // Steps the program never gave a window for.
    size_t UnusedSteps() const { return steps_.size() - next_; }
    // Windows beyond the script, and windows still open long after their answer.
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    static std::wstring ClassOf(HWND hwnd) {
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        return name;
    }
    static std::wstring TextOf(HWND hwnd) {
        const int length = GetWindowTextLengthW(hwnd);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
        return text;
    }
    // Explorer-style dialogs have the combo cmb13, old-style ones the edit edt1.
    static HWND NameField(HWND dialog) {
        if (HWND combo = GetDlgItem(dialog, cmb13)) return combo;
        return GetDlgItem(dialog, edt1);
    }

    struct BoxParts {
        std::wstring text;
        HICON icon = nullptr;
        std::wstring buttons;
    };
    static BOOL CALLBACK CollectStatic(HWND child, LPARAM parts) {
        auto* found = reinterpret_cast<BoxParts*>(parts);
        if (ClassOf(child) == L"Button" && IsWindowVisible(child)) {
            if (!found->buttons.empty()) found->buttons += L"|";
            found->buttons += TextOf(child);
            return TRUE;
        }
        if (ClassOf(child) != L"Static" || !IsWindowVisible(child)) return TRUE;
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            found->icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        } else if (found->text.empty()) {
            found->text = TextOf(child);
        }
        return TRUE;
    }

    // The file-type list (cmb1), entries joined by "|", the selected one in brackets.
    static std::wstring TypesOf(HWND dialog) {
        HWND list = GetDlgItem(dialog, cmb1);
        if (!list) return L"?";
        std::wstring types;
        const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
        const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, i, 0);
            std::wstring entry(static_cast<size_t>(length) + 1, L'\0');
            SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
            entry.resize(static_cast<size_t>(length));
            if (i != 0) types += L"|";
            types += i == selected ? L"[" + entry + L"]" : entry;
        }
        return types;
    }

    static Seen Look(HWND dialog) {
        Seen seen;
        seen.title = TextOf(dialog);
        seen.owned = GetWindow(dialog, GW_OWNER) != nullptr;
        if (HWND field = NameField(dialog)) {
            seen.shown = TextOf(field);
            seen.types = TypesOf(dialog);
        } else {
            BoxParts parts;
            EnumChildWindows(dialog, &Driver::CollectStatic, reinterpret_cast<LPARAM>(&parts));
            seen.shown = parts.text;
            seen.icon = parts.icon;
            seen.buttons = parts.buttons;
            HWND focus = GetFocus();
            if (focus && GetParent(focus) == dialog) seen.focusedButton = TextOf(focus);
        }
        return seen;
    }

    static void Press(HWND dialog, int id) {
        // Posted, not sent: the dialog may open a box of its own in answer (the
        // replace question), and that must run in the dialog's loop, not in ours.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }

    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
        Driver* self = current_;
        if (self && code == HCBT_CREATEWND) {
            // A refused step stops the dialog's own window from being created.
            auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
            const bool dialogClass = create->lpcs->lpszClass == MAKEINTATOM(32770) ||
                                     (!IS_INTRESOURCE(create->lpcs->lpszClass) &&
                                      std::wstring(create->lpcs->lpszClass) == L"#32770");
            if (dialogClass && !(create->lpcs->style & WS_CHILD) &&
                self->next_ < self->steps_.size() && self->steps_[self->next_].act == Act::Refuse) {
                ++self->next_;
                self->seen_.push_back(Seen{});
                return 1;
            }
        }
        if (self && code == HCBT_ACTIVATE) {
            HWND hwnd = reinterpret_cast<HWND>(wParam);
            if (ClassOf(hwnd) == L"#32770" && self->known_.insert(hwnd).second) {
                const UINT_PTR timer = SetTimer(nullptr, 0, kSettleMs, &Driver::AnswerProc);
                self->waiting_.push_back({timer, hwnd});
            }
        }
        if (self && code == HCBT_DESTROYWND) {
            // Window handles are reused: a later dialog may get this one's.
            HWND hwnd = reinterpret_cast<HWND>(wParam);
            self->known_.erase(hwnd);
            std::erase_if(self->waiting_, [hwnd](const auto& w) {
                if (w.second != hwnd) return false;
                KillTimer(nullptr, w.first);
                return true;
            });
            if (hwnd == self->answered_) self->answered_ = nullptr;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static void CALLBACK AnswerProc(HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        Driver* self = current_;
        if (!self) return;
        HWND dialog = nullptr;
        for (auto it = self->waiting_.begin(); it != self->waiting_.end(); ++it) {
            if (it->first == timer) {
                dialog = it->second;
                self->waiting_.erase(it);
                break;
            }
        }
        if (!dialog || !IsWindow(dialog)) return;

        // A message box is looked at, and answered by keys, once it has the
        // keyboard: the first box of a fresh Wine prefix can be shown well before
        // its activation lands, and Enter pressed before then goes nowhere.
        const HWND focus = GetFocus();
        const bool focused = focus && (focus == dialog || IsChild(dialog, focus));
        if (!NameField(dialog) && !focused && self->settleTries_++ < kSettleTries) {
            const UINT_PTR again = SetTimer(nullptr, 0, kSettleMs, &Driver::AnswerProc);
            self->waiting_.push_back({again, dialog});
            return;
        }
        self->settleTries_ = 0;

        self->seen_.push_back(Look(dialog));
        if (self->next_ >= self->steps_.size()) {
            self->problems_.push_back("unexpected window: " + Utf8(self->seen_.back().title) +
                                      " / " + Utf8(self->seen_.back().shown));
            Press(dialog, IDCANCEL);
            Press(dialog, IDOK);  // a box with an OK button only ignores IDCANCEL on some systems
            return;
        }
        const Step& step = self->steps_[self->next_++];
        switch (step.act) {
        case Act::TypeAccept:
            SetWindowTextW(NameField(dialog), step.typed.c_str());
            Press(dialog, IDOK);
            break;
        case Act::Accept:
        case Act::Ok:
            Press(dialog, IDOK);
            break;
        case Act::Cancel:
            Press(dialog, IDCANCEL);
            break;
        case Act::Yes:
            Press(dialog, IDYES);
            break;
        case Act::No:
            Press(dialog, IDNO);
            break;
        case Act::PressEnter: {
            INPUT keys[2] = {};
            keys[0].type = INPUT_KEYBOARD;
            keys[0].ki.wVk = VK_RETURN;
            keys[1] = keys[0];
            keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(2, keys, sizeof(INPUT));
            break;
        }
        case Act::Refuse:
        case Act::Watch:
            break;
        }
        self->answered_ = dialog;
        self->answeredAt_ = GetTickCount();
    }

    static void CALLBACK WatchdogProc(HWND, UINT, UINT_PTR, DWORD) {
        Driver* self = current_;
        if (!self || !self->answered_ || !IsWindow(self->answered_)) return;
        // A dialog hidden behind a box of its own is still waiting for that box.
        if (!IsWindowEnabled(self->answered_)) return;
        if (GetTickCount() - self->answeredAt_ < 3000) return;
        self->problems_.push_back("still open 3 s after its answer: " +
                                  Utf8(TextOf(self->answered_)));
        Press(self->answered_, IDCANCEL);
        self->answeredAt_ = GetTickCount();
    }

    static inline Driver* current_ = nullptr;

    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<Seen> seen_;
    std::vector<std::string> problems_;
    std::set<HWND> known_;
    std::vector<std::pair<UINT_PTR, HWND>> waiting_;
    int settleTries_ = 0;
    HWND answered_ = nullptr;
    DWORD answeredAt_ = 0;
    HHOOK hook_ = nullptr;
    UINT_PTR watchdog_ = 0;
};

}  // namespace dialog_driver
