// The file commands before a name that holds a named pipe: the file layer never
// puts a file in its place, so the window never asks whether to.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "native/app/FileCommandEvents.h"
#include "native/app/FileCommandsFixture.h"
#include "support/Pattern.h"

namespace {

namespace fs = std::filesystem;
using namespace file_command_events;
using zelvora_test::Pattern;

class SpecialOutputTest : public FileCommandsFixture {
protected:
    void SetUp() override {
        FileCommandsFixture::SetUp();
        Write(At(u"a.txt"), Pattern(5));
        Write(At(u"b.txt"), Pattern(6));
        ASSERT_EQ(mkfifo(At(u"a.txt.dvp").c_str(), 0600), 0);
    }
};

// In a batch the pipe is listed with its reason, no question asked, it stays
// a pipe, and the next file is still written.
TEST_F(SpecialOutputTest, APipeInABatchIsListedWithoutAQuestion) {
    const Events events = Drop({At(u"a.txt"), At(u"b.txt")}, {}, {Answer::Yes});
    ASSERT_EQ(events.size(), 3u) << testing::PrintToString(events);
    EXPECT_EQ(Events(events.begin(), events.begin() + 2), kEncrypting);
    EXPECT_EQ(events[2].text, u"已写入 1 个文件：\r\n" + Name(At(u"b.txt.dvp")) +
                                  u"\r\n\r\n未写入或有问题的 1 个文件：\r\n" + Name(At(u"a.txt")) +
                                  u"：未写入“" + Name(At(u"a.txt.dvp")) + u"”，" +
                                  kSpecialNameText);
    EXPECT_TRUE(fs::is_fifo(At(u"a.txt.dvp")));
}

TEST_F(SpecialOutputTest, APipeChosenInTheSaveDialogIsRefusedBeforeAnyWork) {
    EXPECT_EQ(Run(Command::Encrypt, {Name(At(u"a.txt")), Name(At(u"a.txt.dvp"))}),
              Then(EncryptDialogs(Name(At(u"a.txt"))),
                   {NeverWrittenEvent(Name(At(u"a.txt.dvp")), kSpecialNameText)}));
    EXPECT_TRUE(window.workRuns.empty());
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "a.txt.dvp", "b.txt"}));
}

}  // namespace
