#pragma once
// A MainWindowPort that records what a command does to the window as one ordered
// list of events (caption changes, message boxes, questions, data-box writes, file
// dialogs), so that a test
// states the whole expected sequence as a table and compares it at once, the way
// Wine's user32 tests check message sequences. Order matters: a status must show
// before the step it announces, and a message before the status is cleared.

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindowPort.h"
#include "app/WindowTexts.h"

enum class EventKind { Caption, Message, Question, DataText, Dialog, FocusKeyBox, FocusDataBox };

struct WindowEvent {
    EventKind kind;
    std::u16string text;                   // for a dialog, its title
    MessageIcon icon = MessageIcon::None;  // messages and questions
    Answer defaultAnswer = Answer::No;     // questions only: the button Enter presses
    // Dialogs only.
    bool save = false;
    std::u16string filter = {};
    std::u16string initialName = {};

    bool operator==(const WindowEvent&) const = default;
};

inline WindowEvent CaptionEvent(std::u16string text) {
    return {.kind = EventKind::Caption, .text = std::move(text)};
}
// The caption while a command works: "Zelvora - " and the status.
inline WindowEvent StatusEvent(const std::u16string& status) {
    return CaptionEvent(std::u16string(kAppTitle) + u" - " + status);
}
inline WindowEvent MessageEvent(std::u16string text, MessageIcon icon = MessageIcon::None) {
    return {.kind = EventKind::Message, .text = std::move(text), .icon = icon};
}
// A question with the buttons 是 and 否.
inline WindowEvent QuestionEvent(std::u16string text, MessageIcon icon, Answer defaultAnswer) {
    return {.kind = EventKind::Question,
            .text = std::move(text),
            .icon = icon,
            .defaultAnswer = defaultAnswer};
}
inline WindowEvent DataTextEvent(std::u16string text) {
    return {.kind = EventKind::DataText, .text = std::move(text)};
}
inline WindowEvent FocusKeyBoxEvent() { return {.kind = EventKind::FocusKeyBox, .text = u""}; }
inline WindowEvent FocusDataBoxEvent() { return {.kind = EventKind::FocusDataBox, .text = u""}; }
inline WindowEvent OpenDialogEvent(std::u16string title, std::u16string filter,
                                   std::u16string initialName = u"") {
    return {.kind = EventKind::Dialog,
            .text = std::move(title),
            .save = false,
            .filter = std::move(filter),
            .initialName = std::move(initialName)};
}
inline WindowEvent SaveDialogEvent(std::u16string title, std::u16string filter,
                                   std::u16string initialName) {
    return {.kind = EventKind::Dialog,
            .text = std::move(title),
            .save = true,
            .filter = std::move(filter),
            .initialName = std::move(initialName)};
}

// Failure output in readable UTF-8, long texts shortened, NULs made visible.
inline std::string ToDisplay(const std::u16string& text) {
    std::string out;
    const size_t shown = text.size() > 120 ? 100 : text.size();
    for (size_t i = 0; i < shown; ++i) {
        const char32_t c = text[i];
        if (c == 0) {
            out += "\\0";
        } else if (c == u'\r') {
            out += "\\r";
        } else if (c == u'\n') {
            out += "\\n";
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += '?';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " characters)";
    return out;
}

inline std::ostream& operator<<(std::ostream& os, MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Information:
        os << " [information]";
        break;
    case MessageIcon::Exclamation:
        os << " [exclamation]";
        break;
    case MessageIcon::Critical:
        os << " [critical]";
        break;
    }
    return os;
}

inline std::ostream& operator<<(std::ostream& os, const WindowEvent& e) {
    switch (e.kind) {
    case EventKind::Caption:
        return os << "caption \"" << ToDisplay(e.text) << "\"";
    case EventKind::FocusKeyBox:
        return os << "focus to the key box";
    case EventKind::FocusDataBox:
        return os << "focus to the data box";
    case EventKind::Message:
        return os << "message \"" << ToDisplay(e.text) << "\"" << e.icon;
    case EventKind::Question:
        return os << "question \"" << ToDisplay(e.text) << "\"" << e.icon << " 是/否, default "
                  << (e.defaultAnswer == Answer::Yes ? "是" : "否");
    case EventKind::DataText:
        return os << "data text \"" << ToDisplay(e.text) << "\"";
    case EventKind::Dialog:
        return os << (e.save ? "save" : "open") << " dialog \"" << ToDisplay(e.text)
                  << "\" filter \"" << ToDisplay(e.filter) << "\" name \""
                  << ToDisplay(e.initialName) << "\"";
    }
    return os;
}

// The data box's refusal of a text of 64k characters or more, word for word.
inline const std::u16string kSizeMessage =
    u"Can not assign a String larger than 64k \r\n"
    u"to the Text property of a TextBox control.\r\n"
    u"If you need to support Strings longer than 64k,\r\n"
    u"you can use a RichTextBox control instead.";

class RecordingWindow : public MainWindowPort {
public:
    // Inputs, as the controls would hold them: 128-bit keys and blocks, hex mode off.
    std::u16string dataText;
    std::u16string keyText;
    bool hexMode = false;
    int32_t keyBits = 128;
    int32_t blockBits = 128;
    bool format2 = false;

    // What the user picks in each file dialog, in turn; an empty answer, or none
    // left, is a cancelled dialog.
    std::deque<std::u16string> dialogAnswers;
    // What the user answers to each question, in turn; with none left, the
    // default button (as if Enter was pressed).
    std::deque<Answer> questionAnswers;

    std::vector<WindowEvent> events;

    // File work runs at once, here on the caller's thread. Each run's file name,
    // and the progress it reached, in turn.
    struct WorkRun {
        std::u16string fileName;
        uint64_t done = 0;
        uint64_t total = 0;
        bool failed = false;  // what the work said of itself (FileWorkLink::failed)
        bool begun = false;   // FileWorkLink::begun: whether a progress window could show
    };
    std::vector<WorkRun> workRuns;
    // Called once the work has returned, before the window's loop would end:
    // a cancel pressed while the result was taking its place.
    std::function<void(FileWorkLink&)> afterWork;
    // Called before the work with its link, e.g. to cancel it (raise stop).
    std::function<void(FileWorkLink&)> beforeWork;
    // Closing() answers this.
    bool closing = false;
    // How often the window was shown something while work ran: the work runs on
    // a worker in the program, where it must never touch the window.
    int touchedDuringWork = 0;
    bool working = false;

    std::u16string DataText() const override { return dataText; }
    std::u16string KeyText() const override { return keyText; }
    bool HexMode() const override { return hexMode; }
    int32_t KeyBits() const override { return keyBits; }
    int32_t BlockBits() const override { return blockBits; }
    bool WritesFormat2() const override { return format2; }

    // Stored as handed over, not cut at a NUL: keeping text up to the first NUL is
    // SetTextBoxText's job, and the tests must see whether it did it.
    void SetDataText(const std::u16string& text) override {
        touchedDuringWork += working;
        events.push_back(DataTextEvent(text));
        dataText = text;
    }
    void SetCaption(const std::u16string& caption) override {
        touchedDuringWork += working;
        events.push_back(CaptionEvent(caption));
    }
    void ShowMessage(const std::u16string& text, MessageIcon icon) override {
        touchedDuringWork += working;
        events.push_back(MessageEvent(text, icon));
    }
    Answer AskYesNo(const std::u16string& text, MessageIcon icon, Answer defaultAnswer) override {
        touchedDuringWork += working;
        events.push_back(QuestionEvent(text, icon, defaultAnswer));
        if (questionAnswers.empty()) return defaultAnswer;
        const Answer answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    void FocusKeyBox() override { events.push_back(FocusKeyBoxEvent()); }
    void FocusDataBox() override { events.push_back(FocusDataBoxEvent()); }
    void RunFileWork(const std::u16string& fileName, const std::function<void()>& work,
                     FileWorkLink& link) override {
        if (beforeWork) beforeWork(link);
        working = true;
        work();
        if (afterWork) afterWork(link);
        working = false;
        workRuns.push_back(
            {fileName, link.done.load(), link.total.load(), link.failed.load(), link.begun.load()});
    }
    bool Closing() const override { return closing; }
    std::u16string FileDialog(bool save, const std::u16string& title, const std::u16string& filter,
                              const std::u16string& initialName) override {
        events.push_back(save ? SaveDialogEvent(title, filter, initialName)
                              : OpenDialogEvent(title, filter, initialName));
        if (dialogAnswers.empty()) return {};
        std::u16string answer = std::move(dialogAnswers.front());
        dialogAnswers.pop_front();
        return answer;
    }
};
