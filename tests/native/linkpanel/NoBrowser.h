#pragma once
// Included by every test file that can reach OpenUrl: from static initialisation on,
// an address that gets past a test's own recorder fails the test instead of reaching
// the shell (which, under Wine, would start a real browser).

#include <gtest/gtest.h>

#include <string>

#include "linkpanel/OpenUrl.h"

namespace nobrowser {
inline const bool kInstalled = [] {
    vbgg::SetUrlOpener([](const std::u16string& url) {
        ADD_FAILURE() << "an address reached the platform opener: " << testing::PrintToString(url);
    });
    return true;
}();
}  // namespace nobrowser
