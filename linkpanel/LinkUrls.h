#pragma once
// The seven web addresses of the link panel: five fixed links and the two searches.
// Each is "http://", a host from LinkSettings.h, then the pieces the site expects,
// in order. Addresses are text (UTF-16); OpenUrl turns them into the system's ANSI
// form when it hands them to the shell.

#include <string>
#include <string_view>

namespace vbgg {

inline constexpr int kLinkCount = 5;

// The address behind link label `index`, 0 to 4 like the labels. Any other index
// is a caller's mistake: ZelvoraError number 9, "Subscript out of range".
std::u16string LinkUrl(int index);

// The keyword is put between fixed pieces, so it alone could bend the address:
// "&q=…" would add a parameter, "#" would cut the rest off as a fragment, "/" would
// move the guide site's search into another folder. EncodeKeyword percent-encodes
// exactly the characters that can do that ("%", "#", "&", "?", "+", "/", space and
// the controls U+0000 to U+001F and U+007F, as %XX in upper case) and leaves every
// other character, Chinese included, as typed: the shell gets those in the
// system's ANSI form, which is what the sites read.
std::u16string EncodeKeyword(std::u16string_view keyword);

// The guide site's and the shopping site's search pages for a keyword, encoded as
// above. An empty keyword gives the fixed pieces with nothing between them.
std::u16string GuideSearchUrl(std::u16string_view keyword);
std::u16string ShopSearchUrl(std::u16string_view keyword);

}  // namespace vbgg
