/*
 * Maps a window class name to its kind: a lower-cased copy is looked up in a fixed table by exact
 * match, then tried against one prefix, and failing both gives Other.
 */
#include "skin/SkinKind.h"

#include <string>

namespace mSkinner {

namespace {

// The name must be written in lower case, since it is compared with lower-cased input; a capital
// here would never match.
struct ClassRow {
    std::string_view name;
    SkinKind kind;
};

// Names as the system and the forms runtime register them, lower-cased.
constexpr ClassRow kClassTable[] = {
    {"#32770", SkinKind::Form},
    {"thunderformdc", SkinKind::Form},
    {"thunderrt6formdc", SkinKind::Form},
    {"form", SkinKind::Form},
    {"thundercommandbutton", SkinKind::PushButton},
    {"thunderrt6commandbutton", SkinKind::PushButton},
    {"button", SkinKind::PushButton},
    {"thundercombobox", SkinKind::ComboBox},
    {"thunderrt6combobox", SkinKind::ComboBox},
    {"combo", SkinKind::ComboBox},
    {"combobox", SkinKind::ComboBox},
    {"thunderdrivelistbox", SkinKind::DriveList},
    {"thunderrt6drivelistbox", SkinKind::DriveList},
    {"thundercheckbox", SkinKind::CheckBox},
    {"thunderrt6checkbox", SkinKind::CheckBox},
    {"thunderoptionbutton", SkinKind::OptionButton},
    {"thunderrt6optionbutton", SkinKind::OptionButton},
    {"progressbar20wndclass", SkinKind::ProgressBar},
    {"progressbarwndclass", SkinKind::ProgressBar},
    {"msvb_lib_header", SkinKind::Header},
    {"sysheader32", SkinKind::Header},
    {"datalistwndclass", SkinKind::DataList},
    {"dblistwndclass", SkinKind::DataList},
    {"combolbox", SkinKind::DropList},
};

constexpr std::string_view kGridPrefix = "apexgrid";

}  // namespace

SkinKind ClassifyClassName(std::string_view className) {
    std::string lower(className);
    // Only A to Z change, whatever the locale: "ThunderRT6ComboBox" becomes "thunderrt6combobox"
    // and finds its ComboBox row.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const ClassRow& row : kClassTable)
        if (lower == row.name) return row.kind;
    // Reached only when no row matched, so an exact row wins over the prefix; "ApexGrid32" becomes
    // Grid here.
    if (lower.starts_with(kGridPrefix)) return SkinKind::Grid;
    return SkinKind::Other;
}

}  // namespace mSkinner
