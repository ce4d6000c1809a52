#pragma once
// Whole-byte file access for the engine's file operations, with one promise on
// the writing side: the file the user chose is replaced only by a complete
// result, never left half written.
//
// ReplacingFile writes to a new, uniquely named file in the chosen file's folder
// (so that the final rename stays on one volume) and puts it in place of the
// chosen name only in Commit. Until then, and if anything fails, an existing
// file of that name keeps its contents, and the destructor removes the
// temporary file. That is also what lets a file be encrypted onto itself.
//
// Every failure throws FileError naming the file the user chose (never the
// temporary name) and the system's own words for the reason. Sizes and counts
// are 64-bit: nothing here limits a file to 2 or 4 GiB.
//
// The system calls sit in FileIo_posix.cpp and FileIo_win32.cpp; CMake builds
// the one that fits the target.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/FileError.h"

// The reason given when a file ends before the length it had when the work
// began: another program shortened it underneath us. Reading on would encrypt
// zeros that were never in the file.
inline constexpr char16_t FileShrankReason[] = u"the file became shorter while it was being read";

// The length of a file, looked up by name without opening it. A missing file or
// a folder throws FileError(Read, path, ...).
uint64_t FileLength(const std::filesystem::path& path);

class InputFile {
public:
    // Opens an existing file for reading from its start. A missing file, a
    // folder, or one that may not be read throws FileError(Read, path, ...).
    explicit InputFile(std::filesystem::path path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The length when the file was opened.
    uint64_t Size() const noexcept { return size_; }

    // Reads exactly count bytes from the current position, or throws
    // FileError(Read, ...): a file that ends early is a failure, not a short count.
    void Read(uint8_t* buffer, size_t count);

    // Lets the file go before the caller replaces it; the destructor does the same.
    void Close() noexcept;

private:
    std::filesystem::path path_;
    // A file descriptor or a HANDLE; -1 is none on both.
    std::intptr_t handle_ = -1;
    uint64_t size_ = 0;
};

class ReplacingFile {
public:
    // Creates the temporary file beside target. A folder that is missing or may
    // not be written in throws FileError(Write, target, ...).
    explicit ReplacingFile(std::filesystem::path target);
    // Without a successful Commit, removes the temporary file; target is untouched.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Writes all count bytes or throws FileError(Write, target, ...) (a full disk, ...).
    void Write(const uint8_t* data, size_t count);

    // Flushes to the disk, closes, and puts the temporary file in place of
    // target. On Windows an old target that is read-only, hidden or system is
    // cleared of those attributes first, and gets them back if the replace fails.
    void Commit();

private:
    void Discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::intptr_t handle_ = -1;
    bool committed_ = false;
};
