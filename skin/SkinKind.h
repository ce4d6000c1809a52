#pragma once
// What the skin does with a window is decided by its class name alone, so the
// table lives here, apart from any window. The name is read once, when the window
// is attached; the kind is kept with the window (SkinProps.h) and picks its row
// of handlers (SkinInternal.h).

#include <cstdint>
#include <string_view>

namespace mSkinner {

enum class SkinKind : int32_t {
    Form,          // top-level forms and dialogs: attaching one attaches its descendants
    PushButton,    // four pre-rendered state images, a rounded region, fades
    ComboBox,      // drop-down button with hover and pressed looks
    DriveList,     // like ComboBox, the whole face being the button
    CheckBox,      // box from a sprite
    OptionButton,  // circle from a sprite
    ProgressBar,   // painted wholly by the skin
    Header,        // list-view column header, items from a sprite
    DataList,      // flat frame after its own painting
    DropList,      // the list that drops down from a combo box
    Grid,          // flat frame when it has a border
    Other,         // flat border in place of a sunken client edge
};
// Other stays last: the kinds are numbered 0 to kSkinKindCount - 1.
constexpr int32_t kSkinKindCount = static_cast<int32_t>(SkinKind::Other) + 1;

// Check boxes and option buttons, the toggles: one sprite drawn over the
// control's own face, repainted after any click in their group. Their rows of
// handlers, and the combos', share the most (SkinDispatch_win32.cpp).
constexpr bool IsToggleKind(SkinKind kind) {
    return kind == SkinKind::CheckBox || kind == SkinKind::OptionButton;
}

// The kind of a window class. The comparison ignores ASCII case and is exact,
// except that every name beginning with "apexgrid" is a Grid.
SkinKind ClassifyClassName(std::string_view className);

}  // namespace mSkinner
