#pragma once
// The main window's controls as data: every control with its kind, caption,
// place and size in twips (1/1440 inch, 15 to a pixel at 96 dpi), in the order of
// the window's own list. The Win32 window is built from this table, and the
// native tests check it, so a control cannot move without a test noticing.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Twips.h"

enum class ControlId : int32_t {
    vbgg1 = 1001,
    // A hidden button with no command behind it. It keeps its place in the
    // window's list so that the controls after it keep their ids and the skin
    // walks the window's children in the same order. Nothing shows or clicks it.
    cmdSizeTest,
    chkTerminal,
    cmdFileDecrypt,
    cmdFileEncrypt,
    Check1,
    cboKeySize,
    cboBlockSize,
    txtPassword,
    cmdDecrypt,
    cmdEncrypt,
    Frame1,
    Text1,
    Frame2,
    Frame3,
    Label3,
    Label2,
    Label1,
    // Added after the rest so that every older control keeps its id.
    chkFormat2,
};

enum class ControlKind {
    LinkPanel,
    PushButton,
    CheckBox,
    DropDownList,
    PasswordBox,       // one line, characters masked
    MultiLineTextBox,  // with a vertical scroll bar
    Frame,
    Label,
};

struct ControlSpec {
    ControlId id;
    const char* name;
    ControlKind kind;
    const char16_t* caption;
    int32_t left, top, width, height;  // twips, within the container
    bool shown;
    ControlId container;  // Frame1 for Text1; otherwise the form itself (ControlId{0})
};

inline constexpr int32_t kClientWidthTwips = 7995;
inline constexpr int32_t kClientHeightTwips = 5760;

extern const std::array<ControlSpec, 19> kZelvoraControls;

const ControlSpec& FindControl(ControlId id);

// The order the controls are created in: it is the tab order of the focusable
// ones, and puts the two button frames at the bottom, under their buttons. The
// format check box follows the key box: it is about how the key is used.
inline constexpr std::array<ControlId, 19> kCreationOrder = {
    ControlId::Frame1,         ControlId::Text1,          ControlId::cmdEncrypt,
    ControlId::cmdDecrypt,     ControlId::txtPassword,    ControlId::chkFormat2,
    ControlId::cmdFileEncrypt, ControlId::cmdFileDecrypt, ControlId::vbgg1,
    ControlId::Label1,         ControlId::cmdSizeTest,    ControlId::chkTerminal,
    ControlId::Check1,         ControlId::cboKeySize,     ControlId::cboBlockSize,
    ControlId::Label3,         ControlId::Label2,         ControlId::Frame2,
    ControlId::Frame3,
};

// The kinds a user can tab to.
bool TakesFocus(ControlKind kind);

// The focus order that follows from the creation order: the shown controls that
// take the focus. The link panel's search box follows when the panel is shown.
std::vector<ControlId> TabOrder();

// What the font toggle keeps of the data box's font while "Terminal" is shown.
struct SavedFontRecord {
    std::u16string Name;
    bool Bold = false;
    int32_t Size = 0;  // whole points, halves rounded to the even neighbour
};

SavedFontRecord SaveFont(const std::u16string& name, bool bold, double sizePoints);
