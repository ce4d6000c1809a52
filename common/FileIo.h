#pragma once
// Whole-byte file access for the engine's file operations, with one promise on
// the writing side: the file the user chose is replaced only by a complete
// result, never left half written, never exposed to other users meanwhile, and
// never something other than an ordinary file.
//
// ReplacingFile writes to a new temporary file in the folder of the file that
// will be replaced (so that the final rename stays on one volume), readable by
// the owner only, and puts it in place only in Commit. Until then, and if
// anything fails, an existing file of that name keeps its contents. Where the
// system can, the temporary file has no name at all until Commit (Linux's
// O_TMPFILE) or is deleted by the system when the process dies (Windows'
// delete disposition), so even a killed process leaves nothing behind.
//
// Inputs are read as streams to their end: pipes, terminals and files whose size
// the system does not know (/proc) give all their bytes, and a file that grows
// while it is read is read to its new end.
//
// Every failure throws FileError naming the file the user chose (never the
// temporary name) and the problem. Sizes and counts are 64-bit: nothing here
// limits a file to 2 or 4 GiB.
//
// The system calls sit in FileIo_posix.cpp and FileIo_win32.cpp; CMake builds
// the one that fits the target.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/FileError.h"
#include "common/ReplaceRemarks.h"
// The stop on a signal that the file operations honour.
#include "common/StopOnSignal.h"

// How long a named pipe is waited on for a program to open it for writing.
inline constexpr int kPipeWriterWaitSeconds = 5;

// Which file, on which volume: the same for every name of it (another
// spelling, a symbolic link, a hard link, standard input redirected from it).
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool known = false;

    bool IsSameFileAs(const FileIdentity& other) const noexcept {
        return known && other.known && volume == other.volume && index == other.index;
    }
};

// The file a name leads to, its links followed; unknown when there is none.
FileIdentity IdentityOfName(const std::filesystem::path& path) noexcept;

// Whether something holds the name: a file, folder, device or link; with
// followLinks, a link counts only when what it leads to exists. Asked through
// the same calls as the file access itself, so a name of any length the system
// holds is seen (the standard library's look-ups stop at 260 characters on
// Windows).
bool NameHoldsSomething(const std::filesystem::path& path, bool followLinks) noexcept;

// Whether the name is a folder (or a link to one).
bool NameIsFolder(const std::filesystem::path& path) noexcept;

// Picks the process's standard input or output instead of a file by name.
struct StandardStreamTag {};
inline constexpr StandardStreamTag kStandardStream{};

class InputFile {
public:
    // Opens an existing file for reading from its start. A missing file, a
    // folder, a device that is not a terminal, a named pipe nobody writes into,
    // or one that may not be read throws FileError(Read, path, ...).
    explicit InputFile(std::filesystem::path path);
    // Reads the process's standard input; shownName names it in messages.
    InputFile(StandardStreamTag, std::filesystem::path shownName);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::filesystem::path& Name() const noexcept { return path_; }

    // The length when an ordinary file was opened; nothing for a stream.
    std::optional<uint64_t> Size() const noexcept { return size_; }

    FileIdentity Identity() const noexcept { return identity_; }

    // Reads until count bytes have arrived or the input has ended, and returns
    // how many arrived: fewer than count only at the end. An ordinary file that
    // ends before its length at opening throws FileError(Read, ..., FileProblem::FileShrank).
    size_t Read(uint8_t* buffer, size_t count);

    // An ordinary file's last count bytes, read without moving the position
    // Read goes on from, so that a file's end can be looked at before its start.
    // False, with nothing read, for a stream or a file shorter than count.
    bool ReadLast(uint8_t* buffer, size_t count);

    // Lets the file go before the caller replaces it; the destructor does the same.
    void Close() noexcept;

private:
    void Classify(bool openedByName);

    std::filesystem::path path_;
    // A file descriptor or a HANDLE; -1 is none on both.
    std::intptr_t handle_ = -1;
    // Standard input belongs to the process, not to us: never closed here.
    bool owned_ = true;
    std::optional<uint64_t> size_;
    uint64_t delivered_ = 0;
    bool ended_ = false;
    FileIdentity identity_;
    // What only one system's access keeps of the file (its own FileIo_*.cpp
    // says what); every constructor makes it.
    struct PlatformState;
    std::unique_ptr<PlatformState> platform_;
};

// Where a file operation writes its result.
class OutputFile {
public:
    virtual ~OutputFile() = default;

    // Writes all count bytes or throws FileError(Write, Name(), ...).
    virtual void Write(const uint8_t* data, size_t count) = 0;
    // Every byte written so far onto the disk (fsync, FlushFileBuffers); may
    // take long. Called before the last look at a stop, so that a stop asked
    // for while the disk catches up is still a stop. Commit flushes too when
    // this was not called.
    virtual void Flush() {}
    // The result is complete: put it in place. Once this has begun, a stop
    // signal waits until it has ended: the result is then in place or, on a
    // FileError, not, and never half of each.
    virtual void Commit() = 0;
    // The result is not wanted after all: an existing file stays as it was.
    virtual void Discard() noexcept = 0;

    // The file whose bytes Commit replaces or Write reaches; unknown when none exists.
    virtual FileIdentity Identity() const = 0;
    // Commit would replace a file that exists now.
    virtual bool ReplacesExistingFile() const = 0;
    // Bytes reach their place as they are written, with nothing to take back.
    virtual bool WritesAsItGoes() const = 0;
    // After a successful Commit: what it could not carry over.
    virtual ReplaceRemarks Remarks() const { return {}; }

    const std::filesystem::path& Name() const noexcept { return name_; }

protected:
    explicit OutputFile(std::filesystem::path name) : name_(std::move(name)) {}
    std::filesystem::path name_;
};

// What the caller allows a ReplacingFile to do to a file already under its name.
enum class ReplaceChoice {
    // The file that was there when the work began may be replaced (the user
    // chose this output, or answered a question about it).
    MayReplace,
    // Only a new file: a result the caller does not trust (decrypted under a
    // key that fails the key test) never takes the place of a file.
    NewFileOnly,
};

class ReplacingFile final : public OutputFile {
public:
    // Looks at what the name holds, then creates the temporary file. A symbolic
    // link is followed: the file it leads to is replaced, beside it, and the link
    // stays. A folder, a device, pipe or socket, or a folder that is missing or
    // may not be written in throws FileError(Write, target, ...).
    explicit ReplacingFile(std::filesystem::path target,
                           ReplaceChoice choice = ReplaceChoice::MayReplace);
    // Without a successful Commit, removes the temporary file; target is untouched.
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Write(const uint8_t* data, size_t count) override;

    void Flush() override;
    // Flushes to the disk unless Flush did, gives the new file the owner,
    // permissions, access list and extended attributes of the one it replaces
    // (or a new file's usual ones), and puts it in place. The temporary name is
    // owner-only until the new file has its final name. On Windows the old
    // target's security, attributes and streams are kept the system's way.
    // Where it goes is FilePolicy's DecideCommit: a file that took the name
    // while no file had it at the start is never replaced (FileProblem::Appeared),
    // nor a folder, device, pipe or socket put there meanwhile; each throws
    // FileError(Write, target, problem) with that file left as it is.
    void Commit() override;
    void Discard() noexcept override;

    FileIdentity Identity() const override { return existing_; }
    bool ReplacesExistingFile() const override { return existing_.known; }
    bool WritesAsItGoes() const override { return false; }
    ReplaceRemarks Remarks() const override { return remarks_; }

private:
    // The file that Commit replaces: the target with its links followed.
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    std::intptr_t handle_ = -1;
    FileIdentity existing_;
    ReplaceChoice choice_;
    // What only one system's way of replacing keeps (its own FileIo_*.cpp says
    // what); the constructor makes it.
    struct PlatformState;
    std::unique_ptr<PlatformState> platform_;
    bool flushed_ = false;
    bool committed_ = false;
    ReplaceRemarks remarks_;
};

// The process's standard output: written as the bytes come, with no temporary
// file, since a pipe or terminal has no name to put a file in place of.
class StandardOutput final : public OutputFile {
public:
    explicit StandardOutput(std::filesystem::path shownName);

    void Write(const uint8_t* data, size_t count) override;
    void Commit() override;
    void Discard() noexcept override {}

    FileIdentity Identity() const override { return identity_; }
    bool ReplacesExistingFile() const override { return false; }
    bool WritesAsItGoes() const override { return true; }

private:
    std::intptr_t handle_ = -1;
    FileIdentity identity_;
};

// Whether temporary files may be unnamed (Linux's O_TMPFILE) or, on Windows,
// marked for deletion when their handle closes; on by default. Tests turn it off
// to try the plain named kind that file systems without either get.
void AllowUnnamedTemporaryFiles(bool allowed);
