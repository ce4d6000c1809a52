#include "linkpanel/OpenUrl.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "common/AnsiText.h"

namespace vbgg {

void PlatformOpenUrl(const std::u16string& url) {
    // The shell gets the address in the ANSI code page, which is what the sites
    // read (GBK on the systems Zelvora is made for). The result is not looked
    // at: with no browser or no network there is nothing useful to tell the user.
    const std::vector<uint8_t> ansi = TextToAnsi(url);
    const std::string file(ansi.begin(), ansi.end());
    ShellExecuteA(nullptr, nullptr, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace vbgg
