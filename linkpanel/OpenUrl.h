#pragma once
// Opening a web page in the system's default browser. Every page the panel opens
// goes through OpenUrl, and OpenUrl through one replaceable opener, so that tests
// record the addresses instead of starting a browser.

#include <functional>
#include <string>

namespace vbgg {

using UrlOpener = std::function<void(const std::u16string& url)>;

// Hands url to the current opener. Whatever goes wrong on the way (no browser, no
// network, a conversion or an opener that throws) is swallowed: a click on a link
// must never bring up an error of ours, and the panel goes on working.
void OpenUrl(const std::u16string& url) noexcept;

// Installs the opener OpenUrl uses from now on and returns the one it replaces, so
// a test can put it back. An empty opener restores the platform's own.
UrlOpener SetUrlOpener(UrlOpener opener);

// The platform's own opener. On Windows it asks the shell (ShellExecuteA, the
// address in the system's ANSI code page, SW_SHOWNORMAL); elsewhere, where nothing
// needs to open pages, it does nothing.
void PlatformOpenUrl(const std::u16string& url);

}  // namespace vbgg
