// The extended form of a full path: given where a path reaches 260 characters,
// kept off shorter ones and off every path that is not a full drive or UNC path,
// and taken off again for what the system hands back.

#include <gtest/gtest.h>

#include <string>

#include "common/LongPath.h"

namespace {

// "C:\" and then folders and a name, exactly length characters in all.
std::u16string DrivePath(size_t length, const std::u16string& start = u"C:\\") {
    std::u16string path = start;
    while (path.size() + 12 < length) path += u"文件夹 folder\\";
    path += std::u16string(length - path.size(), u'x');
    return path;
}

struct FormCase {
    const char* name;
    std::u16string path;
    std::u16string expected;
};

class LongPathFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(LongPathFormTest, GivesTheExtendedFormWhereNeeded) {
    const FormCase& c = GetParam();
    EXPECT_EQ(LongPathForm(c.path), c.expected);
}

const std::u16string k259 = DrivePath(259);
const std::u16string k260 = DrivePath(260);
const std::u16string k261 = DrivePath(261);
const std::u16string k300 = DrivePath(300);
const std::u16string kUnc300 = DrivePath(300, u"\\\\server\\share\\");
const std::u16string kRelative300 = DrivePath(300, u"relative\\");

INSTANTIATE_TEST_SUITE_P(
    Cases, LongPathFormTest,
    testing::Values(FormCase{"Short", u"C:\\data\\report.txt", u"C:\\data\\report.txt"},
                    // The classic calls take 259 characters and the NUL; 260 are too many.
                    FormCase{"Drive259", k259, k259}, FormCase{"Drive260", k260, u"\\\\?\\" + k260},
                    FormCase{"Drive261", k261, u"\\\\?\\" + k261},
                    FormCase{"Drive300", k300, u"\\\\?\\" + k300},
                    FormCase{"LowerCaseDrive", u"d" + k300.substr(1), u"\\\\?\\d" + k300.substr(1)},
                    FormCase{"Unc300", kUnc300, u"\\\\?\\UNC\\" + kUnc300.substr(2)},
                    FormCase{"ShortUnc", u"\\\\server\\share\\a.txt", u"\\\\server\\share\\a.txt"},
                    // Already past the classic rules.
                    FormCase{"Extended", u"\\\\?\\" + k300, u"\\\\?\\" + k300},
                    FormCase{"ExtendedUnc", u"\\\\?\\UNC\\" + kUnc300.substr(2),
                             u"\\\\?\\UNC\\" + kUnc300.substr(2)},
                    FormCase{"Device", u"\\\\.\\" + k300, u"\\\\.\\" + k300},
                    FormCase{"SystemForm", u"\\??\\" + k300, u"\\??\\" + k300},
                    // Not full: no prefix could keep their meaning (they are made full first).
                    FormCase{"Relative", kRelative300, kRelative300},
                    FormCase{"DriveRelative", u"C:" + k300.substr(3), u"C:" + k300.substr(3)},
                    FormCase{"Rooted", u"\\" + k300.substr(3), u"\\" + k300.substr(3)},
                    FormCase{"Empty", u"", u""}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(UsualPathForm, TakesTheExtendedFormOff) {
    EXPECT_EQ(UsualPathForm(u"\\\\?\\" + k300), k300);
    EXPECT_EQ(UsualPathForm(u"\\\\?\\C:\\a.txt"), u"C:\\a.txt");
    EXPECT_EQ(UsualPathForm(u"\\\\?\\UNC\\server\\share\\a.txt"), u"\\\\server\\share\\a.txt");
    // Nothing the usual form can say: a volume by its name, or no extended form at all.
    EXPECT_EQ(UsualPathForm(u"\\\\?\\Volume{1234}\\a.txt"), u"\\\\?\\Volume{1234}\\a.txt");
    EXPECT_EQ(UsualPathForm(k300), k300);
    EXPECT_EQ(UsualPathForm(u"\\\\server\\share"), u"\\\\server\\share");
    for (const std::u16string& path : {k300, kUnc300})
        EXPECT_EQ(UsualPathForm(LongPathForm(path)), path);
}

}  // namespace
