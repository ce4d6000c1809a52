// mCommon::FileDialog's rules against a fake host: what the dialog is given, what
// comes back, the name limit, and the second call after a dialog that closed at
// once. The fake clock decides how long each dialog stayed open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/mCommon.h"
#include "native/app/FakeDialogHost.h"

namespace {

using namespace std::string_literals;

constexpr size_t kBuffer = mCommon::kFileNameBuffer;

std::u16string Buffer(const std::u16string& name) {
    std::u16string buffer = name;
    buffer.resize(kBuffer, u'\0');
    return buffer;
}

// A full path of the given length, past the classic 260 characters where asked.
std::u16string PathOf(size_t length) {
    std::u16string path = u"C:\\资料\\";
    while (path.size() + 9 < length)
        path +=
            u"folder-" + std::u16string(1, static_cast<char16_t>(u'a' + path.size() % 26)) + u"\\";
    path += std::u16string(length - path.size(), u'n');
    return path;
}

std::u16string Show(FakeDialogHost& host, bool save, const std::u16string& initialName,
                    const std::u16string& filter = u"*.dvp|*.dvp|*.*|*.*") {
    return mCommon::FileDialog(host, save, u"Title", filter, initialName, u"", u"");
}

// ---- What the dialog is given ----

struct RecordCase {
    const char* name;
    bool save;
    std::u16string title;
    std::u16string filter;
    std::u16string initialName;
    std::u16string dialogFilter;  // as the dialog must see it
};

class FileDialogRecordTest : public testing::TestWithParam<RecordCase> {};

TEST_P(FileDialogRecordTest, DialogGetsTheRecord) {
    const RecordCase& c = GetParam();
    FakeDialogHost host;
    host.script = {{1, u"C:\\x", 1000}};
    mCommon::FileDialog(host, c.save, c.title, c.filter, c.initialName, u"", u"");

    ASSERT_EQ(host.calls.size(), 1u);
    const mCommon::DialogRecord& r = host.calls[0];
    EXPECT_EQ(r.save, c.save);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.filter, c.dialogFilter);
    EXPECT_EQ(r.fileName.size(), 32767u);
    EXPECT_EQ(r.fileName, Buffer(c.initialName));
    EXPECT_EQ(r.fileTitle, std::u16string(259, u' ') + u'\0');
    EXPECT_EQ(r.flags, 0x2006u);
    EXPECT_EQ(r.defaultExtension, u"");
    EXPECT_EQ(r.initialDirectory, u"");
    EXPECT_TRUE(host.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileDialogRecordTest,
    testing::Values(
        RecordCase{"OpenAllFiles", false, u"File to Encrypt", u"*.*|*.*", u"", u"*.*\0*.*\0\0"s},
        RecordCase{"SaveEncrypted", true, u"Save Encrypted Data As ...", u"*.dvp|*.dvp|*.*|*.*",
                   u"C:\\data\\report.txt.dvp", u"*.dvp\0*.dvp\0*.*\0*.*\0\0"s},
        RecordCase{"ChineseName", true, u"Save Decrypted Data As ...", u"*.*|*.*",
                   u"D:\\资料\\报告.txt", u"*.*\0*.*\0\0"s},
        // Past the classic limit of 260: proposed whole.
        RecordCase{"NameOf261", true, u"t", u"*.*|*.*", PathOf(261), u"*.*\0*.*\0\0"s},
        RecordCase{"NameOf300", true, u"t", u"*.*|*.*", PathOf(300), u"*.*\0*.*\0\0"s},
        // The longest proposed name fills the buffer, with no NUL of its own.
        RecordCase{"NameFillingTheBuffer", true, u"t", u"*.*|*.*", std::u16string(kBuffer, u'n'),
                   u"*.*\0*.*\0\0"s}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(FileDialog, ExtensionAndDirectoryReachTheDialog) {
    FakeDialogHost host;
    mCommon::FileDialog(host, true, u"t", u"*.*|*.*", u"", u"dvp", u"C:\\data");
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].defaultExtension, u"dvp");
    EXPECT_EQ(host.calls[0].initialDirectory, u"C:\\data");
}

// ---- What comes back ----

struct ResultCase {
    const char* name;
    std::u16string initialName;
    int32_t result;         // what the dialog call returns
    std::u16string chosen;  // what the user leaves in the buffer
    std::u16string expected;
};

class FileDialogResultTest : public testing::TestWithParam<ResultCase> {};

TEST_P(FileDialogResultTest, ReturnsTheNameUpToItsNul) {
    const ResultCase& c = GetParam();
    FakeDialogHost host;
    host.script = {{c.result, c.chosen, 1000}};
    EXPECT_EQ(Show(host, true, c.initialName), c.expected);
    EXPECT_EQ(host.calls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileDialogResultTest,
    testing::Values(ResultCase{"Chosen", u"", 1, u"C:\\data\\a.txt", u"C:\\data\\a.txt"},
                    ResultCase{"ProposedNameAccepted", u"C:\\data\\a.txt.dvp", 1, u"",
                               u"C:\\data\\a.txt.dvp"},
                    // The tail of a longer proposed name is still in the buffer after the NUL.
                    ResultCase{"ShorterThanProposed", u"C:\\data\\report.txt.dvp", 1, u"C:\\r.dvp",
                               u"C:\\r.dvp"},
                    ResultCase{"Of259", u"", 1, PathOf(259), PathOf(259)},
                    ResultCase{"Of260", u"", 1, PathOf(260), PathOf(260)},
                    ResultCase{"Of261", u"", 1, PathOf(261), PathOf(261)},
                    ResultCase{"Of300", u"", 1, PathOf(300), PathOf(300)},
                    ResultCase{"Longest", u"", 1, std::u16string(kBuffer - 1, u'x'),
                               std::u16string(kBuffer - 1, u'x')},
                    ResultCase{"ChineseName", u"", 1, u"C:\\资料\\密文.dvp", u"C:\\资料\\密文.dvp"},
                    // Only 1 means a name was chosen; a name left in the buffer means nothing.
                    ResultCase{"Cancelled", u"C:\\a.txt", 0, u"", u""},
                    ResultCase{"CancelledAfterTyping", u"", 0, u"C:\\typed.txt", u""},
                    ResultCase{"OtherResult", u"C:\\a.txt", 2, u"C:\\b.txt", u""},
                    ResultCase{"NegativeResult", u"C:\\a.txt", -1, u"C:\\b.txt", u""}),
    [](const testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

// ---- Proposed names that do not fit ----

TEST(FileDialog, NameFillingTheBufferIsProposed) {
    FakeDialogHost host;
    host.script = {{1, u""}};
    const std::u16string name(kBuffer, u'n');
    // Nothing after the buffer is read: the result is the whole buffer.
    EXPECT_EQ(Show(host, true, name), name);
    EXPECT_EQ(host.calls.size(), 1u);
    EXPECT_TRUE(host.boxes.empty());
}

TEST(FileDialog, NameLongerThanTheBufferIsRefusedWithoutADialog) {
    for (const bool save : {false, true}) {
        FakeDialogHost host;
        host.script = {{1, u"C:\\x"}};
        EXPECT_EQ(Show(host, save, std::u16string(kBuffer + 1, u'n')), u"");
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(host.boxes, (std::vector<BoxCall>{{u"Filename Length Overflow",
                                                     u"Zelvora - FileDialog Function",
                                                     MessageIcon::Exclamation}}));
    }
}

// A name the user chose that the dialog could not hand back whole: said, not
// taken for a cancel, and nothing is returned (a cut name would be another file).
struct TooLongCase {
    const char* name;
    std::vector<ScriptedDialog> users;
    std::u16string expected;
    bool told;
};

class NameTooLongTest : public testing::TestWithParam<TooLongCase> {};

TEST_P(NameTooLongTest, TheUserIsTold) {
    const TooLongCase& c = GetParam();
    FakeDialogHost host;
    host.script.assign(c.users.begin(), c.users.end());
    EXPECT_EQ(Show(host, false, u""), c.expected);
    const std::vector<BoxCall> box = {
        {u"Filename Length Overflow", u"Zelvora - FileDialog Function", MessageIcon::Exclamation}};
    EXPECT_EQ(host.boxes, c.told ? box : std::vector<BoxCall>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameTooLongTest,
    testing::Values(
        TooLongCase{"Said", {{0, u"", 3000, true}}, u"", true},
        // Only the dialog that decides counts.
        TooLongCase{
            "QuickOneThenChosen", {{0, u"", 5, true}, {1, u"C:\\b", 3000}}, u"C:\\b", false},
        TooLongCase{"SecondCallTooLong", {{0, u"", 5}, {0, u"", 3000, true}}, u"", true},
        TooLongCase{"PlainCancel", {{0, u"", 3000}}, u"", false}),
    [](const testing::TestParamInfo<TooLongCase>& info) { return std::string(info.param.name); });

// ---- A dialog that closes at once is shown again ----

struct QuickCase {
    const char* name;
    uint32_t clockAtStart;
    std::vector<ScriptedDialog> users;
    size_t calls;  // dialogs shown
    std::u16string expected;
};

class QuickReturnTest : public testing::TestWithParam<QuickCase> {};

TEST_P(QuickReturnTest, SecondCallDecides) {
    const QuickCase& c = GetParam();
    FakeDialogHost host;
    host.clock = c.clockAtStart;
    host.script.assign(c.users.begin(), c.users.end());
    EXPECT_EQ(Show(host, true, u"C:\\proposed.dvp"), c.expected);
    ASSERT_EQ(host.calls.size(), c.calls);
    EXPECT_EQ(host.calls[0].fileName, Buffer(u"C:\\proposed.dvp"));
    if (c.calls == 2) {
        // Asked again with an empty buffer of the same size, otherwise the same.
        EXPECT_EQ(host.calls[1].fileName, std::u16string(kBuffer, u'\0'));
        EXPECT_EQ(host.calls[1].save, true);
        EXPECT_EQ(host.calls[1].title, host.calls[0].title);
        EXPECT_EQ(host.calls[1].filter, host.calls[0].filter);
        EXPECT_EQ(host.calls[1].flags, host.calls[0].flags);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuickReturnTest,
    testing::Values(
        QuickCase{"TwentyMsIsSeen", 5000, {{1, u"C:\\a", 20}}, 1, u"C:\\a"},
        QuickCase{"NineteenMsIsNot", 5000, {{0, u"", 19}, {1, u"C:\\b", 3000}}, 2, u"C:\\b"},
        QuickCase{"ZeroMs", 5000, {{0, u"", 0}, {1, u"C:\\b", 3000}}, 2, u"C:\\b"},
        // The second outcome replaces the first, whatever the first was.
        QuickCase{"QuickChoiceReplacedByCancel", 5000, {{1, u"C:\\a", 5}, {0, u"", 3000}}, 2, u""},
        // A second quick return is final: no third dialog.
        QuickCase{"SecondQuickReturnIsFinal", 5000, {{0, u"", 1}, {1, u"C:\\b", 1}}, 2, u"C:\\b"},
        QuickCase{"SecondQuickCancelIsFinal", 5000, {{0, u"", 1}, {0, u"", 1}}, 2, u""},
        // The tick count wraps after 49.7 days; the time open is still right.
        QuickCase{"AcrossWrapSeen", 0xFFFFFFF0u, {{1, u"C:\\a", 21}}, 1, u"C:\\a"},
        QuickCase{"AcrossWrapQuick", 0xFFFFFFFAu, {{0, u"", 8}, {1, u"C:\\b", 3000}}, 2, u"C:\\b"}),
    [](const testing::TestParamInfo<QuickCase>& info) { return std::string(info.param.name); });

}  // namespace
