#include "linkpanel/OpenUrl.h"

#include <utility>

namespace vbgg {

namespace {
// A function-local static, so that a test binary may install its opener from a
// static initializer without racing this one.
UrlOpener& CurrentOpener() {
    static UrlOpener opener = PlatformOpenUrl;
    return opener;
}
}  // namespace

void OpenUrl(const std::u16string& url) noexcept {
    try {
        // A copy, so an opener that replaces itself while running stays alive.
        const UrlOpener opener = CurrentOpener();
        opener(url);
    } catch (...) {
        // Deliberately silent: see the header.
    }
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    if (!opener) opener = PlatformOpenUrl;
    return std::exchange(CurrentOpener(), std::move(opener));
}

}  // namespace vbgg
