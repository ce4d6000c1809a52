// The window's texts. The wordings users and older versions know word for
// word are pinned here, once; every other test compares with the declarations.
// And every reason the file layer can give, as the window says it: in Chinese
// to the end (no English words of ours inside a Chinese message), naming the
// file, and each problem in words of its own.

#include "app/WindowTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <string>

#include "common/TextForms.h"

namespace {

// A name with Latin letters, so the check below sees only the window's words.
const std::u16string kName = u"D:\\Data\\report.txt.dvp";

bool HasAsciiLetter(const std::u16string& text) {
    for (const char16_t c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    return false;
}

std::u16string WithoutName(std::u16string text) {
    const size_t at = text.find(kName);
    if (at != std::u16string::npos) text.erase(at, kName.size());
    return text;
}

TEST(WindowFileTexts, EveryProblemIsSaidInChineseNamingTheFile) {
    std::map<std::u16string, FileProblem> seen;
    for (const FileProblem problem : kEveryFileProblem) {
        for (const auto action : {FileError::Action::Read, FileError::Action::Write}) {
            const std::u16string text = FileFailureText(
                FileError(action, kName, problem, {112, SystemErrorKind::DiskFull}));
            SCOPED_TRACE(static_cast<int>(problem));
            EXPECT_NE(text.find(kName), std::u16string::npos) << "the file is named";
            EXPECT_EQ(
                text.rfind(
                    action == FileError::Action::Read ? u"无法读取文件：" : u"无法写入文件：", 0),
                0u);
            EXPECT_FALSE(HasAsciiLetter(WithoutName(text)));
        }
        const std::u16string why = FileProblemText(problem, {112, SystemErrorKind::DiskFull});
        const auto [other, fresh] = seen.emplace(why, problem);
        EXPECT_TRUE(fresh) << "problems " << static_cast<int>(problem) << " and "
                           << static_cast<int>(other->second) << " share their words";
    }
}

// A system error the window knows is said in its words with the number, for
// whoever helps the user; one it does not know keeps the system's own words.
TEST(WindowFileTexts, SystemErrorsAreSaidByKindWithTheirNumber) {
    std::map<std::u16string, SystemErrorKind> seen;
    for (const SystemErrorKind kind : kEverySystemErrorKind) {
        if (kind == SystemErrorKind::Other) continue;
        const std::u16string why = FileProblemText(FileProblem::System, {5, kind});
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_FALSE(HasAsciiLetter(why)) << std::string(why.begin(), why.end());
        EXPECT_NE(why.find(u"系统错误 5"), std::u16string::npos);
        EXPECT_TRUE(seen.emplace(why, kind).second);
    }
    // A number with no text of the system's at all still says something.
    const std::u16string unknown =
        FileProblemText(FileProblem::System, {0x7fff'0001u, SystemErrorKind::Other});
    EXPECT_NE(unknown.find(u"系统错误 " + DecimalText(0x7fff'0001u)), std::u16string::npos);
}

TEST(WindowFileTexts, ASystemErrorOfNoKnownKindKeepsTheSystemsWords) {
    // Every system has words for this one (EINTR is 4, ERROR_TOO_MANY_OPEN_FILES is 4).
    const std::u16string system = SystemErrorWords(4, SystemWordsLanguage::UserLanguage);
    ASSERT_FALSE(system.empty());
    const std::u16string why = FileProblemText(FileProblem::System, {4, SystemErrorKind::Other});
    EXPECT_EQ(why, system + u"（系统错误 4）");
}

TEST(WindowTexts, TheWordsUsersKnowStayWordForWord) {
    const std::pair<std::u16string, std::u16string> pinned[] = {
        // clang-format off
        {kAppTitle,             u"Zelvora"},
        {kConvertingTextStatus, u"Converting Text"},
        {kEncryptingDataStatus, u"Encrypting Data"},
        {kDecryptingDataStatus, u"Decrypting Data"},
        {kEncryptingFileStatus, u"Encrypting File"},
        {kDecryptingFileStatus, u"Decrypting File"},
        {kNoKeyText,            u"请输入密码"},
        {kNoDataToEncrypt,      u"请输入要加密数据"},
        {kNoDataToDecrypt,      u"请输入要解密数据"},
        {kNotHex,               u"Text not Hex data"},
        {kEncryptInputTitle,    u"File to Encrypt"},
        {kEncryptOutputTitle,   u"Save Encrypted Data As ..."},
        {kDecryptInputTitle,    u"File to Decrypt"},
        {kDecryptOutputTitle,   u"Save Decrypted Data As ..."},
        {kAllFilesFilter,       u"*.*|*.*"},
        {kEncryptedFilesFilter, u"*.dvp|*.dvp|*.*|*.*"},
        {kTooLargeForTextBox,   u"Can not assign a String larger than 64k \r\n"
                                u"to the Text property of a TextBox control.\r\n"
                                u"If you need to support Strings longer than 64k,\r\n"
                                u"you can use a RichTextBox control instead."},
        // clang-format on
    };
    for (const auto& [declared, words] : pinned) EXPECT_EQ(declared, words);
}

// Counted words: one file is 它, more are 它们.
TEST(WindowTexts, WaitingFilesAreCountedInTheirWords) {
    const struct {
        size_t waiting;
        std::u16string cancel;
        std::u16string close;
    } cases[] = {
        // clang-format off
        {1, u"已取消当前文件。\r\n另有 1 个文件在等待，也放弃它吗？",
            u"文件还在处理中。\r\n要停止处理并关闭 Zelvora 吗？\r\n（另有 1 个文件在等待，它不会被处理。）"},
        {2, u"已取消当前文件。\r\n另有 2 个文件在等待，也放弃它们吗？",
            u"文件还在处理中。\r\n要停止处理并关闭 Zelvora 吗？\r\n（另有 2 个文件在等待，它们不会被处理。）"},
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DropWaitingQuestion(c.waiting), c.cancel);
        EXPECT_EQ(StopAndCloseQuestion(c.waiting), c.close);
    }
    EXPECT_EQ(StopAndCloseQuestion(0), u"文件还在处理中。\r\n要停止处理并关闭 Zelvora 吗？");
}

TEST(WindowFileTexts, DecryptingOntoItselfNamesTheFile) {
    EXPECT_EQ(SelfDecryptText(kName),
              u"解密后的文件不能保存为被解密的文件本身：\r\n" + kName + u"\r\n请另选一个文件名。");
}

}  // namespace
