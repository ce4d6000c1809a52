/*
 * Turns a failed read or write into the English sentence the user sees. FileFailureWords builds
 * the frame, with the verb and the file name, and takes the reason from FileProblemWords, which
 * has a fixed phrase for each problem with a kind of its own and hands the operating system's
 * errors to SystemErrorText. That tries the system's own words first, then a built-in phrase, then
 * the bare error number, so an error without words still gives its number.
 */
#include "cli/CliTexts.h"

#include "common/Utf8.h"

namespace {

// Words for a Windows that has no English text of its own for an error; the
// C library always has its own.
const char* SystemErrorKindWords(SystemErrorKind kind) {
    switch (kind) {
    case SystemErrorKind::NotFound:
        return "No such file or directory";
    case SystemErrorKind::NoAccess:
        return "Permission denied";
    case SystemErrorKind::InUse:
        return "the file is being used by another program";
    case SystemErrorKind::DiskFull:
        return "No space left on device";
    case SystemErrorKind::ReadOnly:
        return "Read-only file system";
    case SystemErrorKind::NameTooLong:
        return "File name too long";
    case SystemErrorKind::DeviceError:
        return "Input/output error";
    case SystemErrorKind::Other:
        // Other has no phrase: the null tells SystemErrorText to give the number alone.
        break;
    }
    return nullptr;
}

std::string SystemErrorText(const SystemError& system) {
    const std::u16string words = SystemErrorWords(system.code, SystemWordsLanguage::English);
    // The system's words stand without the number, which is added only where the text is our own.
    if (!words.empty()) return TextToUtf8(words);
    // NotFound with code 2, for instance, gives "No such file or directory (system error 2)" when
    // the system has no words for it.
    if (const char* own = SystemErrorKindWords(system.kind))
        return std::string(own) + " (system error " + std::to_string(system.code) + ")";
    return "system error " + std::to_string(system.code);
}

}  // namespace

std::string FileProblemWords(FileProblem problem, const SystemError& system) {
    switch (problem) {
    case FileProblem::System:
        return SystemErrorText(system);
    case FileProblem::FileShrank:
        return "the file became shorter while it was being read";
    case FileProblem::FileChanged:
        return "the file was changed while it was being read";
    case FileProblem::ForeignLink:
        return "this is a link another user made in a shared folder (such as /tmp); it is not "
               "followed";
    case FileProblem::Folder:
        return "this name is a folder, not a file";
    case FileProblem::SpecialFile:
        return "this is a device, pipe or socket, not an ordinary file; it is left as it is";
    case FileProblem::Device:
        return "this is a character device such as /dev/zero or /dev/urandom, which may never "
               "end; files, disks and partitions, pipes and terminals are read";
    case FileProblem::Appeared:
        return "a file of this name appeared while the result was being made; it is left as it is";
    case FileProblem::NotReplaced:
        return "a file of this name exists, and this result may not replace one; it is left as it "
               "is";
    case FileProblem::HiddenName:
        return "something the system does not show holds this name (under Wine: a symbolic link "
               "to a file that does not exist); it is left as it is";
    case FileProblem::NoPipeWriter:
        return "no program is writing into this pipe";
    case FileProblem::FileTooLarge:
        return "file too large: over the file-size limit of this process or of the file system";
    case FileProblem::OutputIsInput:
        return "the output is the input file itself";
    case FileProblem::Stopped:
        return "stopped on request";
    }
    // Reached only by a value outside the cases above. Without a default in the switch, a compiler
    // can warn when a new problem is left without words.
    return SystemErrorText(system);
}

std::string FileFailureWords(const FileError& error) {
    std::string text =
        error.GetAction() == FileError::Action::Read ? "cannot read " : "cannot write ";
    // u8string gives UTF-8 in char8_t, which std::string does not take directly, hence the copy
    // through iterators.
    const std::u8string name = error.Path().u8string();
    text.append(name.begin(), name.end());
    return text + ": " + FileProblemWords(error.Problem(), error.System());
}
