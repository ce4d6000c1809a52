#include "linkpanel/OpenUrl.h"

namespace vbgg {

// Natively only the tests use the panel's code, and they must never start a
// browser: the platform opener does nothing here.
void PlatformOpenUrl(const std::u16string&) {}

}  // namespace vbgg
