/*
 * Holds the window's control table and answers questions about it without calling Win32. Window
 * code fetches a row by id through FindControl, both when it creates the controls and when it
 * places them again after a DPI change, so an edited row takes effect in both. TakesFocus decides
 * which kinds get the tab-stop style there, and TabOrder applies the same test here, which keeps
 * the computed order in step with the real window. SaveFont stands apart from the table and serves
 * the font toggle.
 */
#include "app/ZelvoraLayout.h"

#include <stdexcept>

#include "common/Rounding.h"

namespace {
// Zero matches no enumerator, as those start at 1001, so it can mean "directly on the window" but
// has no row to look up.
constexpr ControlId kForm{0};
}

// clang-format off
const std::array<ControlSpec, 19> kZelvoraControls = {{
    {ControlId::vbgg1,          "vbgg1",          ControlKind::LinkPanel,        u"",              1920, 4800, 4335, 855,  false, kForm},
    {ControlId::cmdSizeTest,    "cmdSizeTest",    ControlKind::PushButton,       u"Size Test",     7080, 6900, 1215, 375,  false, kForm},
    {ControlId::chkTerminal,    "chkTerminal",    ControlKind::CheckBox,         u"终端字体",       -120, 6960, 1815, 255,  false, kForm},
    {ControlId::cmdFileDecrypt, "cmdFileDecrypt", ControlKind::PushButton,       u"解密文件",       6240, 4080, 1095, 345,  true,  kForm},
    {ControlId::cmdFileEncrypt, "cmdFileEncrypt", ControlKind::PushButton,       u"加密文件",       4920, 4080, 1095, 345,  true,  kForm},
    {ControlId::Check1,         "Check1",         ControlKind::CheckBox,         u"十六进制",       2160, 6960, 1815, 255,  false, kForm},
    {ControlId::cboKeySize,     "cboKeySize",     ControlKind::DropDownList,     u"",              5220, 7110, 1695, 300,  false, kForm},
    {ControlId::cboBlockSize,   "cboBlockSize",   ControlKind::DropDownList,     u"",              5220, 6750, 1695, 300,  false, kForm},
    {ControlId::txtPassword,    "txtPassword",    ControlKind::PasswordBox,      u"",              2520, 3240, 3495, 285,  true,  kForm},
    {ControlId::cmdDecrypt,     "cmdDecrypt",     ControlKind::PushButton,       u"解密",           2160, 4080, 1095, 345,  true,  kForm},
    {ControlId::cmdEncrypt,     "cmdEncrypt",     ControlKind::PushButton,       u"加密",           840,  4080, 1095, 345,  true,  kForm},
    {ControlId::Frame1,         "Frame1",         ControlKind::Frame,            u"数据区",         120,  120,  7695, 2985, true,  kForm},
    {ControlId::Text1,          "Text1",          ControlKind::MultiLineTextBox, u"",              240,  240,  7215, 2535, true,  ControlId::Frame1},
    {ControlId::Frame2,         "Frame2",         ControlKind::Frame,            u"Zelvora数据区",  600,  3720, 2895, 975,  true,  kForm},
    {ControlId::Frame3,         "Frame3",         ControlKind::Frame,            u"Zelvora文件",    4560, 3720, 3015, 975,  true,  kForm},
    {ControlId::Label3,         "Label3",         ControlKind::Label,            u"密钥长度:",      3780, 7110, 1455, 255,  false, kForm},
    {ControlId::Label2,         "Label2",         ControlKind::Label,            u"字区大小:",      3780, 6750, 1455, 255,  false, kForm},
    {ControlId::Label1,         "Label1",         ControlKind::Label,            u"密钥:",          1920, 3290, 615,  225,  true,  kForm},
    {ControlId::chkFormat2,     "chkFormat2",     ControlKind::CheckBox,         u"加强保护",       6135, 3255, 1740, 255,  true,  kForm},
}};
// clang-format on

const ControlSpec& FindControl(ControlId id) {
    // The reference points into the constant table, so callers may keep it; a linear scan is
    // enough for 19 rows.
    for (const ControlSpec& entry : kZelvoraControls)
        if (entry.id == id) return entry;
    // Throwing lets callers use the result unchecked; ControlId{0} ends up here, for example.
    throw std::out_of_range("no such control");
}

bool TakesFocus(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::DropDownList:
    case ControlKind::PasswordBox:
    case ControlKind::MultiLineTextBox:
        return true;
    case ControlKind::LinkPanel:  // its search box has its own place, after the rest
    case ControlKind::Frame:
    case ControlKind::Label:
        return false;
    }
    // Reached only by a value outside the enumerators; a new kind needs a case above, or it lands
    // here and can't be tabbed to.
    return false;
}

// Walks the creation order, not the table's. With the present rows this gives Text1, cmdEncrypt,
// cmdDecrypt, txtPassword, chkFormat2, cmdFileEncrypt, cmdFileDecrypt.
std::vector<ControlId> TabOrder() {
    std::vector<ControlId> order;
    for (ControlId id : kCreationOrder) {
        const ControlSpec& control = FindControl(id);
        // Both tests matter: cboKeySize is of a focusable kind but hidden, while Label1 is shown
        // but takes no focus.
        if (control.shown && TakesFocus(control.kind)) order.push_back(id);
    }
    return order;
}

// A size of 10.5 points is kept as 10 and 11.5 as 12; chkTerminal_Click builds the restored font
// from this whole number.
SavedFontRecord SaveFont(const std::u16string& name, bool bold, double sizePoints) {
    return SavedFontRecord{name, bold, RoundHalfEven(sizePoints)};
}
