// The two file commands driven through the recording window, with real files in
// a fresh folder per test: the dialogs are scripted, the engine reads and writes
// for real. Every test compares the whole sequence of window events, then looks
// at what is on disk: the files the user had must still be there unless a
// complete new file took their place.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/ZelvoraCommands.h"
#include "app/WindowTexts.h"
#include "app/mCommon.h"
#include "native/app/FakeDialogHost.h"
#include "native/app/FileCommandEvents.h"
#include "native/app/FileCommandsFixture.h"
#include "native/app/RecordingWindow.h"
#include "support/Pattern.h"

namespace {

namespace fs = std::filesystem;
using Events = std::vector<WindowEvent>;
using Bytes = std::vector<uint8_t>;

using namespace file_command_events;

const std::u16string kBadLength = u"File Size Error - ciphertext file not a multiple of block size";

using zelvora_test::Pattern;

// What the engine must write: the buffer layout with its length field, under
// key bytes stated here rather than derived by the code under test.
Bytes Encrypted(const Bytes& plain, const Bytes& key, int32_t keyBits) {
    cRijndael cipher;
    cipher.SetCipherKey(key, keyBits);
    Bytes out;
    cipher.ArrayEncrypt(plain, out, 1);
    return out;
}

Bytes Key(std::initializer_list<uint8_t> first) {
    Bytes key(first);
    key.resize(32, 0);
    return key;
}

class FileCommandsTest : public FileCommandsFixture {};

// ---- Encrypting, then decrypting back, under keys of every size ----

struct KeyCase {
    const char* name;
    std::u16string keyText;
    bool hexMode;
    int32_t keyBits;
    Bytes keyBytes;  // what the engine must be keyed with
};

class FileRoundTripTest : public FileCommandsTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(FileRoundTripTest, EncryptsAndDecryptsBack) {
    const KeyCase& c = GetParam();
    window.keyText = c.keyText;
    window.hexMode = c.hexMode;
    window.keyBits = c.keyBits;
    const Bytes plain = Pattern(33);
    const fs::path input = At(u"报告 report.txt");
    const fs::path encrypted = At(u"报告 report.txt.dvp");
    const fs::path back = At(u"back.txt");
    Write(input, plain);

    EXPECT_EQ(Run(Command::Encrypt, {Name(input), Name(encrypted)}),
              Then(EncryptDialogs(Name(input)), kEncrypting));
    EXPECT_EQ(Read(encrypted), Encrypted(plain, c.keyBytes, c.keyBits));

    EXPECT_EQ(Run(Command::Decrypt, {Name(encrypted), Name(back)}),
              Then(DecryptDialogs(Name(input)), kDecrypting));
    EXPECT_EQ(Read(back), plain);
    EXPECT_EQ(Read(input), plain);
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"back.txt", "报告 report.txt", "报告 report.txt.dvp"}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FileRoundTripTest,
    testing::Values(KeyCase{"TextKey128", u"abc", false, 128, Key({0x61, 0x62, 0x63})},
                    // 密钥 in GBK; at 256 bits all 32 key bytes count, the zero fill included.
                    KeyCase{"ChineseKey256", u"中文密钥", false, 256,
                            Key({0xD6, 0xD0, 0xCE, 0xC4, 0xC3, 0xDC, 0xD4, 0xBF})},
                    KeyCase{"HexKey192", u"000102030405060708090a0b0c0d0e0f1011121314151617", true,
                            192, Key({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                      0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
                                      0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17})}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

class FileSizeRoundTripTest : public FileCommandsTest,
                              public testing::WithParamInterface<size_t> {};

TEST_P(FileSizeRoundTripTest, EveryByteComesBack) {
    const Bytes plain = Pattern(GetParam());
    Write(At(u"in.bin"), plain);
    Run(Command::Encrypt, {Name(At(u"in.bin")), Name(At(u"in.bin.dvp"))});
    EXPECT_EQ(Read(At(u"in.bin.dvp")).size(), (GetParam() / 16 + 1) * 16);
    EXPECT_EQ(Run(Command::Decrypt, {Name(At(u"in.bin.dvp")), Name(At(u"out.bin"))}),
              Then(DecryptDialogs(Name(At(u"in.bin"))), kDecrypting));
    EXPECT_EQ(Read(At(u"out.bin")), plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileSizeRoundTripTest, testing::Values(0, 1, 15, 16, 17, 1000));

// An existing output is replaced, and the input itself may be the output: the
// new file takes the old one's place only once it is complete.
TEST_F(FileCommandsTest, ExistingOutputIsReplaced) {
    const Bytes plain = Pattern(40);
    Write(At(u"a.txt"), plain);
    Write(At(u"a.txt.dvp"), Pattern(1000));
    EXPECT_EQ(Run(Command::Encrypt, {Name(At(u"a.txt")), Name(At(u"a.txt.dvp"))}),
              Then(EncryptDialogs(Name(At(u"a.txt"))), kEncrypting));
    EXPECT_EQ(Read(At(u"a.txt.dvp")), Encrypted(plain, Key({0x61, 0x62, 0x63}), 128));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "a.txt.dvp"}));
}

// Encrypting onto the input replaces it once the result is complete, which can
// be undone. Decrypting onto it is refused before a byte is written: a wrong key
// that the key test misses would otherwise leave garbage as the only copy.
TEST_F(FileCommandsTest, InputChosenAsOutput) {
    const Bytes plain = Pattern(40);
    const std::u16string file = Name(At(u"same.txt"));
    Write(At(u"same.txt"), plain);
    const Bytes encrypted = Encrypted(plain, Key({0x61, 0x62, 0x63}), 128);

    EXPECT_EQ(Run(Command::Encrypt, {file, file}), Then(EncryptDialogs(file), kEncrypting));
    EXPECT_EQ(Read(At(u"same.txt")), encrypted);
    // No ".dvp" at the end: nothing is proposed.
    EXPECT_EQ(
        Run(Command::Decrypt, {file, file}),
        Then(DecryptDialogs(u""), {StatusEvent(kDecryptingFileStatus),
                                   MessageEvent(u"解密后的文件不能保存为被解密的文件本身：\r\n" +
                                                file + u"\r\n请另选一个文件名。"),
                                   CaptionEvent(kAppTitle)}));
    EXPECT_EQ(Read(At(u"same.txt")), encrypted);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"same.txt"}));
}

// A wrong key is found from the last block before anything is written: the
// engine's warning comes as a question whether to write the bytes all the
// same, No the default. No writes nothing, not even over a file the user
// agreed to replace in the save dialog; Yes writes every decrypted byte (the
// padding block too), with no second warning. The work runs once for the
// check and once more only after a Yes.
TEST_F(FileCommandsTest, WrongKeyAsksBeforeWritingAnything) {
    const Bytes plain = Pattern(40);
    Write(At(u"a.txt.dvp"), Encrypted(plain, Key({0x61, 0x62, 0x63}), 128));
    window.keyText = u"wrong";
    const Bytes encrypted = Read(At(u"a.txt.dvp"));
    {
        cRijndael check;
        check.SetCipherKey(Key({'w', 'r', 'o', 'n', 'g'}), 128);
        Bytes lastPlain(16);
        check.BlockDecrypt(lastPlain, Bytes(encrypted.end() - 16, encrypted.end()), 0, 0);
        ASSERT_FALSE(cRijndael::LastBlockIsPlausible(lastPlain.data()))
            << "pick another wrong key for this test";
    }
    const std::u16string input = Name(At(u"a.txt.dvp"));
    const auto question = [](const std::u16string& output) {
        return QuestionEvent(
            u"warning - incorrect length field in decrypted file.\r\nWrong key or keysize?"
            u"\r\n\r\n还没有写入任何文件：用这个密钥解密出的数据很可能是乱码。\r\n仍要把它写入“" +
                output + u"”吗？",
            MessageIcon::Exclamation, Answer::No);
    };
    Write(At(u"a.txt"), Pattern(7));

    struct Case {
        const char* name;
        std::u16string output;
        std::deque<Answer> answers;  // none: Enter on the default
        bool written;
    };
    const Case cases[] = {
        {"Enter over an existing file", u"a.txt", {}, false},
        {"No to a new name", u"new.txt", {Answer::No}, false},
        {"Yes to a new name", u"new.txt", {Answer::Yes}, true},
        {"Yes over an existing file", u"a.txt", {Answer::Yes}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path output = At(c.output);
        const bool existed = std::filesystem::exists(output);
        const Bytes before = existed ? Read(output) : Bytes{};
        window.questionAnswers = c.answers;
        window.workRuns.clear();
        EXPECT_EQ(Run(Command::Decrypt, {input, Name(output)}),
                  Then(DecryptDialogs(Name(At(u"a.txt"))),
                       {StatusEvent(kDecryptingFileStatus), question(Name(output)),
                        CaptionEvent(kAppTitle)}));
        EXPECT_EQ(window.workRuns.size(), c.written ? 2u : 1u);
        if (c.written) {
            EXPECT_EQ(Read(output).size(), encrypted.size());
        } else if (existed) {
            EXPECT_EQ(Read(output), before);
        } else {
            EXPECT_FALSE(std::filesystem::exists(output));
        }
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "a.txt.dvp", "new.txt"}));
}

// ---- Proposed names (the user then cancels the save dialog) ----

struct NameCase {
    const char* name;
    Command command;
    std::u16string input;
    std::u16string proposed;
};

class ProposedNameTest : public FileCommandsTest, public testing::WithParamInterface<NameCase> {};

TEST_P(ProposedNameTest, SaveDialogProposes) {
    const NameCase& c = GetParam();
    const Events expected = c.command == Command::Encrypt
                                ? Events{OpenDialogEvent(kEncryptTitle, kAll),
                                         SaveDialogEvent(kEncryptSaveTitle, kDvp, c.proposed)}
                                : Events{OpenDialogEvent(kDecryptTitle, kDvp),
                                         SaveDialogEvent(kDecryptSaveTitle, kAll, c.proposed)};
    EXPECT_EQ(Run(c.command, {c.input, u""}), expected);
}

const std::u16string kDir = u"C:\\data\\";
const std::u16string kPath256 = kDir + std::u16string(256 - kDir.size(), u'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ProposedNameTest,
    testing::Values(
        NameCase{"EncryptAddsDvp", Command::Encrypt, u"C:\\data\\report.txt",
                 u"C:\\data\\report.txt.dvp"},
        NameCase{"EncryptDvpAgain", Command::Encrypt, u"C:\\data\\report.dvp",
                 u"C:\\data\\report.dvp.dvp"},
        NameCase{"EncryptChinese", Command::Encrypt, u"D:\\资料\\报告.doc",
                 u"D:\\资料\\报告.doc.dvp"},
        // 256 characters propose 260, 257 propose 261: both fit the dialog's buffer,
        // which takes the longest path the system allows (see FileDialogOverflowTest).
        NameCase{"Encrypt256", Command::Encrypt, kPath256, kPath256 + u".dvp"},
        NameCase{"Encrypt257", Command::Encrypt, kPath256 + u"y", kPath256 + u"y.dvp"},
        NameCase{"DecryptDropsDvp", Command::Decrypt, u"C:\\data\\report.txt.dvp",
                 u"C:\\data\\report.txt"},
        NameCase{"DecryptDropsOnlyTheLast", Command::Decrypt, u"C:\\a.dvp.dvp", u"C:\\a.dvp"},
        NameCase{"DecryptUpperCase", Command::Decrypt, u"C:\\data\\report.txt.DVP", u""},
        NameCase{"DecryptMixedCase", Command::Decrypt, u"C:\\data\\report.txt.Dvp", u""},
        NameCase{"DecryptNoExtension", Command::Decrypt, u"C:\\data\\report", u""},
        NameCase{"DecryptDvpInTheMiddle", Command::Decrypt, u"C:\\data\\report.dvp.txt", u""},
        NameCase{"DecryptDvpInTheFolder", Command::Decrypt, u"C:\\x.dvp\\report", u""},
        NameCase{"DecryptDvpWithoutDot", Command::Decrypt, u"C:\\data\\reportdvp", u""},
        NameCase{"DecryptChinese", Command::Decrypt, u"D:\\资料\\报告.doc.dvp",
                 u"D:\\资料\\报告.doc"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// The same through mCommon::FileDialog, as the program's window does it: a
// proposed name past the classic 260 characters gets the save dialog; only one
// longer than the dialog's buffer gives the overflow box instead, and the
// command ends as if cancelled.
class DialogHostWindow : public RecordingWindow {
public:
    FakeDialogHost host;
    std::u16string FileDialog(bool save, const std::u16string& title, const std::u16string& filter,
                              const std::u16string& initialName) override {
        RecordingWindow::FileDialog(save, title, filter, initialName);
        return mCommon::FileDialog(host, save, title, filter, initialName, u"", u"");
    }
};

TEST(FileDialogOverflowTest, LongInputsGetTheSaveDialog) {
    for (const std::u16string& input :
         {kPath256, kPath256 + u"y", kPath256 + std::u16string(300, u'z')}) {
        DialogHostWindow window;
        ZelvoraCommands commands(window);
        window.keyText = u"abc";
        window.host.script = {{1, input}, {0, u""}};
        commands.cmdFileEncrypt_Click();
        EXPECT_EQ(window.events, EncryptDialogs(input));
        ASSERT_EQ(window.host.calls.size(), 2u);
        const std::u16string& proposed = window.host.calls[1].fileName;
        EXPECT_EQ(proposed.substr(0, proposed.find(u'\0')), input + u".dvp");
        EXPECT_TRUE(window.host.boxes.empty());
    }
}

TEST(FileDialogOverflowTest, InputTooLongForTheBufferEndsWithTheOverflowBox) {
    DialogHostWindow window;
    ZelvoraCommands commands(window);
    window.keyText = u"abc";
    const std::u16string input =
        kDir + std::u16string(mCommon::kFileNameBuffer - 3 - kDir.size(), u'y');
    window.host.script = {{1, input}, {1, u"C:\\never.dvp"}};
    commands.cmdFileEncrypt_Click();
    // No status, no message of the window's own: the box is FileDialog's.
    EXPECT_EQ(window.events, EncryptDialogs(input));
    EXPECT_EQ(window.host.calls.size(), 1u);
    EXPECT_EQ(window.host.boxes,
              (std::vector<BoxCall>{{u"Filename Length Overflow", u"Zelvora - FileDialog Function",
                                     MessageIcon::Exclamation}}));
}

// ---- Runs that end before the engine ----

struct CancelCase {
    const char* name;
    Command command;
    bool atSecond;  // false: the first dialog is cancelled
};

class CancelTest : public FileCommandsTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelTest, NothingShownNothingTouched) {
    const CancelCase& c = GetParam();
    // What the user would otherwise pick: an input, and an existing file of the
    // name the save dialog proposes.
    Write(At(u"in.txt"), Pattern(7));
    Write(At(u"in.txt.dvp"), Pattern(32));
    const bool encrypt = c.command == Command::Encrypt;
    const std::u16string input = Name(At(encrypt ? u"in.txt" : u"in.txt.dvp"));

    Events expected = encrypt ? EncryptDialogs(input) : DecryptDialogs(Name(At(u"in.txt")));
    if (c.atSecond) {
        EXPECT_EQ(Run(c.command, {input, u""}), expected);
    } else {
        expected.resize(1);
        EXPECT_EQ(Run(c.command, {u""}), expected);
    }
    EXPECT_EQ(Read(At(u"in.txt")), Pattern(7));
    EXPECT_EQ(Read(At(u"in.txt.dvp")), Pattern(32));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.txt", "in.txt.dvp"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelTest,
                         testing::Values(CancelCase{"EncryptFirst", Command::Encrypt, false},
                                         CancelCase{"EncryptSecond", Command::Encrypt, true},
                                         CancelCase{"DecryptFirst", Command::Decrypt, false},
                                         CancelCase{"DecryptSecond", Command::Decrypt, true}),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FileCommandsTest, EmptyKeyStopsBeforeAnyDialog) {
    Write(At(u"in.txt"), Pattern(7));
    window.keyText = u"";
    window.dataText = u"data in the box does not help";
    for (const Command command : {Command::Encrypt, Command::Decrypt}) {
        EXPECT_EQ(Run(command, {Name(At(u"in.txt")), Name(At(u"out"))}),
                  (Events{MessageEvent(kNoKeyText), FocusKeyBoxEvent()}));
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.txt"}));
}

// ---- The engine turns the input down ----

struct RefusedCase {
    const char* name;
    size_t encryptedSize;
    bool outputExists;
};

class RefusedDecryptTest : public FileCommandsTest,
                           public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedDecryptTest, ExistingOutputKept) {
    const RefusedCase& c = GetParam();
    Write(At(u"bad.dvp"), Pattern(c.encryptedSize));
    if (c.outputExists) Write(At(u"bad"), Pattern(5));

    EXPECT_EQ(Run(Command::Decrypt, {Name(At(u"bad.dvp")), Name(At(u"bad"))}),
              Then(DecryptDialogs(Name(At(u"bad"))),
                   {StatusEvent(kDecryptingFileStatus), MessageEvent(kBadLength),
                    CaptionEvent(kAppTitle)}));
    EXPECT_EQ(Read(At(u"bad.dvp")), Pattern(c.encryptedSize));
    if (c.outputExists) {
        EXPECT_EQ(Read(At(u"bad")), Pattern(5));
        EXPECT_EQ(Listing(), (std::vector<std::string>{"bad", "bad.dvp"}));
    } else {
        EXPECT_EQ(Listing(), (std::vector<std::string>{"bad.dvp"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedDecryptTest,
                         testing::Values(RefusedCase{"EmptyOverExisting", 0, true},
                                         RefusedCase{"SeventeenOverExisting", 17, true},
                                         RefusedCase{"SeventeenNoOutput", 17, false}),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Files that cannot be read or written ----

struct FailureCase {
    const char* name;
    Command command;
    bool inputExists;
    bool outputFolderExists;
    bool readFailure;  // else a write failure
};

class FileFailureTest : public FileCommandsTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FileFailureTest, UserToldWhichFileAndWhy) {
    const FailureCase& c = GetParam();
    const fs::path input = At(c.command == Command::Encrypt ? u"in.txt" : u"in.txt.dvp");
    // Real ciphertext, so a decryption gets as far as writing.
    if (c.inputExists) Write(input, Encrypted(Pattern(20), Key({0x61, 0x62, 0x63}), 128));
    const fs::path output = c.outputFolderExists ? At(u"out") : At(u"missing") / "out";
    const std::vector<std::string> before = Listing();

    Events events = Run(c.command, {Name(input), Name(output)});

    // The reason is the system's own text; what matters is that it names the file.
    const std::u16string expectedStart = (c.readFailure ? u"无法读取文件：\r\n" + Name(input)
                                                        : u"无法写入文件：\r\n" + Name(output)) +
                                         u"\r\n\r\n原因：";
    ASSERT_EQ(events.size(), 5u) << testing::PrintToString(events);
    EXPECT_EQ(ToDisplay(events[3].text.substr(0, expectedStart.size())), ToDisplay(expectedStart));
    EXPECT_GT(events[3].text.size(), expectedStart.size()) << "no reason given";
    events[3].text.clear();
    const Events dialogs = c.command == Command::Encrypt ? EncryptDialogs(Name(input))
                                                         : DecryptDialogs(Name(At(u"in.txt")));
    const std::u16string status =
        c.command == Command::Encrypt ? u"Encrypting File" : u"Decrypting File";
    EXPECT_EQ(events,
              Then(dialogs, {CaptionEvent(u"Zelvora - " + status),
                             MessageEvent(u"", MessageIcon::Critical), CaptionEvent(kAppTitle)}));
    // Nothing partial left anywhere.
    EXPECT_EQ(Listing(), before);

    // The program goes on: the next command works.
    Write(At(u"next.txt"), Pattern(3));
    EXPECT_EQ(Run(Command::Encrypt, {Name(At(u"next.txt")), Name(At(u"next.txt.dvp"))}),
              Then(EncryptDialogs(Name(At(u"next.txt"))), kEncrypting));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileFailureTest,
    testing::Values(FailureCase{"EncryptInputMissing", Command::Encrypt, false, true, true},
                    FailureCase{"DecryptInputMissing", Command::Decrypt, false, true, true},
                    FailureCase{"EncryptOutputFolderMissing", Command::Encrypt, true, false, false},
                    FailureCase{"DecryptOutputFolderMissing", Command::Decrypt, true, false,
                                false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---- Files dropped on the window or named on the command line ----

const std::u16string kWaitingSuffix = u"（输入密钥后按 Enter）";

class DroppedFilesTest : public FileCommandsTest {};

// One file goes the buttons' way from the save dialog on: no open dialog.
TEST_F(DroppedFilesTest, OneFileTakesTheCommandItsNameCallsFor) {
    const Bytes plain = Pattern(21);
    Write(At(u"报告.txt"), plain);
    EXPECT_EQ(
        Drop({At(u"报告.txt")}, {Name(At(u"报告.txt.dvp"))}),
        Then({SaveDialogEvent(kEncryptSaveTitle, kDvp, Name(At(u"报告.txt.dvp")))}, kEncrypting));
    EXPECT_EQ(Read(At(u"报告.txt.dvp")), Encrypted(plain, Key({0x61, 0x62, 0x63}), 128));

    EXPECT_EQ(Drop({At(u"报告.txt.dvp")}, {Name(At(u"back.txt"))}),
              Then({SaveDialogEvent(kDecryptSaveTitle, kAll, Name(At(u"报告.txt")))}, kDecrypting));
    EXPECT_EQ(Read(At(u"back.txt")), plain);

    // Cancelling the save dialog ends it all, as with the buttons.
    EXPECT_EQ(Drop({At(u"报告.txt")}, {u""}),
              (Events{SaveDialogEvent(kEncryptSaveTitle, kDvp, Name(At(u"报告.txt.dvp")))}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"back.txt", "报告.txt", "报告.txt.dvp"}));
}

TEST_F(DroppedFilesTest, FilesWaitForTheKeyThenEnterRunsThem) {
    window.keyText = u"";
    Write(At(u"a.txt"), Pattern(5));
    EXPECT_EQ(
        Drop({At(u"a.txt")}),
        (Events{MessageEvent(kNoKeyText),
                CaptionEvent(u"Zelvora - 等待密钥：a.txt" + kWaitingSuffix), FocusKeyBoxEvent()}));
    EXPECT_EQ(commands.WaitingFiles(), std::vector<std::u16string>{Name(At(u"a.txt"))});

    // Enter with the key box still empty: told again, and the file still waits.
    window.events.clear();
    EXPECT_TRUE(commands.RunWaitingFiles());
    EXPECT_EQ(window.events, (Events{MessageEvent(kNoKeyText), FocusKeyBoxEvent()}));
    EXPECT_EQ(commands.WaitingFiles().size(), 1u);

    window.keyText = u"abc";
    window.events.clear();
    window.dialogAnswers = {Name(At(u"a.txt.dvp"))};
    EXPECT_TRUE(commands.RunWaitingFiles());
    EXPECT_EQ(window.events,
              Then({CaptionEvent(kAppTitle),
                    SaveDialogEvent(kEncryptSaveTitle, kDvp, Name(At(u"a.txt.dvp")))},
                   kEncrypting));
    EXPECT_EQ(Read(At(u"a.txt.dvp")), Encrypted(Pattern(5), Key({0x61, 0x62, 0x63}), 128));
    EXPECT_TRUE(commands.WaitingFiles().empty());
    EXPECT_FALSE(commands.RunWaitingFiles()) << "nothing waits any more";
}

// A file button pressed meanwhile is another command: what waits keeps waiting
// for Enter in the key box (the window shows the status again afterwards).
TEST_F(DroppedFilesTest, ANewDropReplacesWhatWaitsAndAFileButtonLeavesIt) {
    window.keyText = u"";
    Drop({At(u"one.txt")});
    EXPECT_EQ(Drop({At(u"two.txt"), At(u"three.txt")}),
              (Events{MessageEvent(kNoKeyText),
                      CaptionEvent(u"Zelvora - 等待密钥：2 个文件" + kWaitingSuffix),
                      FocusKeyBoxEvent()}));
    EXPECT_EQ(commands.WaitingFiles(),
              (std::vector<std::u16string>{Name(At(u"two.txt")), Name(At(u"three.txt"))}));

    window.keyText = u"abc";
    window.events.clear();
    commands.cmdFileEncrypt_Click();  // the open dialog cancelled
    EXPECT_EQ(window.events, (Events{OpenDialogEvent(u"File to Encrypt", u"*.*|*.*")}));
    EXPECT_EQ(commands.WaitingFiles(),
              (std::vector<std::u16string>{Name(At(u"two.txt")), Name(At(u"three.txt"))}));
}

// Files that join (a second start of the program with another file opened in
// Explorer) come after those that wait for the key, instead of replacing them.
TEST_F(DroppedFilesTest, JoiningFilesAreAddedToWhatWaits) {
    window.keyText = u"";
    Drop({At(u"one.dvp")});
    window.events.clear();
    commands.FilesArrived({Name(At(u"two.dvp"))}, true);
    EXPECT_EQ(window.events, (Events{MessageEvent(kNoKeyText),
                                     CaptionEvent(u"Zelvora - 等待密钥：2 个文件" + kWaitingSuffix),
                                     FocusKeyBoxEvent()}));
    EXPECT_EQ(commands.WaitingFiles(),
              (std::vector<std::u16string>{Name(At(u"one.dvp")), Name(At(u"two.dvp"))}));
}

TEST_F(DroppedFilesTest, AFolderAloneIsRefusedKeyOrNot) {
    fs::create_directory(At(u"资料"));
    Write(At(u"资料") / "inside.txt", Pattern(3));
    const Events refused = {MessageEvent(
        u"“" + Name(At(u"资料")) + u"”是文件夹，不能加密或解密。\r\n请拖入文件夹中的文件。",
        MessageIcon::Exclamation)};
    for (const std::u16string key : {u"abc", u""}) {
        window.keyText = key;
        EXPECT_EQ(Drop({At(u"资料")}), refused);
        EXPECT_TRUE(commands.WaitingFiles().empty());
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"资料", "资料/inside.txt"}));
}

// Several files: each beside itself under its proposed name, no save dialog;
// an existing name only after the replace question; one closing list.
TEST_F(DroppedFilesTest, SeveralFilesAreWrittenBesideThemselvesWithOneList) {
    const Bytes key = Key({0x61, 0x62, 0x63});
    Write(At(u"new.txt"), Pattern(10));
    Write(At(u"back.txt.dvp"), Encrypted(Pattern(30), key, 128));
    Write(At(u"kept.txt"), Pattern(40));
    Write(At(u"kept.txt.dvp"), Pattern(7));  // the user says 否 to replacing it
    Write(At(u"replaced.txt"), Pattern(50));
    Write(At(u"replaced.txt.dvp"), Pattern(9));  // the user says 是
    fs::create_directory(At(u"folder"));

    const Events events = Drop(
        {At(u"new.txt"), At(u"back.txt.dvp"), At(u"kept.txt"), At(u"folder"), At(u"replaced.txt")},
        {}, {Answer::No, Answer::Yes});
    const auto question = [&](const std::u16string& name) {
        return QuestionEvent(u"“" + Name(At(name)) + u"”已存在。\r\n要替换它吗？",
                             MessageIcon::Exclamation, Answer::No);
    };
    const Events expected = {
        StatusEvent(kEncryptingFileStatus),
        StatusEvent(kDecryptingFileStatus),
        question(u"kept.txt.dvp"),
        question(u"replaced.txt.dvp"),
        StatusEvent(kEncryptingFileStatus),
        CaptionEvent(kAppTitle),
        MessageEvent(u"已写入 3 个文件：\r\n" + Name(At(u"new.txt.dvp")) + u"\r\n" +
                         Name(At(u"back.txt")) + u"\r\n" + Name(At(u"replaced.txt.dvp")) +
                         u"\r\n\r\n未写入或有问题的 2 个文件：\r\n" + Name(At(u"kept.txt")) +
                         u"：已有同名文件“" + Name(At(u"kept.txt.dvp")) + u"”，未替换\r\n" +
                         Name(At(u"folder")) + u"：是文件夹，文件夹不会被处理",
                     MessageIcon::Exclamation),
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(Read(At(u"new.txt.dvp")), Encrypted(Pattern(10), key, 128));
    EXPECT_EQ(Read(At(u"back.txt")), Pattern(30));
    EXPECT_EQ(Read(At(u"kept.txt.dvp")), Pattern(7)) << "never replaced without a yes";
    EXPECT_EQ(Read(At(u"replaced.txt.dvp")), Encrypted(Pattern(50), key, 128));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"back.txt", "back.txt.dvp", "folder", "kept.txt",
                                                   "kept.txt.dvp", "new.txt", "new.txt.dvp",
                                                   "replaced.txt", "replaced.txt.dvp"}));
}

// What fails is named with its reason in the closing list; the engine's own
// complaint goes there too instead of into a box of its own.
TEST_F(DroppedFilesTest, FailuresAreListedWithTheirReasons) {
    Write(At(u"ok.txt"), Pattern(3));
    Write(At(u"short.dvp"), Pattern(17));
    // Under another key; the file of the decrypted name is kept.
    Write(At(u"other key.dvp"), Encrypted(Pattern(20), Key({0x78}), 128));
    Write(At(u"other key"), Pattern(4));

    Events events =
        Drop({At(u"ok.txt"), At(u"missing.txt"), At(u"short.dvp"), At(u"other key.dvp")}, {},
             {Answer::Yes});
    ASSERT_EQ(events.size(), 7u) << testing::PrintToString(events);
    EXPECT_EQ(Then({events.begin(), events.begin() + 6}, {}),
              (Events{StatusEvent(kEncryptingFileStatus), StatusEvent(kEncryptingFileStatus),
                      StatusEvent(kDecryptingFileStatus),
                      QuestionEvent(u"“" + Name(At(u"other key")) + u"”已存在。\r\n要替换它吗？",
                                    MessageIcon::Exclamation, Answer::No),
                      StatusEvent(kDecryptingFileStatus), CaptionEvent(kAppTitle)}));
    const WindowEvent& list = events[6];
    EXPECT_EQ(list.kind, EventKind::Message);
    EXPECT_EQ(list.icon, MessageIcon::Exclamation);
    const std::u16string written = u"已写入 1 个文件：\r\n" + Name(At(u"ok.txt.dvp")) +
                                   u"\r\n\r\n未写入或有问题的 3 个文件：\r\n";
    EXPECT_EQ(ToDisplay(list.text.substr(0, written.size())), ToDisplay(written));
    const std::u16string missing =
        u"\r\n" + Name(At(u"missing.txt")) + u"：无法读取文件： " + Name(At(u"missing.txt"));
    EXPECT_NE(list.text.find(missing), std::u16string::npos) << ToDisplay(list.text);
    EXPECT_NE(list.text.find(u"\r\n" + Name(At(u"short.dvp")) +
                             u"：File Size Error - "
                             u"ciphertext file not a multiple of block size"),
              std::u16string::npos)
        << ToDisplay(list.text);
    EXPECT_NE(list.text.find(u"\r\n" + Name(At(u"other key.dvp")) +
                             u"：密钥或密钥长度不对，未写入（warning - incorrect length "
                             u"field in decrypted file. Wrong key or keysize?）"),
              std::u16string::npos)
        << ToDisplay(list.text);
    EXPECT_EQ(Read(At(u"other key")), Pattern(4)) << "a wrong key never replaces a file";
    EXPECT_EQ(Listing(), (std::vector<std::string>{"ok.txt", "ok.txt.dvp", "other key",
                                                   "other key.dvp", "short.dvp"}));

    // Outside a batch the engine speaks for itself again.
    window.events.clear();
    window.dialogAnswers = {Name(At(u"short"))};
    Drop({At(u"short.dvp")}, {Name(At(u"short"))});
    EXPECT_EQ(window.events, Then({SaveDialogEvent(kDecryptSaveTitle, kAll, Name(At(u"short")))},
                                  {StatusEvent(kDecryptingFileStatus), MessageEvent(kBadLength),
                                   CaptionEvent(kAppTitle)}));
}

// A folder under the output's name can never be replaced by a file, so it is
// never asked about: in a batch it is listed with its reason and the others go
// on; alone, the user is told after the save dialog and nothing begins.
TEST_F(DroppedFilesTest, AFolderUnderTheOutputNameIsNeverOfferedForReplacement) {
    const Bytes key = Key({0x61, 0x62, 0x63});
    Write(At(u"a.txt"), Pattern(5));
    fs::create_directory(At(u"a.txt.dvp"));
    Write(At(u"a.txt.dvp") / "inside", Pattern(2));
    Write(At(u"b.txt"), Pattern(6));
    Write(At(u"c.dvp"), Encrypted(Pattern(7), key, 128));
    fs::create_directory(At(u"c"));
    const std::vector<std::string> before = Listing();

    // Were a question asked, these would answer it.
    const Events events =
        Drop({At(u"a.txt"), At(u"b.txt"), At(u"c.dvp")}, {}, {Answer::Yes, Answer::Yes});
    EXPECT_EQ(events,
              Then(kEncrypting,
                   {MessageEvent(u"已写入 1 个文件：\r\n" + Name(At(u"b.txt.dvp")) +
                                     u"\r\n\r\n未写入或有问题的 2 个文件：\r\n" +
                                     Name(At(u"a.txt")) + u"：未写入“" + Name(At(u"a.txt.dvp")) +
                                     u"”，" + kFolderNameText + u"\r\n" + Name(At(u"c.dvp")) +
                                     u"：未写入“" + Name(At(u"c")) + u"”，" + kFolderNameText,
                                 MessageIcon::Exclamation)}));
    EXPECT_EQ(Read(At(u"b.txt.dvp")), Encrypted(Pattern(6), key, 128));
    fs::remove(At(u"b.txt.dvp"));
    EXPECT_EQ(Listing(), before);

    for (const Command command : {Command::Encrypt, Command::Decrypt}) {
        const fs::path input = command == Command::Encrypt ? At(u"a.txt") : At(u"c.dvp");
        const fs::path output = command == Command::Encrypt ? At(u"a.txt.dvp") : At(u"c");
        SCOPED_TRACE(output.string());
        const Events dialogs = command == Command::Encrypt ? EncryptDialogs(Name(input))
                                                           : DecryptDialogs(Name(output));
        const size_t runs = window.workRuns.size();
        EXPECT_EQ(Run(command, {Name(input), Name(output)}),
                  Then(dialogs, {NeverWrittenEvent(Name(output), kFolderNameText)}));
        EXPECT_EQ(window.workRuns.size(), runs) << "no work begun";
        EXPECT_EQ(Listing(), before);
    }
}

}  // namespace

// ---- The work on the window's worker: progress, cancel, closing ----

namespace {

// The file work of the window, as the window's worker would see it.
class FileWorkTest : public DroppedFilesTest {};

// The engine runs inside RunFileWork, named by the input's file name, and its
// progress reaches the input's length; what it says is shown only after the
// work, before the status goes, in the engine's own words and without an icon,
// like every message of the engine.
TEST_F(FileWorkTest, WorkRunsThroughTheWindowAndSpeaksAfterwards) {
    const Bytes plain = Pattern(4'000'021);
    Write(At(u"大.txt"), plain);
    EXPECT_EQ(Run(Command::Encrypt, {Name(At(u"大.txt")), Name(At(u"大.txt.dvp"))}),
              Then(EncryptDialogs(Name(At(u"大.txt"))), kEncrypting));
    ASSERT_EQ(window.workRuns.size(), 1u);
    EXPECT_EQ(window.workRuns[0].fileName, u"大.txt");
    EXPECT_EQ(window.workRuns[0].done, 4'000'021u);
    EXPECT_EQ(window.workRuns[0].total, 4'000'021u);

    // A message of the engine, told on the worker, comes out after the work.
    Write(At(u"bad.dvp"), Pattern(17));
    const Events events = Run(Command::Decrypt, {Name(At(u"bad.dvp")), Name(At(u"bad"))});
    EXPECT_EQ(window.touchedDuringWork, 0);
    EXPECT_EQ(events, Then(DecryptDialogs(Name(At(u"bad"))),
                           {StatusEvent(kDecryptingFileStatus), MessageEvent(kBadLength),
                            CaptionEvent(kAppTitle)}));
    EXPECT_EQ(window.workRuns.back().fileName, u"bad.dvp");
}

// Each run tells the window whether it ended in a failure the user is then
// told about (the taskbar button shows it as an error meanwhile): a written
// file or a cancel does not; an unreadable input, a refused size, a wrong key
// and the input chosen as its own output do.
TEST_F(FileWorkTest, TheWorkSaysWhetherItFailed) {
    Write(At(u"ok.txt"), Pattern(3));
    Write(At(u"short.dvp"), Pattern(17));
    Write(At(u"other key.dvp"), Encrypted(Pattern(20), Key({0x78}), 128));
    Drop({At(u"ok.txt"), At(u"missing.txt"), At(u"short.dvp"), At(u"other key.dvp")});
    const std::u16string same = Name(At(u"other key.dvp"));
    Run(Command::Decrypt, {same, same});
    window.beforeWork = [](FileWorkLink& link) { link.stop = true; };
    Run(Command::Encrypt, {Name(At(u"ok.txt")), Name(At(u"again.dvp"))});

    std::vector<std::pair<std::u16string, bool>> failed;
    for (const auto& run : window.workRuns) failed.emplace_back(run.fileName, run.failed);
    EXPECT_EQ(failed, (std::vector<std::pair<std::u16string, bool>>{{u"ok.txt", false},
                                                                    {u"missing.txt", true},
                                                                    {u"short.dvp", true},
                                                                    {u"other key.dvp", true},
                                                                    {u"other key.dvp", true},
                                                                    {u"ok.txt", false}}));
}

// Cancel: no message, the status goes, an existing output byte for byte as it
// was, no temporary file; for both commands.
TEST_F(FileWorkTest, CancelledWorkLeavesEverythingAsItWas) {
    const Bytes key = Key({0x61, 0x62, 0x63});
    Write(At(u"in.txt"), Pattern(9'000'000));
    Write(At(u"in.txt.dvp"), Pattern(33));
    Write(At(u"c.dvp"), Encrypted(Pattern(100), key, 128));
    Write(At(u"c"), Pattern(3));
    window.beforeWork = [](FileWorkLink& link) { link.stop = true; };

    EXPECT_EQ(Run(Command::Encrypt, {Name(At(u"in.txt")), Name(At(u"in.txt.dvp"))}),
              Then(EncryptDialogs(Name(At(u"in.txt"))), kEncrypting));
    EXPECT_EQ(Run(Command::Decrypt, {Name(At(u"c.dvp")), Name(At(u"c"))}),
              Then(DecryptDialogs(Name(At(u"c"))), kDecrypting));

    EXPECT_EQ(Read(At(u"in.txt.dvp")), Pattern(33));
    EXPECT_EQ(Read(At(u"c")), Pattern(3));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"c", "c.dvp", "in.txt", "in.txt.dvp"}));
}

// Cancel pressed once the result had begun to take its place: the engine let
// it finish, and the window says the file is written rather than nothing.
TEST_F(FileWorkTest, CancelThatCameTooLateIsSaid) {
    Write(At(u"in.txt"), Pattern(100));
    window.afterWork = [](FileWorkLink& link) { link.stop = true; };
    EXPECT_EQ(Run(Command::Encrypt, {Name(At(u"in.txt")), Name(At(u"in.txt.dvp"))}),
              Then(EncryptDialogs(Name(At(u"in.txt"))),
                   {StatusEvent(kEncryptingFileStatus),
                    MessageEvent(u"取消得太晚：“" + Name(At(u"in.txt.dvp")) +
                                     u"”已在写入的最后一步，现已写好。",
                                 MessageIcon::Information),
                    CaptionEvent(kAppTitle)}));
    EXPECT_EQ(Read(At(u"in.txt.dvp")), Encrypted(Pattern(100), Key({0x61, 0x62, 0x63}), 128));
}

// The replaced file had other names (hard links): they still show the old
// content, which the user is told, alone or in a batch's list, of one name as
// of one.
TEST_F(FileWorkTest, OtherNamesOfTheReplacedFileAreSaid) {
    const std::u16string remark = u"原文件另有 1 个名称（硬链接），这个名称下仍是原来的内容。";
    const std::u16string remarkOfTwo = u"原文件另有 2 个名称（硬链接），这些名称下仍是原来的内容。";
    Write(At(u"a.txt"), Pattern(10));
    Write(At(u"a.txt.dvp"), Pattern(3));
    fs::create_hard_link(At(u"a.txt.dvp"), At(u"backup"));
    EXPECT_EQ(Run(Command::Encrypt, {Name(At(u"a.txt")), Name(At(u"a.txt.dvp"))}),
              Then(EncryptDialogs(Name(At(u"a.txt"))),
                   {StatusEvent(kEncryptingFileStatus),
                    MessageEvent(u"已写入“" + Name(At(u"a.txt.dvp")) + u"”。" + remark,
                                 MessageIcon::Information),
                    CaptionEvent(kAppTitle)}));
    EXPECT_EQ(Read(At(u"backup")), Pattern(3));

    Write(At(u"b.txt"), Pattern(20));
    Write(At(u"b.txt.dvp"), Pattern(4));
    fs::create_hard_link(At(u"b.txt.dvp"), At(u"backup2"));
    fs::create_hard_link(At(u"b.txt.dvp"), At(u"backup3"));
    const Events events = Drop({At(u"b.txt"), At(u"a.txt")}, {}, {Answer::Yes, Answer::Yes});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(),
              MessageEvent(u"已写入 2 个文件：\r\n" + Name(At(u"b.txt.dvp")) + u"（" + remarkOfTwo +
                               u"）\r\n" + Name(At(u"a.txt.dvp")),
                           MessageIcon::Information));
    EXPECT_EQ(Read(At(u"backup2")), Pattern(4));
}

// Cancel in a batch stops the batch: the files before it are written, the one
// it stopped and those after are listed as such, and nothing after is asked.
TEST_F(FileWorkTest, CancelStopsTheBatch) {
    Write(At(u"one.txt"), Pattern(10));
    Write(At(u"two.txt"), Pattern(20));
    Write(At(u"three.txt"), Pattern(30));
    Write(At(u"three.txt.dvp"), Pattern(3));  // would be asked about
    int runs = 0;
    window.beforeWork = [&](FileWorkLink& link) {
        if (++runs == 2) link.stop = true;
    };
    const Events events = Drop({At(u"one.txt"), At(u"two.txt"), At(u"three.txt")});
    const Events expected = {
        StatusEvent(kEncryptingFileStatus),
        StatusEvent(kEncryptingFileStatus),
        CaptionEvent(kAppTitle),
        MessageEvent(u"已写入 1 个文件：\r\n" + Name(At(u"one.txt.dvp")) +
                         u"\r\n\r\n未写入或有问题的 2 个文件：\r\n" + Name(At(u"two.txt")) +
                         u"：已取消，未写入\r\n" + Name(At(u"three.txt")) + u"：未处理（已取消）",
                     MessageIcon::Exclamation),
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(Read(At(u"three.txt.dvp")), Pattern(3));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"one.txt", "one.txt.dvp", "three.txt",
                                                   "three.txt.dvp", "two.txt"}));
}

// Closing the window mid-way: the work is stopped and nothing more is shown,
// neither a failure nor the batch's list.
TEST_F(FileWorkTest, ClosingTheWindowShowsNothingMore) {
    Write(At(u"a.txt"), Pattern(10));
    Write(At(u"b.txt"), Pattern(10));
    window.beforeWork = [&](FileWorkLink& link) {
        window.closing = true;
        link.stop = true;
    };
    EXPECT_EQ(Drop({At(u"a.txt"), At(u"b.txt")}),
              (Events{StatusEvent(kEncryptingFileStatus), CaptionEvent(kAppTitle)}));
    window.closing = false;
    // A failure that came before the stop took effect is not shown either.
    window.beforeWork = [&](FileWorkLink&) { window.closing = true; };
    EXPECT_EQ(Run(Command::Encrypt, {Name(At(u"missing.txt")), Name(At(u"out.dvp"))}),
              Then(EncryptDialogs(Name(At(u"missing.txt"))), kEncrypting));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

}  // namespace

namespace {

// Closed during the first file of a batch: the rest are neither worked on nor asked about.
TEST_F(FileWorkTest, ClosingDuringABatchLeavesTheRestAlone) {
    Write(At(u"a.txt"), Pattern(10));
    Write(At(u"b.txt"), Pattern(10));
    Write(At(u"b.txt.dvp"), Pattern(4));
    window.beforeWork = [&](FileWorkLink&) { window.closing = true; };
    EXPECT_EQ(Drop({At(u"a.txt"), At(u"b.txt")}),
              (Events{StatusEvent(kEncryptingFileStatus), CaptionEvent(kAppTitle)}));
    EXPECT_EQ(window.workRuns.size(), 1u);
    EXPECT_EQ(Read(At(u"b.txt.dvp")), Pattern(4));
}

}  // namespace
