// OpenUrl: one replaceable opener, and nothing that goes wrong escapes it.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "native/linkpanel/NoBrowser.h"
#include "linkpanel/OpenUrl.h"

namespace {

using vbgg::OpenUrl;
using vbgg::SetUrlOpener;
using vbgg::UrlOpener;

// Installs a recorder for one test and puts back whatever was there before.
class OpenUrlTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = SetUrlOpener([this](const std::u16string& url) { opened.push_back(url); });
    }
    void TearDown() override { SetUrlOpener(previous_); }

    std::vector<std::u16string> opened;

private:
    UrlOpener previous_;
};

TEST_F(OpenUrlTest, HandsTheAddressUnchangedToTheOpener) {
    OpenUrl(u"http://guide.example.net/search-减肥.html?oid=1");
    OpenUrl(u"");
    EXPECT_EQ(opened, (std::vector<std::u16string>{
                          u"http://guide.example.net/search-减肥.html?oid=1", u""}));
}

TEST_F(OpenUrlTest, SwallowsWhateverTheOpenerThrowsAndGoesOnWorking) {
    const UrlOpener recorder =
        SetUrlOpener([](const std::u16string&) { throw std::runtime_error("no browser"); });
    EXPECT_NO_THROW(OpenUrl(u"http://a.example.com/"));
    SetUrlOpener([](const std::u16string&) { throw 42; });
    EXPECT_NO_THROW(OpenUrl(u"http://b.example.com/"));

    SetUrlOpener(recorder);
    OpenUrl(u"http://c.example.com/");
    EXPECT_EQ(opened, (std::vector<std::u16string>{u"http://c.example.com/"}));
}

TEST_F(OpenUrlTest, AnOpenerMayReplaceItselfWhileRunning) {
    // The recorder stays alive for the rest of its own call.
    std::vector<std::u16string> second;
    const UrlOpener recorder = SetUrlOpener([&](const std::u16string& url) {
        SetUrlOpener([&](const std::u16string& u) { second.push_back(u); });
        opened.push_back(url);
    });
    OpenUrl(u"one");
    OpenUrl(u"two");
    SetUrlOpener(recorder);
    EXPECT_EQ(opened, (std::vector<std::u16string>{u"one"}));
    EXPECT_EQ(second, (std::vector<std::u16string>{u"two"}));
}

TEST_F(OpenUrlTest, AnEmptyOpenerPutsThePlatformOpenerBack) {
    // Looked at, not called: under Wine the platform opener would start a browser.
    const UrlOpener recorder = SetUrlOpener(UrlOpener{});
    const UrlOpener platform = SetUrlOpener(recorder);
    using Plain = void (*)(const std::u16string&);
    ASSERT_NE(platform.target<Plain>(), nullptr);
    EXPECT_EQ(*platform.target<Plain>(), &vbgg::PlatformOpenUrl);
}

}  // namespace
