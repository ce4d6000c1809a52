/*
 * Answers 0 for whatever window it is given, attaching none.
 */
#include "skin/mSkinner.h"

namespace mSkinner {

int32_t SkinWindow(HWND) {
    return 0;
}

}  // namespace mSkinner
