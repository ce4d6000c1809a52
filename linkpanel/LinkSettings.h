#pragma once
// Where the panel's links and searches lead. Hosts and ids are the only parts of the
// addresses that are ours to choose; everything else in an address is fixed by the
// sites (see LinkUrls.cpp). They live here, together, so that pointing the panel at
// real sites or at another affiliate account is an edit of this one file.
//
// The defaults are reserved example domains and all-zero ids: a build nobody has
// configured opens harmless pages and credits nobody.
//
// Which pieces must differ is fixed by the sites, not by taste:
//   - the shopping site serves its offers channel, its ranking redirect and its
//     search from three different hosts;
//   - the guide site serves links 1 and 4 and its own search from one host;
//   - the crown shop directory is a site of its own;
//   - every page that credits a sale (links 0, 2, 3 and the shop search) carries an
//     affiliate id of its own, so sales can be told apart by where they came from;
//     links 0 and 3 each carry their own event id for the same reason.

#include <string_view>

namespace vbgg {

// Hosts.
inline constexpr std::u16string_view kShopHost = u"shop.example.com";          // link 0
inline constexpr std::u16string_view kShopRankHost = u"rank.example.com";      // link 2
inline constexpr std::u16string_view kShopSearchHost = u"search.example.com";  // shop search
inline constexpr std::u16string_view kGuideHost = u"guide.example.net";  // links 1, 4, guide search
inline constexpr std::u16string_view kCrownHost = u"crown.example.org";  // link 3

// Affiliate ids (the shopping site's "pid").
inline constexpr std::u16string_view kSpecialsAffiliateId = u"mm_00000000_0_0";    // link 0
inline constexpr std::u16string_view kRankAffiliateId = u"mm_00000000_0_2";        // link 2, twice
inline constexpr std::u16string_view kCrownAffiliateId = u"mm_00000000_0_3";       // link 3
inline constexpr std::u16string_view kShopSearchAffiliateId = u"mm_00000000_0_9";  // shop search

// Event ids.
inline constexpr std::u16string_view kSpecialsEventId = u"00000";  // link 0
inline constexpr std::u16string_view kCrownEventId = u"00003";     // link 3

// The guide site's two partner ids for its search ("oid" and "gsid").
inline constexpr std::u16string_view kGuideSearchOid = u"000000";
inline constexpr std::u16string_view kGuideSearchGsid = u"000001";

}  // namespace vbgg
