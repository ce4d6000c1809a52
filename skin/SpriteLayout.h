#pragma once
// Where everything sits on the five sprite sheets. The painters cut their pieces
// out by these rectangles, so the sheets' sizes and regions are fixed; only the
// colours inside them are design.

#include <cstdint>

namespace mSkinner {

enum class SpriteSheetId : int32_t { Button = 0, Combo = 1, Glyph = 2, Option = 3, Header = 4 };
constexpr int32_t kSpriteSheetCount = 5;

struct SpriteRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct SpriteSheetSize {
    int32_t width = 0;
    int32_t height = 0;
};

// In the order the sheets are built.
constexpr SpriteSheetSize kSpriteSheetSizes[kSpriteSheetCount] = {
    {7, 84}, {15, 18}, {18, 24}, {13, 52}, {9, 20}};

// State codes shared by the push-button faces and the option circles.
constexpr int32_t kStateNormal = 0;
constexpr int32_t kStateHover = 1;
constexpr int32_t kStatePressed = 2;
constexpr int32_t kStateDisabled = 3;

// ButtonSheet: four 7 x 21 faces stacked, by state; nine-slice margins 3 all round.
constexpr SpriteRect ButtonFace(int32_t state) { return {0, 21 * state, 7, 21}; }
constexpr int32_t kButtonFaceMargin = 3;

// ComboSheet: the drop-down button's hover and pressed faces and its arrow;
// everything else on the sheet is key colour. The faces' nine-slice margins keep
// their border column and their top and bottom rows.
constexpr SpriteRect kComboHoverFace{0, 0, 4, 18};
constexpr SpriteRect kComboPressedFace{4, 0, 4, 18};
struct SpriteMargins {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
constexpr SpriteMargins kComboFaceMargin{2, 1, 1, 1};
constexpr SpriteRect kComboArrow{8, 0, 7, 4};
constexpr SpriteRect kComboArrowDisabled{8, 4, 7, 4};

// GlyphSheet: check mark, indeterminate square and option dot, enabled on the left,
// disabled nine pixels to the right; key colour around them.
constexpr SpriteRect kCheckMark{0, 0, 9, 8};
constexpr SpriteRect kCheckMarkDisabled{9, 0, 9, 8};
constexpr SpriteRect kIndeterminateSquare{1, 9, 7, 7};
constexpr SpriteRect kIndeterminateSquareDisabled{10, 9, 7, 7};
constexpr SpriteRect kOptionDot{2, 18, 5, 5};
constexpr SpriteRect kOptionDotDisabled{11, 18, 5, 5};

// OptionSheet: four 13 x 13 circles stacked, by state; nine-slice margins 5, keyed.
// The middle strips of the hover and pressed circles double as check-box interiors.
constexpr SpriteRect OptionCircle(int32_t state) { return {0, 13 * state, 13, 13}; }
constexpr int32_t kOptionCircleMargin = 5;
constexpr SpriteRect kCheckHoverStrip{1, 17, 11, 5};
constexpr SpriteRect kCheckPressedStrip{1, 30, 11, 5};

// HeaderSheet: normal, hot and pressed item faces side by side (margins 1), and the
// header's background, the normal face's middle column.
constexpr SpriteRect kHeaderNormalFace{0, 0, 3, 20};
constexpr SpriteRect kHeaderHotFace{3, 0, 3, 20};
constexpr SpriteRect kHeaderPressedFace{6, 0, 3, 20};
constexpr SpriteRect kHeaderBackground{1, 0, 1, 20};
constexpr int32_t kHeaderFaceMargin = 1;

}  // namespace mSkinner
