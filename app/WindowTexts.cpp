/*
 * Holds the wording the user sees: captions, prompts, dialog titles, questions, failure reports
 * and the closing list of a batch. Fixed texts are constants; the others are built by functions
 * that only join their arguments into a string and keep no state. Short phrases are nested in
 * longer ones: FileProblemText gives the reason inside FileFailureText, WaitingFilesText is shared
 * by the questions and the progress line, and Refusal words a second-format refusal for both a
 * single message and a batch line. A change to an inner phrase therefore shows in each text around
 * it.
 */
#include "app/WindowTexts.h"

#include "common/TextForms.h"

// ---- The caption ----

const char16_t kAppTitle[] = u"Zelvora";
// cmdEncrypt_Click shows this twice in a run, before the cipher works and again while the result
// becomes hexadecimal.
const char16_t kConvertingTextStatus[] = u"Converting Text";
const char16_t kEncryptingDataStatus[] = u"Encrypting Data";
const char16_t kDecryptingDataStatus[] = u"Decrypting Data";
const char16_t kEncryptingFileStatus[] = u"Encrypting File";
const char16_t kDecryptingFileStatus[] = u"Decrypting File";
const char16_t kDerivingKeyStatus[] = u"正在由密码生成密钥…";
const char16_t kEncryptedTooLongStatus[] = u"结果太长：请用 加密文件 或 zelvora-cli encrypt-text";
const char16_t kDecryptedTooLongStatus[] = u"结果太长：请用 解密文件 或 zelvora-cli decrypt-text";

// One file is named, several are only counted: with count 1 and "a.txt" the caption says
// 等待密钥：a.txt, with count 3 it says 等待密钥：3 个文件.
std::u16string WaitingForKeyStatus(const std::u16string& fileName, size_t count) {
    const std::u16string what = count == 1 ? fileName : DecimalText(count) + u" 个文件";
    return u"等待密钥：" + what + u"（输入密钥后按 Enter）";
}

// ---- Asking for what is missing ----

const char16_t kNoKeyText[] = u"请输入密码";
const char16_t kNoDataToEncrypt[] = u"请输入要加密数据";
const char16_t kNoDataToDecrypt[] = u"请输入要解密数据";
// The text commands show this when HexToBytes returns 0, that is, when no byte came out of the
// text.
const char16_t kNotHex[] = u"Text not Hex data";
// The space at the end of the first line is the text box's own.
const char16_t kTooLargeForTextBox[] =
    u"Can not assign a String larger than 64k \r\n"
    u"to the Text property of a TextBox control.\r\n"
    u"If you need to support Strings longer than 64k,\r\n"
    u"you can use a RichTextBox control instead.";

// ---- The file dialogs ----

const char16_t kEncryptInputTitle[] = u"File to Encrypt";
const char16_t kEncryptOutputTitle[] = u"Save Encrypted Data As ...";
const char16_t kDecryptInputTitle[] = u"File to Decrypt";
const char16_t kDecryptOutputTitle[] = u"Save Decrypted Data As ...";
const char16_t kAllFilesFilter[] = u"*.*|*.*";
// Label and pattern alternate between the bars, so this holds two pairs, with the encrypted files'
// pattern ahead of the one for all files.
const char16_t kEncryptedFilesFilter[] = u"*.dvp|*.dvp|*.*|*.*";

// ---- Questions ----

namespace {
// One file is 它, more are 它们.
const char16_t* ItOrThem(size_t count) { return count == 1 ? u"它" : u"它们"; }
}  // namespace

std::u16string ReplaceQuestion(const std::u16string& path) {
    return u"“" + path + u"”已存在。\r\n要替换它吗？";
}

// The text states that no file has been written yet, so it has to be asked before the output is
// put in place. The caller's account of what went wrong, said, stands first as a paragraph of its
// own.
std::u16string WriteAnywayQuestion(const std::u16string& said, const std::u16string& output) {
    return said +
           u"\r\n\r\n还没有写入任何文件：用这个密钥解密出的数据很可能是乱码。\r\n仍要把它写入“" +
           output + u"”吗？";
}

std::u16string KeyLossQuestion(const std::u16string& firstLost, const std::u16string& becomes) {
    return u"密钥中有字符不能用 GBK 编码表示（例如“" + firstLost + u"”会变成“" + becomes +
           u"”），密钥因此变弱。\r\n是否继续？";
}

// The count covers all lost characters, but just the first is shown with its replacement, so the
// question stays short however many there are.
std::u16string DataLossQuestion(size_t lostCount, const std::u16string& firstLost,
                                const std::u16string& becomes) {
    return u"数据中有 " + DecimalText(lostCount) + u" 个字符不能用 GBK 编码保存（例如“" +
           firstLost + u"”加密后会变成“" + becomes + u"”），无法还原。\r\n是否继续加密？";
}

// counted has to be the part of the key that fits in keyBits / 8 bytes, since the sentence quotes
// it as such. For a key of 20 bytes at 128 bits the text says 20 bytes, of which the first 128 / 8
// = 16 are used.
std::u16string LongKeyQuestion(size_t keyBytes, int32_t keyBits, const std::u16string& counted) {
    return u"密钥有 " + DecimalText(keyBytes) + u" 个字节（GBK 编码），" + DecimalText(keyBits) +
           u" 位密钥只用前 " + DecimalText(keyBits / 8) + u" 个字节（“" + counted +
           u"”），其后的字符不起作用：只在其后不同的密钥是同一个密钥。\r\n是否继续？";
}

std::u16string StopAndCloseQuestion(size_t waiting) {
    std::u16string question = u"文件还在处理中。\r\n要停止处理并关闭 Zelvora 吗？";
    // With nothing waiting the question ends at the line above; with 2 waiting, a line in brackets
    // adds that 2 more files wait and will not be processed.
    if (waiting > 0)
        question +=
            u"\r\n（" + WaitingFilesText(waiting) + u"，" + ItOrThem(waiting) + u"不会被处理。）";
    return question;
}

// Meant for at least one waiting file: there is no separate wording for 0, which would be spelled
// out as a number like the rest.
std::u16string DropWaitingQuestion(size_t waiting) {
    return u"已取消当前文件。\r\n" + WaitingFilesText(waiting) + u"，也放弃" + ItOrThem(waiting) +
           u"吗？";
}

// ---- A file that could not be used ----

namespace {

// The error number is kept beside the plain words so that the exact cause can still be looked up:
// NoAccess with code 5 gives 没有访问权限（系统错误 5）.
std::u16string SystemErrorText(const SystemError& system) {
    const std::u16string number = u"（系统错误 " + DecimalText(system.code) + u"）";
    switch (system.kind) {
    case SystemErrorKind::NotFound:
        return u"找不到这个文件或文件夹" + number;
    case SystemErrorKind::NoAccess:
        return u"没有访问权限" + number;
    case SystemErrorKind::InUse:
        return u"文件正被另一个程序使用" + number;
    case SystemErrorKind::DiskFull:
        return u"磁盘空间不足" + number;
    case SystemErrorKind::ReadOnly:
        return u"磁盘或文件系统是只读的" + number;
    case SystemErrorKind::NameTooLong:
        return u"名称太长" + number;
    case SystemErrorKind::DeviceError:
        return u"设备读写出错" + number;
    case SystemErrorKind::Other:
        break;
    }
    // The system's own words, in the user's language on Windows.
    const std::u16string words = SystemErrorWords(system.code, SystemWordsLanguage::UserLanguage);
    // Without words from the system the number becomes the whole message, so the reason is not
    // left empty.
    if (words.empty()) return u"系统错误 " + DecimalText(system.code);
    return words + number;
}

}  // namespace

// Gives a phrase without a closing full stop, because it is placed inside longer sentences. system
// matters for FileProblem::System; the other named problems ignore it.
std::u16string FileProblemText(FileProblem problem, const SystemError& system) {
    switch (problem) {
    case FileProblem::System:
        return SystemErrorText(system);
    case FileProblem::FileShrank:
        return u"文件在读取期间变短了";
    case FileProblem::FileChanged:
        return u"文件在读取期间被改动了";
    case FileProblem::ForeignLink:
        return u"这是另一个用户在公用文件夹中建立的链接，不会跟随它";
    case FileProblem::Folder:
        return u"这个名字是一个文件夹，不是文件";
    case FileProblem::SpecialFile:
        return u"这个名字是一个设备、管道或套接字，不是普通文件，不会被替换";
    case FileProblem::Device:
        return u"这是一个字符设备，可能永远读不完；能读取的是文件、磁盘和分区、管道和终端";
    case FileProblem::Appeared:
        return u"生成结果期间出现了同名文件，它保持不变";
    case FileProblem::NotReplaced:
        return u"已有同名文件，而这个结果不能替换它，它保持不变";
    case FileProblem::HiddenName:
        return u"这个名字下有系统不显示的东西（例如指向不存在的文件的符号链接），不会被替换";
    case FileProblem::NoPipeWriter:
        return u"没有程序向这个管道写入数据";
    case FileProblem::FileTooLarge:
        return u"文件太大：超过了这个进程或文件系统允许的大小";
    case FileProblem::OutputIsInput:
        return u"输出就是输入文件本身";
    case FileProblem::Stopped:
        return u"已按要求停止";
    }
    // Reached only by a value outside the cases above; it is reported by its system error. With no
    // default in the switch, compilers that check enums can point out a problem added without a
    // text.
    return SystemErrorText(system);
}

// An action other than Read is worded as a failure to write.
std::u16string FileFailureText(const FileError& error) {
    std::u16string text = error.GetAction() == FileError::Action::Read ? u"无法读取文件：\r\n"
                                                                       : u"无法写入文件：\r\n";
    text += error.Path().u16string();
    text += u"\r\n\r\n原因：" + FileProblemText(error.Problem(), error.System());
    return text;
}

std::u16string SelfDecryptText(const std::u16string& path) {
    return u"解密后的文件不能保存为被解密的文件本身：\r\n" + path + u"\r\n请另选一个文件名。";
}

// The full stop after why is added here, so why must come without one.
std::u16string NeverWrittenText(const std::u16string& output, const std::u16string& why) {
    return u"无法写入“" + output + u"”：\r\n" + why + u"。\r\n请另选一个文件名。";
}

std::u16string FolderRefusedText(const std::u16string& path) {
    return u"“" + path + u"”是文件夹，不能加密或解密。\r\n请拖入文件夹中的文件。";
}

// ---- A file's work done ----

std::u16string RemarksText(const ReplaceRemarks& remarks) {
    // Each remark is a complete sentence with its own full stop, so they can follow one another in
    // whatever combination applies. With no remark the result is empty, and WrittenText then ends
    // after its first sentence.
    std::u16string text;
    if (remarks.ownerNotKept) text += u"原文件属于另一个用户或组，新文件现在属于你。";
    if (remarks.extrasNotKept) text += u"原文件的访问控制列表、扩展属性或数据流没有全部保留下来。";
    if (remarks.otherNames > 0)
        text += u"原文件另有 " + DecimalText(remarks.otherNames) + u" 个名称（硬链接），" +
                (remarks.otherNames == 1 ? u"这个" : u"这些") + u"名称下仍是原来的内容。";
    return text;
}

std::u16string WrittenText(const std::u16string& output, const ReplaceRemarks& remarks) {
    return u"已写入“" + output + u"”。" + RemarksText(remarks);
}

std::u16string CancelCameLateText(const std::u16string& output) {
    return u"取消得太晚：“" + output + u"”已在写入的最后一步，现已写好。";
}

std::u16string WaitingFilesText(size_t count) {
    return u"另有 " + DecimalText(count) + u" 个文件在等待";
}

// With 2 files waiting, "a.txt" becomes a.txt（另有 2 个文件在等待）; with none the name stands alone.
std::u16string ProgressFileText(const std::u16string& fileName, size_t waiting) {
    if (waiting == 0) return fileName;
    return fileName + u"（" + WaitingFilesText(waiting) + u"）";
}

// ---- The second format ----

bool IsFormat2Refusal(cRijndael::FileOutcome outcome) {
    // The three outcomes answered with true are the ones Refusal has words for, so the two
    // switches must change together.
    switch (outcome) {
    case cRijndael::FileOutcome::WrongKeyCertain:
    case cRijndael::FileOutcome::Damaged:
    case cRijndael::FileOutcome::HeaderRefused:
        return true;
    case cRijndael::FileOutcome::Written:
    case cRijndael::FileOutcome::WrongKeyNotWritten:
    case cRijndael::FileOutcome::WrongKeyWritten:
    case cRijndael::FileOutcome::SizeError:
    case cRijndael::FileOutcome::OutputIsInput:
    case cRijndael::FileOutcome::Cancelled:
        break;
    }
    return false;
}

namespace {

// subject names what was refused; nothing says what became of the output.
std::u16string Refusal(cRijndael::FileOutcome outcome, const format2::Damage& damage,
                       const std::u16string& subject, const std::u16string& nothing) {
    // damage is read only where the outcome needs it: chunk for Damaged, header for HeaderRefused.
    // Chunk 0 is told as block 1.
    switch (outcome) {
    case cRijndael::FileOutcome::WrongKeyCertain:
        // The header's MAC settles it: no question whether to write anyway.
        return u"密钥不对：" + subject + u"不是用这个密钥加密的（这一点是确定的）。" + nothing;
    case cRijndael::FileOutcome::Damaged:
        // People count from 1; the engine counts chunks from 0.
        return subject + u"已被改动或已损坏：第 " + DecimalText(damage.chunk + 1) +
               u" 块数据没有通过校验（或在那里被截断），无法解密。" + nothing;
    case cRijndael::FileOutcome::HeaderRefused:
        // An unknown header is blamed on a newer program version; other header problems are told
        // as damage or a header cut short.
        if (damage.header == format2::HeaderProblem::Unknown)
            return subject + u"是由更新版本的 Zelvora 加密的，这个版本读不懂它的格式，无法解密。" +
                   nothing;
        return subject + u"开头的格式信息已损坏（或不完整），无法解密。" + nothing;
    default:
        break;
    }
    // An outcome that is no refusal gives an empty string, without subject or nothing in it.
    return {};
}

}  // namespace

// An empty file name marks a text from the data box, which is how DecryptTextFormat2 calls this;
// otherwise the name is quoted as the subject.
std::u16string Format2RefusalText(cRijndael::FileOutcome outcome, const format2::Damage& damage,
                                  const std::u16string& file) {
    // A text keeps its place in the data box; a file leaves whatever was under
    // the output's name as it was.
    if (file.empty()) return Refusal(outcome, damage, u"这段密文", u"数据区保持不变。");
    return Refusal(outcome, damage, u"“" + file + u"”", u"没有写入任何文件。");
}

// ---- A batch's closing list ----

namespace batch_line {

std::u16string NotBegun() { return u"未处理（已取消）"; }

std::u16string Folder() { return u"是文件夹，文件夹不会被处理"; }

std::u16string NeverWritten(const std::u16string& output, const std::u16string& why) {
    return u"未写入“" + output + u"”，" + why;
}

std::u16string NotReplaced(const std::u16string& output) {
    return u"已有同名文件“" + output + u"”，未替换";
}

// The plain name is enough, as BatchSummary's heading already says the files were written. The
// check on Any() avoids an empty pair of brackets after it.
std::u16string Written(const std::u16string& output, const ReplaceRemarks& remarks) {
    if (!remarks.Any()) return output;
    return output + u"（" + RemarksText(remarks) + u"）";
}

std::u16string Cancelled() { return u"已取消，未写入"; }

std::u16string WrongKeyNotWritten(const std::u16string& said) {
    return u"密钥或密钥长度不对，未写入（" + said + u"）";
}

// Says itself that the file was written, so the line also reads correctly under the heading for
// files not written or with problems.
std::u16string WrongKeyWritten(const std::u16string& output, const std::u16string& said) {
    return u"已写入“" + output + u"”，但密钥或密钥长度可能不对（" + said + u"）";
}

std::u16string Format2Refusal(cRijndael::FileOutcome outcome, const format2::Damage& damage) {
    return Refusal(outcome, damage, u"文件", u"未写入。");
}

}  // namespace batch_line

// The numbers in the headings are the lists' sizes, so each file must give exactly one line. With
// 2 written and 1 not, the result is a heading and 2 lines, a blank line, then a heading and 1
// line. An empty list leaves out its heading, and two empty lists give an empty string.
std::u16string BatchSummary(const std::vector<std::u16string>& written,
                            const std::vector<std::u16string>& notWritten) {
    std::u16string summary;
    if (!written.empty()) {
        summary += u"已写入 " + DecimalText(written.size()) + u" 个文件：";
        for (const std::u16string& line : written) summary += u"\r\n" + line;
    }
    if (!notWritten.empty()) {
        // The blank line is added only between two sections, so a batch with nothing written does
        // not start with one.
        if (!summary.empty()) summary += u"\r\n\r\n";
        summary += u"未写入或有问题的 " + DecimalText(notWritten.size()) + u" 个文件：";
        for (const std::u16string& line : notWritten) summary += u"\r\n" + line;
    }
    return summary;
}
