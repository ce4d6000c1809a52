#pragma once
// Every text the window shows, declared once: the commands, the window and
// the tests all take them from here. A test that pins a wording (the ones
// users and older versions know word for word) does so once, in
// tests/native/app/WindowTexts_test.cpp; every other test compares with these.
//
// The window speaks Chinese to the end: the file layer and the engines give
// values (a FileError, an outcome), and the words for them are here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cipher/Format2.h"
#include "cipher/cRijndael.h"
#include "common/FileError.h"
#include "common/ReplaceRemarks.h"

// ---- The caption ----

extern const char16_t kAppTitle[];  // u"Zelvora"
// What the caption says while a command works ("Zelvora - Encrypting File").
extern const char16_t kConvertingTextStatus[];
extern const char16_t kEncryptingDataStatus[];
extern const char16_t kDecryptingDataStatus[];
extern const char16_t kEncryptingFileStatus[];
extern const char16_t kDecryptingFileStatus[];
// While Argon2 derives the key from the password (about half a second).
extern const char16_t kDerivingKeyStatus[];
// After the text box refused a result too long for it: what to use instead.
extern const char16_t kEncryptedTooLongStatus[];
extern const char16_t kDecryptedTooLongStatus[];
// Files dropped before the key: one file's name, or how many.
std::u16string WaitingForKeyStatus(const std::u16string& fileName, size_t count);

// ---- Asking for what is missing ----

extern const char16_t kNoKeyText[];        // u"请输入密码"
extern const char16_t kNoDataToEncrypt[];  // u"请输入要加密数据"
extern const char16_t kNoDataToDecrypt[];  // u"请输入要解密数据"
extern const char16_t kNotHex[];           // u"Text not Hex data"
// The text box's own refusal of 64 KiB and more, word for word as users know it.
extern const char16_t kTooLargeForTextBox[];

// ---- The file dialogs ----

extern const char16_t kEncryptInputTitle[];
extern const char16_t kEncryptOutputTitle[];
extern const char16_t kDecryptInputTitle[];
extern const char16_t kDecryptOutputTitle[];
extern const char16_t kAllFilesFilter[];
extern const char16_t kEncryptedFilesFilter[];

// ---- Questions ----

// A name already holds a file.
std::u16string ReplaceQuestion(const std::u16string& path);
// The key test failed before anything was written; said are the engine's
// messages of the run (its warning), each on a line of its own.
std::u16string WriteAnywayQuestion(const std::u16string& said, const std::u16string& output);
// Characters the GBK code page cannot hold: the first one lost, what the code
// page makes of it, and their count; a key's length in bytes and the part that counts.
std::u16string KeyLossQuestion(const std::u16string& firstLost, const std::u16string& becomes);
std::u16string DataLossQuestion(size_t lostCount, const std::u16string& firstLost,
                                const std::u16string& becomes);
std::u16string LongKeyQuestion(size_t keyBytes, int32_t keyBits, const std::u16string& counted);
// Closing while a file is worked on; waiting files are named by count.
std::u16string StopAndCloseQuestion(size_t waiting);
// The current file was cancelled while others wait.
std::u16string DropWaitingQuestion(size_t waiting);

// ---- A file that could not be used ----

// Why, as the part after "原因：" (no full stop at the end).
std::u16string FileProblemText(FileProblem problem, const SystemError& system);
// What could not be done, to which file, and why.
std::u16string FileFailureText(const FileError& error);
// Refusing to decrypt a file onto itself, naming it.
std::u16string SelfDecryptText(const std::u16string& path);
// A chosen output name that no result can ever take (why: FileProblemText).
std::u16string NeverWrittenText(const std::u16string& output, const std::u16string& why);
// A folder dropped alone.
std::u16string FolderRefusedText(const std::u16string& path);

// ---- A file's work done ----

// What a written file could not keep of the one it replaced, one sentence
// each; empty when it kept everything.
std::u16string RemarksText(const ReplaceRemarks& remarks);
std::u16string WrittenText(const std::u16string& output, const ReplaceRemarks& remarks);
std::u16string CancelCameLateText(const std::u16string& output);
// The progress window's line: the file, and how many wait after it.
std::u16string WaitingFilesText(size_t count);
std::u16string ProgressFileText(const std::u16string& fileName, size_t waiting);

// ---- The second format ----

// Whether outcome is one that only the second format gives: the input was
// refused and nothing was written.
bool IsFormat2Refusal(cRijndael::FileOutcome outcome);
// Why a text (file empty) or the file named was refused: a wrong key (certain),
// a changed or damaged chunk (counted from 1), or a header this program cannot
// read. Each says that nothing was written.
std::u16string Format2RefusalText(cRijndael::FileOutcome outcome, const format2::Damage& damage,
                                  const std::u16string& file);

// ---- A batch's closing list ----

// One line per file, after its name and "：".
namespace batch_line {
std::u16string NotBegun();  // cancelled before it began
std::u16string Folder();    // folders are not handled
std::u16string NeverWritten(const std::u16string& output, const std::u16string& why);
std::u16string NotReplaced(const std::u16string& output);  // a file has the output's name
std::u16string Written(const std::u16string& output, const ReplaceRemarks& remarks);
std::u16string Cancelled();
std::u16string WrongKeyNotWritten(const std::u16string& said);
std::u16string WrongKeyWritten(const std::u16string& output, const std::u16string& said);
std::u16string Format2Refusal(cRijndael::FileOutcome outcome, const format2::Damage& damage);
}  // namespace batch_line
// The whole list: what was written, then what was not or had a problem.
std::u16string BatchSummary(const std::vector<std::u16string>& written,
                            const std::vector<std::u16string>& notWritten);
