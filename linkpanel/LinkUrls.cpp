#include "linkpanel/LinkUrls.h"

#include "common/ZelvoraError.h"
#include "linkpanel/LinkSettings.h"

#include <initializer_list>

namespace vbgg {

namespace {

std::u16string Join(std::initializer_list<std::u16string_view> pieces) {
    std::u16string url;
    for (std::u16string_view piece : pieces) url += piece;
    return url;
}

bool BendsTheAddress(char16_t c) {
    switch (c) {
    case u'%':
    case u'#':
    case u'&':
    case u'?':
    case u'+':
    case u'/':
    case u' ':
        return true;
    default:
        return c < 0x20 || c == 0x7F;
    }
}

}  // namespace

std::u16string EncodeKeyword(std::u16string_view keyword) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string encoded;
    encoded.reserve(keyword.size());
    for (char16_t c : keyword) {
        if (BendsTheAddress(c)) {
            // Every character encoded here is ASCII: its one byte is the code unit.
            encoded += u'%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::u16string LinkUrl(int index) {
    switch (index) {
    case 0:  // 淘宝特卖: the shopping site's affiliate channel of special offers
        return Join({u"http://", kShopHost, u"/go/chn/tbk_channel/channelcode.php", u"?pid=",
                     kSpecialsAffiliateId, u"&eventid=", kSpecialsEventId});
    case 1:  // 商城导航: the guide site's page of shop links
        return Join({u"http://", kGuideHost, u"/navigate.html?e="});
    case 2:  // 淘宝排行: the ranking page, through the site's redirect; it wants the id twice
        return Join({u"http://", kShopRankHost, u"/redirect.php",
                     u"?cat=1267615521_ZB_ZGZB&from=taoke1&pid=", kRankAffiliateId,
                     u"&unid=&mode=0&refpos=&stat_ref=tops8_module&show=sell&goodsFilter=all"
                     u"&from=taoke&pid=",
                     kRankAffiliateId});
    case 3:  // 皇冠店铺: the crown directory takes its query on the bare host, no path
        return Join(
            {u"http://", kCrownHost, u"?pid=", kCrownAffiliateId, u"&eventid=", kCrownEventId});
    case 4:  // 实惠抢购: the guide site's bargains
        return Join({u"http://", kGuideHost, u"/specials.html?e=&logo=1"});
    default:
        throw ZelvoraError(ZelvoraError::kSubscriptOutOfRangeNumber, "Subscript out of range");
    }
}

std::u16string GuideSearchUrl(std::u16string_view keyword) {
    return Join({u"http://", kGuideHost, u"/search-", EncodeKeyword(keyword), u".html?oid=",
                 kGuideSearchOid, u"&gsid=", kGuideSearchGsid});
}

std::u16string ShopSearchUrl(std::u16string_view keyword) {
    return Join({u"http://", kShopSearchHost, u"/search?q=", EncodeKeyword(keyword), u"&cat=0&pid=",
                 kShopSearchAffiliateId,
                 u"&mode=23&commend=1%2C2&other_filter=tk_rate%5B500%2C%5D%3Btk_total_sales"
                 u"%5B1%2C%5D&fs=1"});
}

}  // namespace vbgg
