// Check boxes, option buttons, combo boxes and drive lists.
// Not drawn yet: they keep the look their own procedures give them.

#include "skin/SkinHandlers.h"

namespace mSkinner {

int32_t PaintCheckBox(HWND, int32_t, bool) { return 0; }
int32_t PaintOptionButton(HWND, int32_t, bool) { return 0; }
void PaintComboButton(HWND, HDC, int32_t&, bool) {}

LRESULT OnPaintToggle(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}

}  // namespace mSkinner
