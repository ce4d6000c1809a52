// The seven addresses, piece by piece. The expected addresses are spelled here from
// the settings and the sites' fixed pieces, independently of LinkUrls.cpp, so that a
// swapped host or id, a lost separator or a changed fixed piece shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/ZelvoraError.h"
#include "linkpanel/LinkSettings.h"
#include "linkpanel/LinkUrls.h"

namespace {

using namespace std::string_literals;
using namespace vbgg;

// Joins views of literals and settings in the order given. The views need to live only through the
// call, since the result owns its text.
std::u16string Cat(std::initializer_list<std::u16string_view> pieces) {
    std::u16string out;
    for (auto piece : pieces) out += piece;
    return out;
}

// The two searches around an already encoded keyword.
std::u16string GuideSearchAround(std::u16string_view encoded) {
    // The keyword lands in the path here, ahead of ".html", and must come in already encoded:
    // "why%3F" gives "/search-why%3F.html?oid=". A raw "?" would start the query too early.
    return Cat({u"http://", kGuideHost, u"/search-", encoded, u".html?oid=", kGuideSearchOid,
                u"&gsid=", kGuideSearchGsid});
}
// Here the keyword is the value of "q" in the query, so a raw "&" would end it. The rest is
// already percent-encoded and is compared as it stands; the literal breaks inside an escape, "%"
// and "5D" joining to "%5D".
std::u16string ShopSearchAround(std::u16string_view encoded) {
    return Cat({u"http://", kShopSearchHost, u"/search?q=", encoded, u"&cat=0&pid=",
                kShopSearchAffiliateId,
                u"&mode=23&commend=1%2C2&other_filter=tk_rate%5B500%2C%5D%3Btk_total_sales%5B1%2C%"
                u"5D&fs=1"});
}

struct AddressCase {
    const char* name;
    // Called in the test body, so the address is built there and not while the table of cases is
    // made.
    std::function<std::u16string()> build;
    std::u16string expected;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class AddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, IsBuiltExactlyFromItsPieces) {
    EXPECT_EQ(GetParam().build(), GetParam().expected);
}

// Five addresses go by index and two by keyword. Whole strings are compared, so both places where
// the ranking address carries its affiliate id are checked. The case names become part of the test
// names and must be unique, made of ASCII letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AllSeven, AddressTest,
    testing::Values(
        AddressCase{"Link0Specials", [] { return LinkUrl(0); },
                    Cat({u"http://", kShopHost, u"/go/chn/tbk_channel/channelcode.php?pid=",
                         kSpecialsAffiliateId, u"&eventid=", kSpecialsEventId})},
        AddressCase{"Link1Navigate", [] { return LinkUrl(1); },
                    Cat({u"http://", kGuideHost, u"/navigate.html?e="})},
        AddressCase{"Link2Ranking", [] { return LinkUrl(2); },
                    Cat({u"http://", kShopRankHost,
                         u"/redirect.php?cat=1267615521_ZB_ZGZB&from=taoke1&pid=", kRankAffiliateId,
                         u"&unid=&mode=0&refpos=&stat_ref=tops8_module&show=sell&goodsFilter=all&"
                         u"from=taoke&pid=",
                         kRankAffiliateId})},
        AddressCase{"Link3Crown", [] { return LinkUrl(3); },
                    Cat({u"http://", kCrownHost, u"?pid=", kCrownAffiliateId, u"&eventid=",
                         kCrownEventId})},
        AddressCase{"Link4Specials", [] { return LinkUrl(4); },
                    Cat({u"http://", kGuideHost, u"/specials.html?e=&logo=1"})},
        AddressCase{"GuideSearchDefaultKeyword", [] { return GuideSearchUrl(u"减肥"); },
                    GuideSearchAround(u"减肥")},
        AddressCase{"ShopSearchDefaultKeyword", [] { return ShopSearchUrl(u"减肥"); },
                    ShopSearchAround(u"减肥")}),
    [](const testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST(LinkUrl, Link3GoesStraightFromTheHostToItsQuery) {
    // The crown directory has no path: a "/" slipped in before "?" is another page.
    const std::u16string url = LinkUrl(3);
    // rfind with position 0 can match only at the very start, so this is a prefix test: 0 when the
    // address begins so, npos otherwise.
    EXPECT_EQ(url.rfind(Cat({u"http://", kCrownHost, u"?pid="}), 0), 0u)
        << "got " << testing::PrintToString(url);
}

TEST(LinkUrl, DefaultsAddressTheExampleDomains) {
    // The addresses a build opens when nobody has configured it, in full.
    EXPECT_EQ(LinkUrl(3), u"http://crown.example.org?pid=mm_00000000_0_3&eventid=00003");
    // Spelled without the constants on purpose: the table above follows a changed setting, while
    // these literals fail until they are changed with it.
    EXPECT_EQ(LinkUrl(1), u"http://guide.example.net/navigate.html?e=");
}

TEST(LinkUrl, IndexOutsideTheLabelsIsSubscriptOutOfRange) {
    // One below the range, the first index past its end, and one far beyond.
    for (int index : {-1, kLinkCount, 1000}) {
        try {
            LinkUrl(index);
            // Records the failure and lets the loop go on to the remaining indexes. An exception
            // of another type is not caught here and fails the whole test.
            ADD_FAILURE() << "no error for index " << index;
        } catch (const ZelvoraError& e) {
            EXPECT_EQ(e.Number(), ZelvoraError::kSubscriptOutOfRangeNumber) << index;
            EXPECT_EQ(e.Description(), "Subscript out of range") << index;
        }
    }
}

// --- Settings -------------------------------------------------------------------

bool IsExampleHost(std::u16string_view host) {
    for (std::u16string_view domain : {u"example.com", u"example.net", u"example.org"}) {
        if (host == domain) return true;
        // The suffix must follow a dot: "guide.example.net" has one at 17 - 11 - 1 = 5 and passes,
        // while "myexample.net" has "y" at 1 and does not. The size check comes first because the
        // unsigned subtraction would wrap for a host no longer than the domain.
        if (host.size() > domain.size() && host.ends_with(domain) &&
            host[host.size() - domain.size() - 1] == u'.') {
            return true;
        }
    }
    return false;
}

TEST(LinkSettings, DefaultHostsAreReservedExampleDomains) {
    for (auto host : {kShopHost, kShopRankHost, kShopSearchHost, kGuideHost, kCrownHost}) {
        EXPECT_TRUE(IsExampleHost(host)) << testing::PrintToString(std::u16string(host));
    }
}

TEST(LinkSettings, PagesThatMustDifferHaveTheirOwnHostsAndIds) {
    // The shopping site's three hosts differ from each other and from the other sites.
    const std::u16string_view hosts[] = {kShopHost, kShopRankHost, kShopSearchHost, kGuideHost,
                                         kCrownHost};
    // Starting j at i + 1 compares each pair once and no host with itself. If two hosts were
    // equal, the address tests could not notice one used in place of the other.
    for (size_t i = 0; i < std::size(hosts); ++i)
        for (size_t j = i + 1; j < std::size(hosts); ++j)
            EXPECT_NE(hosts[i], hosts[j]) << i << " and " << j;

    const std::u16string_view affiliates[] = {kSpecialsAffiliateId, kRankAffiliateId,
                                              kCrownAffiliateId, kShopSearchAffiliateId};
    for (size_t i = 0; i < std::size(affiliates); ++i)
        for (size_t j = i + 1; j < std::size(affiliates); ++j)
            EXPECT_NE(affiliates[i], affiliates[j]) << i << " and " << j;

    EXPECT_NE(kSpecialsEventId, kCrownEventId);
}

TEST(LinkSettings, HostsAndIdsNeedNoEncoding) {
    // They go into the addresses raw: a character such as "&", "/" or "?" in one of
    // them would change what the sites read.
    const auto plain = [](std::u16string_view piece) {
        // all_of is true for an empty range, so an empty setting has to be refused separately.
        return !piece.empty() && std::all_of(piece.begin(), piece.end(), [](char16_t c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
        });
    };
    for (auto piece :
         {kShopHost, kShopRankHost, kShopSearchHost, kGuideHost, kCrownHost, kSpecialsAffiliateId,
          kRankAffiliateId, kCrownAffiliateId, kShopSearchAffiliateId, kSpecialsEventId,
          kCrownEventId, kGuideSearchOid, kGuideSearchGsid}) {
        EXPECT_TRUE(plain(piece)) << testing::PrintToString(std::u16string(piece));
    }
}

// --- The keyword ----------------------------------------------------------------

struct KeywordCase {
    const char* name;
    std::u16string keyword;
    // Written out by hand, not computed, so the encoder is checked against something other than
    // itself.
    std::u16string encoded;
};

void PrintTo(const KeywordCase& c, std::ostream* os) { *os << c.name; }

class KeywordTest : public testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordTest, GoesIntoBothSearchesEncodedOnlyWhereItWouldBendTheAddress) {
    const KeywordCase& c = GetParam();
    // One encoded form serves both searches, so it must suit a path as well as a query value: "/"
    // matters to the guide's path, "&" to the shop's query.
    EXPECT_EQ(EncodeKeyword(c.keyword), c.encoded);
    EXPECT_EQ(GuideSearchUrl(c.keyword), GuideSearchAround(c.encoded));
    EXPECT_EQ(ShopSearchUrl(c.keyword), ShopSearchAround(c.encoded));
}

// Each "%" typed becomes "%25", so "%20" turns into "%2520" and reads back as typed. Were "%"
// handled after the space, a plain space would also end as "%2520". The s suffix keeps the text
// after the NUL, which a bare literal would lose on conversion.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordTest,
    testing::Values(KeywordCase{"DefaultChinese", u"减肥", u"减肥"}, KeywordCase{"Empty", u"", u""},
                    KeywordCase{"SpacesNotTrimmed", u"  减肥 茶 ", u"%20%20减肥%20茶%20"},
                    KeywordCase{"AmpersandWouldAddAParameter", u"a&pid=x", u"a%26pid=x"},
                    KeywordCase{"HashWouldCutTheRestOff", u"a#b", u"a%23b"},
                    KeywordCase{"QuestionMark", u"why?", u"why%3F"},
                    KeywordCase{"PlusWouldReadAsSpace", u"C++", u"C%2B%2B"},
                    KeywordCase{"PercentIsEncodedFirstOfAll", u"100%", u"100%25"},
                    KeywordCase{"AlreadyEncodedLookingTextStaysLiteral", u"%20%E5", u"%2520%25E5"},
                    KeywordCase{"SlashWouldMoveTheGuidePage", u"../a/b", u"..%2Fa%2Fb"},
                    KeywordCase{"ControlCharacters", u"\t\r\n\x1F\x7F", u"%09%0D%0A%1F%7F"},
                    KeywordCase{"Nul", u"a\0b"s, u"a%00b"},
                    KeywordCase{"OtherAsciiAsTyped", u"!\"$'()*,-.:;<=>@[\\]^_`{|}~AZaz09",
                                u"!\"$'()*,-.:;<=>@[\\]^_`{|}~AZaz09"},
                    KeywordCase{"BeyondAsciiAsTyped", u"\u0080\u00A0\u3000，。\uD55C",
                                u"\u0080\u00A0\u3000，。\uD55C"},
                    KeywordCase{"AllTogether", u"减肥 茶&#?+/%", u"减肥%20茶%26%23%3F%2B%2F%25"}),
    [](const testing::TestParamInfo<KeywordCase>& info) { return std::string(info.param.name); });

size_t CountOf(const std::u16string& text, char16_t c) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

TEST(KeywordStructure, NoAsciiCharacterChangesTheShapeOfEitherSearch) {
    // Whatever single character is typed, both addresses keep the separators of the
    // empty search and hold no space or control character.
    const std::u16string emptyGuide = GuideSearchUrl(u"");
    const std::u16string emptyShop = ShopSearchUrl(u"");
    for (char16_t c = 0; c < 0x80; ++c) {
        // Count and character in parentheses give one unit, even for NUL; braces would make a text
        // of two characters.
        const std::u16string keyword(1, c);
        for (const auto& [url, empty] : {std::pair{GuideSearchUrl(keyword), emptyGuide},
                                         std::pair{ShopSearchUrl(keyword), emptyShop}}) {
            for (char16_t separator : u"&#?/+") {
                // The loop walks the literal's array, whose last element is the terminating NUL
                // and no separator. "%" is left out of the list because encoding rightly adds it.
                if (separator == 0) continue;
                EXPECT_EQ(CountOf(url, separator), CountOf(empty, separator))
                    << "keyword U+" << std::hex << int(c) << " in " << testing::PrintToString(url);
            }
            // Up to 0x20 takes in the control characters and the space; DEL, 0x7F, lies apart and
            // is tested by itself.
            EXPECT_TRUE(std::none_of(url.begin(), url.end(),
                                     [](char16_t u) { return u <= 0x20 || u == 0x7F; }))
                << "keyword U+" << std::hex << int(c);
        }
    }
}

}  // namespace
