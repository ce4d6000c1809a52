// List-view column headers.
// Not drawn yet: headers keep the look their own procedure gives them.

#include "skin/SkinHandlers.h"

namespace mSkinner {

int32_t PaintHeaderItem(HWND, HDC, int32_t, int32_t) { return 0; }

LRESULT OnPaintHeader(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Forward(previous, window, message, wParam, lParam);
}

}  // namespace mSkinner
