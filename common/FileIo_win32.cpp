#include "common/FileIo.h"

// Win32 file access through the wide calls, so that any name the file system
// holds can be opened, whatever the ANSI code page. The reason shown to the user
// is the system's own text for GetLastError, in the system's language.

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace {

std::u16string Reason(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string reason;
    if (length > 0 && text != nullptr)
        reason.assign(reinterpret_cast<const char16_t*>(text), length);
    if (text != nullptr)
        LocalFree(text);
    // The system's texts end in a line break, which would split the message box line.
    while (!reason.empty() && (reason.back() == u'\r' || reason.back() == u'\n' || reason.back() == u' '))
        reason.pop_back();
    if (reason.empty()) {
        const std::string number = "error " + std::to_string(error);
        reason.assign(number.begin(), number.end());
    }
    return reason;
}

[[noreturn]] void Fail(FileError::Action action, const std::filesystem::path& path, DWORD error)
{
    throw FileError(action, path, Reason(error));
}

HANDLE Handle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t Stored(HANDLE handle)
{
    return reinterpret_cast<std::intptr_t>(handle);
}

// ReadFile and WriteFile count in DWORD; bigger requests go in pieces.
constexpr size_t kMaxPiece = 1u << 30;

// A name nobody else is using right now; CREATE_NEW makes sure of it.
std::filesystem::path TemporaryName(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter{0};
    const std::wstring name = L".zelvora-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++) + L"-" +
                              std::to_wstring(GetTickCount64() % 1000000) + L".tmp";
    return target.parent_path() / name;
}

} // namespace

uint64_t FileLength(const std::filesystem::path& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.wstring().c_str(), GetFileExInfoStandard, &data))
        Fail(FileError::Action::Read, path, GetLastError());
    // Windows itself answers "access denied" when a folder is opened as a file.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        Fail(FileError::Action::Read, path, ERROR_ACCESS_DENIED);
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

InputFile::InputFile(std::filesystem::path path) : path_(std::move(path))
{
    // Others may keep reading and writing the file meanwhile, as with any viewer.
    const HANDLE file = CreateFileW(path_.wstring().c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Fail(FileError::Action::Read, path_, GetLastError());
    handle_ = Stored(file);

    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        const DWORD error = GetLastError();
        Close();
        Fail(FileError::Action::Read, path_, error);
    }
    size_ = static_cast<uint64_t>(size.QuadPart);
}

InputFile::~InputFile()
{
    Close();
}

void InputFile::Read(uint8_t* buffer, size_t count)
{
    while (count > 0) {
        DWORD got = 0;
        const DWORD asked = static_cast<DWORD>(std::min(count, kMaxPiece));
        if (!ReadFile(Handle(handle_), buffer, asked, &got, nullptr))
            Fail(FileError::Action::Read, path_, GetLastError());
        if (got == 0)
            throw FileError(FileError::Action::Read, path_, FileShrankReason);
        buffer += got;
        count -= got;
    }
}

void InputFile::Close() noexcept
{
    if (handle_ != -1)
        CloseHandle(Handle(handle_));
    handle_ = -1;
}

ReplacingFile::ReplacingFile(std::filesystem::path target) : target_(std::move(target))
{
    for (int attempt = 0;; ++attempt) {
        temporary_ = TemporaryName(target_);
        const HANDLE file = CreateFileW(temporary_.wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = Stored(file);
            return;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
            temporary_.clear();
            Fail(FileError::Action::Write, target_, error);
        }
    }
}

ReplacingFile::~ReplacingFile()
{
    if (!committed_)
        Discard();
}

void ReplacingFile::Write(const uint8_t* data, size_t count)
{
    while (count > 0) {
        DWORD put = 0;
        const DWORD asked = static_cast<DWORD>(std::min(count, kMaxPiece));
        if (!WriteFile(Handle(handle_), data, asked, &put, nullptr))
            Fail(FileError::Action::Write, target_, GetLastError());
        // Success with nothing written only happens when there is no room left.
        if (put == 0)
            Fail(FileError::Action::Write, target_, ERROR_DISK_FULL);
        data += put;
        count -= put;
    }
}

void ReplacingFile::Commit()
{
    const HANDLE file = Handle(handle_);
    if (!FlushFileBuffers(file))
        Fail(FileError::Action::Write, target_, GetLastError());
    handle_ = -1;
    if (!CloseHandle(file))
        Fail(FileError::Action::Write, target_, GetLastError());

    const std::wstring target = target_.wstring();
    // An old file that is read-only, hidden or system refuses to be replaced;
    // the commands clear the same attributes before they delete one.
    constexpr DWORD kStubborn = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD old = GetFileAttributesW(target.c_str());
    const bool cleared = old != INVALID_FILE_ATTRIBUTES && (old & kStubborn) != 0 &&
                         !(old & FILE_ATTRIBUTE_DIRECTORY);
    if (cleared && !SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL))
        Fail(FileError::Action::Write, target_, GetLastError());

    if (!MoveFileExW(temporary_.wstring().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        // The old file stays as it was, attributes included.
        if (cleared)
            SetFileAttributesW(target.c_str(), old);
        Fail(FileError::Action::Write, target_, error);
    }
    committed_ = true;
}

void ReplacingFile::Discard() noexcept
{
    if (handle_ != -1)
        CloseHandle(Handle(handle_));
    handle_ = -1;
    if (!temporary_.empty())
        DeleteFileW(temporary_.wstring().c_str());
}
