#pragma once
// A file that could not be read or written. The file layer and the engine
// throw it instead of showing anything themselves. It says what happened as a
// value (which file, what was being done, the problem, the system's error
// number), never as a sentence: the window words it in Chinese, zelvora-cli in
// English, each in its own texts file, so no message mixes two languages.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <filesystem>
#include <string>

#include "common/ZelvoraError.h"

// What went wrong. Everything but System is this program's own finding; System
// means the system refused a call, and SystemError says how.
enum class FileProblem {
    System,
    // Another program shortened the file underneath us: reading on would
    // encrypt zeros that were never in the file, stopping early would drop
    // bytes silently.
    FileShrank,
    // Another program wrote into the file while it was read (its size,
    // modification or change time moved): the result would mix old and new bytes.
    FileChanged,
    // A symbolic link made by another user in a folder that everyone may write
    // in and that protects its entries (the sticky bit, as /tmp): following it
    // would let that user choose which file gets written. The kernel refuses
    // such links for its own opens; the output's links are followed here, so
    // here too.
    ForeignLink,
    // An output or input name that is a folder ("outdir/", ".").
    Folder,
    // An output name that holds a device, pipe or socket: replacing it by a
    // regular file would break whatever relies on it.
    SpecialFile,
    // An input that is a character device other than a terminal: /dev/zero and
    // its kind never end. A block device (a disk image, a partition) ends and is read.
    Device,
    // No file had the output's name when the work began, so the result was not
    // meant to replace one: a file another program put there meanwhile stays.
    Appeared,
    // The caller allowed only a new file (a result under a key that fails the
    // key test never replaces one), and a file holds the name.
    NotReplaced,
    // Wine hides a unix symbolic link whose file is missing from every call
    // that would show it or where it leads; only creating a file of that name
    // says that something is there. Writing over it would replace the link.
    HiddenName,
    // A named pipe that nobody opened for writing within kPipeWriterWaitSeconds.
    NoPipeWriter,
    // A write stopped by the file-size limit (SIGXFSZ, EFBIG) or the file
    // system's own limit.
    FileTooLarge,
    // Output written as it goes (standard output) into the very file being
    // read: the reading would never reach an end.
    OutputIsInput,
    // A read or write waiting on a pipe or terminal was given up because the
    // user asked to stop (Ctrl+C, SIGTERM, SIGHUP).
    Stopped,
};

// Every problem, for the faces' tests that render each one.
inline constexpr FileProblem kEveryFileProblem[] = {
    FileProblem::System,        FileProblem::FileShrank,   FileProblem::FileChanged,
    FileProblem::ForeignLink,   FileProblem::Folder,       FileProblem::SpecialFile,
    FileProblem::Device,        FileProblem::Appeared,     FileProblem::NotReplaced,
    FileProblem::HiddenName,    FileProblem::NoPipeWriter, FileProblem::FileTooLarge,
    FileProblem::OutputIsInput, FileProblem::Stopped,
};
static_assert(std::size(kEveryFileProblem) == static_cast<size_t>(FileProblem::Stopped) + 1,
              "a new problem joins the list, so that every face's test words it");

// The system errors a person can act on, told apart so that each face can say
// them in its own words; Other is said in the system's.
enum class SystemErrorKind {
    Other,
    NotFound,
    NoAccess,
    InUse,
    DiskFull,
    ReadOnly,
    NameTooLong,
    DeviceError,
};

inline constexpr SystemErrorKind kEverySystemErrorKind[] = {
    SystemErrorKind::Other,       SystemErrorKind::NotFound,    SystemErrorKind::NoAccess,
    SystemErrorKind::InUse,       SystemErrorKind::DiskFull,    SystemErrorKind::ReadOnly,
    SystemErrorKind::NameTooLong, SystemErrorKind::DeviceError,
};
static_assert(std::size(kEverySystemErrorKind) ==
                  static_cast<size_t>(SystemErrorKind::DeviceError) + 1,
              "a new kind joins the list, so that every face's test words it");

// The system's error number (errno, or GetLastError on Windows), 0 where the
// problem is the program's own.
struct SystemError {
    uint32_t code = 0;
    SystemErrorKind kind = SystemErrorKind::Other;

    bool operator==(const SystemError&) const = default;
};

class FileError : public ZelvoraError {
public:
    enum class Action { Read, Write };

    // The old runtime's "Path/File access error"; callers that only look at the
    // number still see a file problem.
    static constexpr int32_t kFileAccessNumber = 75;

    FileError(Action action, std::filesystem::path path, FileProblem problem,
              SystemError system = {})
        : ZelvoraError(kFileAccessNumber, Describe(action, path, problem, system)),
          action_(action),
          path_(std::move(path)),
          problem_(problem),
          system_(system) {}

    Action GetAction() const noexcept { return action_; }
    // The name the user gave (never a temporary name of ours).
    const std::filesystem::path& Path() const noexcept { return path_; }
    FileProblem Problem() const noexcept { return problem_; }
    const SystemError& System() const noexcept { return system_; }

private:
    // For a log or a debugger only: people read the faces' words.
    static std::string Describe(Action action, const std::filesystem::path& path,
                                FileProblem problem, const SystemError& system) {
        std::string text = action == Action::Read ? "cannot read " : "cannot write ";
        const std::u8string name = path.u8string();
        text.append(name.begin(), name.end());
        text += " (file problem " + std::to_string(static_cast<int>(problem));
        if (system.code != 0) text += ", system error " + std::to_string(system.code);
        return text + ")";
    }

    Action action_;
    std::filesystem::path path_;
    FileProblem problem_;
    SystemError system_;
};

// The kind of a system error number of this system.
SystemErrorKind KindOfSystemError(uint32_t code) noexcept;

// A system error as the file layer throws it.
inline SystemError SystemErrorOf(uint32_t code) noexcept { return {code, KindOfSystemError(code)}; }

// The system's own words for an error number, for the kinds a face has no
// words of its own for. English: what the CLI prints (the C library's text,
// or Windows' English text where the system has it). UserLanguage: Windows'
// text in the user's language, for the window. Empty where the system has no
// text for the number: each face then says the number in its own words.
enum class SystemWordsLanguage { English, UserLanguage };
std::u16string SystemErrorWords(uint32_t code, SystemWordsLanguage language);
