#include "common/FileIo.h"

// Win32 file access through the wide calls, so that any name the file system
// holds can be opened, whatever the ANSI code page. The reason shown to the user
// is the system's own text for GetLastError, in the system's language.
//
// The temporary file is opened without sharing and marked for deletion at once
// (FileDispositionInfo): while it is being written nobody else can open it, and
// if the process dies, even by TerminateProcess, the system deletes it when it
// closes the process's handles. Commit clears the mark just before the rename.
// FILE_FLAG_DELETE_ON_CLOSE would do the first half, but neither Windows nor
// Wine lets it be taken back, and the finished file would vanish with the handle.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "common/WideText_win32.h"

namespace {

std::u16string Reason(DWORD error) {
    if (error == ERROR_FILE_TOO_LARGE) return FileTooLargeReason;
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string reason;
    if (length > 0 && text != nullptr) reason = FromWide(text, length);
    if (text != nullptr) LocalFree(text);
    // The system's texts end in a line break, which would split the message box line.
    while (!reason.empty() &&
           (reason.back() == u'\r' || reason.back() == u'\n' || reason.back() == u' '))
        reason.pop_back();
    if (reason.empty()) {
        const std::string number = "error " + std::to_string(error);
        reason.assign(number.begin(), number.end());
    }
    return reason;
}

[[noreturn]] void Fail(FileError::Action action, const std::filesystem::path& path, DWORD error) {
    throw FileError(action, path, Reason(error));
}

[[noreturn]] void Fail(FileError::Action action, const std::filesystem::path& path,
                       const char16_t* reason) {
    throw FileError(action, path, reason);
}

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::intptr_t Stored(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// ReadFile and WriteFile count in DWORD; bigger requests go in pieces.
constexpr size_t kMaxPiece = 1u << 30;

// Every byte into the file, in pieces WriteFile can take; what the system
// refuses is a write failure naming the output.
void WriteAll(HANDLE file, const std::filesystem::path& name, const uint8_t* data, size_t count) {
    while (count > 0) {
        DWORD put = 0;
        const DWORD asked = static_cast<DWORD>(std::min(count, kMaxPiece));
        if (!WriteFile(file, data, asked, &put, nullptr))
            Fail(FileError::Action::Write, name, GetLastError());
        // Success with nothing written only happens when there is no room left.
        if (put == 0) Fail(FileError::Action::Write, name, ERROR_DISK_FULL);
        data += put;
        count -= put;
    }
}

FileIdentity IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) return {};
    return {info.dwVolumeSerialNumber,
            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}

// A name nobody else is using right now; CREATE_NEW makes sure of it.
std::filesystem::path TemporaryName(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const std::wstring name = L".zelvora-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++) + L"-" +
                              std::to_wstring(GetTickCount64() % 1000000) + L".tmp";
    return target.parent_path() / name;
}

// The path a handle's file really has, links and junctions followed, in the
// usual form ("C:\...", "\\server\share\..."); empty when the system cannot say.
std::filesystem::path FinalPath(HANDLE file) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
        if (length == 0) return {};
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
                path = L"\\\\" + path.substr(8);
            else if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() > 6 && path[5] == L':')
                path = path.substr(4);
            return path;
        }
        buffer.resize(length + 1);
    }
}

// The name a rename through a handle wants: the system's own form of a full
// path ("\??\C:\...", "\??\UNC\server\..."), which a DOS path is not.
std::wstring SystemPath(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    std::wstring text = (error ? path : full).wstring();
    if (text.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + text.substr(4);
    if (text.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + text.substr(2);
    return L"\\??\\" + text;
}

bool DeleteWhenClosed(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition));
}

std::atomic<bool> deleteMarkAllowed{true};

}  // namespace

uint64_t FileLength(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.wstring().c_str(), GetFileExInfoStandard, &data))
        Fail(FileError::Action::Read, path, GetLastError());
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        Fail(FileError::Action::Read, path, FolderReason);
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

InputFile::InputFile(std::filesystem::path path) : path_(std::move(path)) {
    // Windows itself answers "access denied" when a folder is opened as a file.
    const DWORD attributes = GetFileAttributesW(path_.wstring().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail(FileError::Action::Read, path_, FolderReason);
    // Others may keep reading and writing the file meanwhile, as with any viewer.
    const HANDLE file =
        CreateFileW(path_.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail(FileError::Action::Read, path_, GetLastError());
    handle_ = Stored(file);
    try {
        Classify(true);
    } catch (...) {
        Close();
        throw;
    }
}

InputFile::InputFile(StandardStreamTag, std::filesystem::path shownName)
    : path_(std::move(shownName)), owned_(false) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == INVALID_HANDLE_VALUE || in == nullptr)
        Fail(FileError::Action::Read, path_, ERROR_INVALID_HANDLE);
    handle_ = Stored(in);
    Classify(false);
}

void InputFile::Classify(bool) {
    const HANDLE file = Handle(handle_);
    const DWORD type = GetFileType(file);
    identity_ = IdentityOf(file);
    if (type == FILE_TYPE_CHAR) {
        // A console ends when the user says so (Ctrl+Z); NUL and the serial ports are devices.
        DWORD mode = 0;
        if (!GetConsoleMode(file, &mode)) Fail(FileError::Action::Read, path_, DeviceReason);
    }
    if (type == FILE_TYPE_DISK) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file, &size)) Fail(FileError::Action::Read, path_, GetLastError());
        size_ = static_cast<uint64_t>(size.QuadPart);
    }
}

InputFile::~InputFile() { Close(); }

size_t InputFile::Read(uint8_t* buffer, size_t count) {
    size_t total = 0;
    while (total < count && !ended_) {
        DWORD got = 0;
        const DWORD asked = static_cast<DWORD>(std::min(count - total, kMaxPiece));
        if (!ReadFile(Handle(handle_), buffer + total, asked, &got, nullptr)) {
            const DWORD error = GetLastError();
            // A pipe whose writer has gone has ended, as a file does.
            if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF)
                Fail(FileError::Action::Read, path_, error);
            got = 0;
        }
        if (got == 0) ended_ = true;
        total += got;
    }
    delivered_ += total;
    if (ended_ && size_ && delivered_ < *size_)
        Fail(FileError::Action::Read, path_, FileShrankReason);
    return total;
}

bool InputFile::ReadLast(uint8_t* buffer, size_t count) {
    if (!size_ || *size_ < count || handle_ == -1 || count > kMaxPiece) return false;
    const HANDLE file = Handle(handle_);
    // A read at an offset moves a synchronous handle's position: put it back.
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT))
        Fail(FileError::Action::Read, path_, GetLastError());
    const uint64_t from = *size_ - count;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD got = 0;
    const BOOL read = ReadFile(file, buffer, static_cast<DWORD>(count), &got, &at);
    const DWORD error = read ? ERROR_SUCCESS : GetLastError();
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        Fail(FileError::Action::Read, path_, GetLastError());
    if (!read && error != ERROR_HANDLE_EOF) Fail(FileError::Action::Read, path_, error);
    // Shorter than at opening: the reading proper will say so.
    return got == count;
}

void InputFile::Close() noexcept {
    if (handle_ != -1 && owned_) CloseHandle(Handle(handle_));
    handle_ = -1;
}

ReplacingFile::ReplacingFile(std::filesystem::path target) : OutputFile(std::move(target)) {
    // "outdir\" names a folder whether or not one is there.
    if (!name_.empty() && !name_.has_filename())
        Fail(FileError::Action::Write, name_, FolderReason);
    destination_ = name_;

    const std::wstring wide = name_.wstring();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        Fail(FileError::Action::Write, name_, FolderReason);
    // Opened without any access, only to see what the name holds: a device
    // (NUL, COM1), a pipe, or a file, and which file after links.
    const HANDLE existing =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        const DWORD type = GetFileType(existing);
        existing_ = IdentityOf(existing);
        const std::filesystem::path final =
            type == FILE_TYPE_DISK ? FinalPath(existing) : std::filesystem::path();
        CloseHandle(existing);
        if (type != FILE_TYPE_DISK) Fail(FileError::Action::Write, name_, SpecialFileReason);
        // A symbolic link is written through: the file it leads to is replaced.
        if (!final.empty()) destination_ = final;
    }

    for (int attempt = 0;; ++attempt) {
        temporary_ = TemporaryName(destination_);
        const HANDLE file = CreateFileW(temporary_.wstring().c_str(), GENERIC_WRITE | DELETE, 0,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = Stored(file);
            // Where the file system cannot, Discard still removes it on any failure.
            unnamed_ = deleteMarkAllowed.load() && DeleteWhenClosed(file, true);
            return;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
            temporary_.clear();
            Fail(FileError::Action::Write, name_, error);
        }
    }
}

ReplacingFile::~ReplacingFile() {
    if (!committed_) Discard();
}

void ReplacingFile::Write(const uint8_t* data, size_t count) {
    WriteAll(Handle(handle_), name_, data, count);
}

void ReplacingFile::Flush() {
    if (!FlushFileBuffers(Handle(handle_))) Fail(FileError::Action::Write, name_, GetLastError());
    flushed_ = true;
}

void ReplacingFile::Commit() {
    const HANDLE file = Handle(handle_);
    if (!flushed_ && !FlushFileBuffers(file)) Fail(FileError::Action::Write, name_, GetLastError());

    const std::wstring target = destination_.wstring();
    // An old file that is read-only, hidden or system refuses to be replaced by
    // the rename: those attributes are cleared first, and given back to it if the
    // rename does not happen. The new file takes its place with plain attributes.
    constexpr DWORD kStubborn =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD old = GetFileAttributesW(target.c_str());
    const bool cleared = old != INVALID_FILE_ATTRIBUTES && (old & kStubborn) != 0 &&
                         !(old & FILE_ATTRIBUTE_DIRECTORY);
    if (cleared && !SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL))
        Fail(FileError::Action::Write, name_, GetLastError());

    // From here until the rename, a process killed would leave the file behind:
    // the shortest stretch there can be.
    if (unnamed_ && !DeleteWhenClosed(file, false)) {
        const DWORD error = GetLastError();
        if (cleared) SetFileAttributesW(target.c_str(), old);
        Fail(FileError::Action::Write, name_, error);
    }
    unnamed_ = false;

    // Renamed through the handle, so nobody can open the file in between; where
    // the system will not, by name once closed.
    const std::wstring to = SystemPath(destination_);
    std::vector<uint8_t> record(sizeof(FILE_RENAME_INFO) + to.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(record.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::copy(to.begin(), to.end(), rename->FileName);
    const bool renamed = SetFileInformationByHandle(file, FileRenameInfo, rename,
                                                    static_cast<DWORD>(record.size())) != 0;
    handle_ = -1;
    if (!CloseHandle(file) && !renamed) {
        const DWORD error = GetLastError();
        if (cleared) SetFileAttributesW(target.c_str(), old);
        Fail(FileError::Action::Write, name_, error);
    }
    if (!renamed && !MoveFileExW(temporary_.wstring().c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        // The old file stays as it was, attributes included.
        if (cleared) SetFileAttributesW(target.c_str(), old);
        Fail(FileError::Action::Write, name_, error);
    }
    committed_ = true;
}

void ReplacingFile::Discard() noexcept {
    if (handle_ != -1) CloseHandle(Handle(handle_));
    handle_ = -1;
    // Marked for deletion, it is gone with the handle; otherwise by name.
    if (!temporary_.empty() && !committed_ && !unnamed_) DeleteFileW(temporary_.wstring().c_str());
    temporary_.clear();
    unnamed_ = false;
}

StandardOutput::StandardOutput(std::filesystem::path shownName) : OutputFile(std::move(shownName)) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == INVALID_HANDLE_VALUE || out == nullptr)
        Fail(FileError::Action::Write, name_, ERROR_INVALID_HANDLE);
    handle_ = Stored(out);
    identity_ = IdentityOf(out);
}

void StandardOutput::Write(const uint8_t* data, size_t count) {
    WriteAll(Handle(handle_), name_, data, count);
}

void StandardOutput::Commit() {
    // Every byte has been handed to the system; a pipe or console has nothing to flush.
}

void InstallFileSignalHandling() {
    // Nothing to do: the system deletes a temporary file marked for deletion when
    // the process dies, however it dies, and Windows has no SIGXFSZ.
}

namespace {
std::atomic<bool> stopArmed{false};
std::atomic<bool> stopRaised{false};

// Runs on a thread of its own that the system starts for the key press.
BOOL WINAPI StopOnConsoleKey(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (!stopArmed.load() || stopRaised.exchange(true))
        return FALSE;  // the system's way: the process ends, its temporary files with it
    // The file operation normally stops within one chunk and the process ends
    // with it; one stuck in a read of a pipe or console ends the system's way.
    Sleep(2000);
    return FALSE;
}
}  // namespace

void ArmStopOnSignal(bool armed) {
    static bool installed = false;
    if (armed && !installed) {
        SetConsoleCtrlHandler(StopOnConsoleKey, TRUE);
        installed = true;
    }
    stopArmed.store(armed);
}

const std::atomic<bool>& SignalStopFlag() { return stopRaised; }

int StopSignal() {
    return stopRaised.load() ? 2 : 0;  // SIGINT, for both keys
}

void AllowUnnamedTemporaryFiles(bool allowed) {
    // Here: whether the temporary file is marked for deletion when its handle closes.
    deleteMarkAllowed.store(allowed);
}
