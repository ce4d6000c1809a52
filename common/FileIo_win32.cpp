#include "common/FileIo.h"

// Win32 file access through the wide calls, so that any name the file system
// holds can be opened, whatever the ANSI code page. The reason shown to the user
// is the system's own text for GetLastError, in the system's language.
//
// Every name reaches the system in a form that works at any length:
// SystemPathName, or Absolute where a call needs a full name (ReplaceFileW,
// MoveFileExW), gives a path of 260 characters or more in the extended form
// ("\\?\C:\..."), made full and normalised first, since most machines have
// long paths switched off and the classic calls would refuse it; a rename
// through a handle takes the system's own "\??\" form. That goes for the
// input, the output, the temporary file beside it, the replacement and the
// copying of attributes and access lists alike. Errors name the path as the
// user gave it.
//
// The temporary file is created with an access list that lets in its owner
// alone, opened without sharing and marked for deletion at once
// (FileDispositionInfo): while it is being written nobody else can open it, and
// if the process dies, even by TerminateProcess, the system deletes it when it
// closes the process's handles. Commit clears the mark just before the rename.
// FILE_FLAG_DELETE_ON_CLOSE would do the first half, but neither Windows nor
// Wine lets it be taken back, and the finished file would vanish with the handle.
//
// An existing file is replaced in one of two ways (common/FileReplace_win32.h),
// taken once by the system the program runs on: on Windows by ReplaceFileW,
// which gives the new file the old one's access list, attributes and streams,
// under Wine by one rename (see PlaceReplacing). Whatever did not come over is
// put right afterwards where that can be done, and said in the remarks where not.
//
// Wine shows a Windows program the unix mode as an access list, and back: the
// owner's bits become an entry for the user, the others' an entry for Everyone,
// and the group has no entry at all. An access list written under Wine turns
// into a mode whose group bits are the owner's, execute included, so a private
// file would become group-writable and executable. Under Wine, therefore, files
// keep the access list their creation gave them: the temporary file's becomes
// 0660 less the umask (0640 for 022), which keeps others out. Once in place, a
// result that others may read (a new file, where new files are readable by
// all; a file that was) is opened to them by the one way Wine leaves: see
// OpenToReadersUnderWine.

#include <windows.h>

#include <aclapi.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "common/FilePolicy.h"
#include "common/FileReplace_win32.h"
#include "common/LongPath.h"
#include "common/LongPath_win32.h"
#include "common/StopOnSignal_win32.h"
#include "common/WideText_win32.h"

namespace {

[[noreturn]] void Fail(FileError::Action action, const std::filesystem::path& path, DWORD error) {
    throw FileError(action, path,
                    error == ERROR_FILE_TOO_LARGE ? FileProblem::FileTooLarge : FileProblem::System,
                    SystemErrorOf(error));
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
            const std::u16string usual = UsualPathForm(FromWide(buffer.data(), length));
            return std::wstring(Wide(usual));
        }
        buffer.resize(length + 1);
    }
}

// The name a rename through a handle wants: the system's own form of a full
// path ("\??\C:\...", "\??\UNC\server\..."), which a DOS path is not.
std::wstring SystemPath(const std::filesystem::path& path) {
    // This form has no length limit, and no normalisation either: the full name
    // must be resolved first.
    const std::wstring text = FullPathName(path);
    if (text.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + text.substr(4);
    if (text.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + text.substr(2);
    return L"\\??\\" + text;
}

// Renames an open file, so that nobody can open it between its last write and
// its new name; a file already under that name is replaced only when asked.
bool RenameThroughHandle(HANDLE file, const std::filesystem::path& to, bool replace) {
    const std::wstring name = SystemPath(to);
    std::vector<uint8_t> record(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(record.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, rename,
                                      static_cast<DWORD>(record.size())) != 0;
}

bool DeleteWhenClosed(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition));
}

std::atomic<bool> deleteMarkAllowed{true};

bool OnWine() {
    static const bool wine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// Set only by tests, while no commit runs.
std::optional<file_replace::Replacement> forcedReplacement;

// The full name, in the extended form when it is long.
std::wstring Absolute(const std::filesystem::path& path) {
    const std::u16string full = LongPathForm(FromWide(FullPathName(path)));
    return std::wstring(Wide(full));
}

// The access list of a temporary file: the current user alone, and nothing
// taken over from the folder (a protected list), so that the plaintext of a
// decryption is nobody else's to read while it is written. No execute right:
// Wine would make that the unix x bits.
class OwnerOnly {
public:
    OwnerOnly() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            error_ = GetLastError();
            return;
        }
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user_.resize(std::max<DWORD>(size, sizeof(TOKEN_USER)));
        const bool known = GetTokenInformation(token, TokenUser, user_.data(),
                                               static_cast<DWORD>(user_.size()), &size) != 0;
        error_ = GetLastError();
        CloseHandle(token);
        if (!known) return;
        const PSID user = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user));
        ACL* acl = reinterpret_cast<ACL*>(acl_.data());
        if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS & ~FILE_EXECUTE, user) ||
            !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
            !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
            error_ = GetLastError();
            return;
        }
        attributes_ = {sizeof(attributes_), &descriptor_, FALSE};
        ready_ = true;
    }
    OwnerOnly(const OwnerOnly&) = delete;
    OwnerOnly& operator=(const OwnerOnly&) = delete;

    // Null when the user could not be found out; Error() says why.
    SECURITY_ATTRIBUTES* Attributes() { return ready_ ? &attributes_ : nullptr; }
    ACL* List() { return ready_ ? reinterpret_cast<ACL*>(acl_.data()) : nullptr; }
    DWORD Error() const { return error_; }

private:
    std::vector<uint8_t> user_;
    std::vector<uint8_t> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
    bool ready_ = false;
    DWORD error_ = ERROR_SUCCESS;
};

// ---- Symbolic links whose file does not exist yet ----

// ntifs.h's REPARSE_DATA_BUFFER for a symbolic link, which the user-mode headers lack.
struct SymbolicLinkData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    ULONG flags;
    WCHAR names[1];
};
constexpr ULONG kRelativeLink = 1;  // SYMLINK_FLAG_RELATIVE

// Where a symbolic link leads, read from the link itself; empty when the name
// is no symbolic link the system shows (NTFS's; Wine shows none).
std::filesystem::path LinkTarget(const std::filesystem::path& link) {
    const HANDLE file =
        CreateFileW(SystemPathName(link).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::vector<uint8_t> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    const bool read = DeviceIoControl(file, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                                      static_cast<DWORD>(buffer.size()), &got, nullptr) != 0;
    CloseHandle(file);
    constexpr size_t header = offsetof(SymbolicLinkData, names);
    if (!read || got < header) return {};
    SymbolicLinkData data;
    std::memcpy(&data, buffer.data(), header);
    if (data.tag != IO_REPARSE_TAG_SYMLINK) return {};
    const auto name = [&](WORD offset, WORD length) {
        if (header + offset + length > got) return std::wstring();
        std::wstring text(length / sizeof(wchar_t), L'\0');
        std::memcpy(text.data(), buffer.data() + header + offset, text.size() * sizeof(wchar_t));
        return text;
    };
    std::wstring target = name(data.printOffset, data.printLength);
    if (target.empty()) {
        // The system's form: "\??\C:\..." or "\??\UNC\server\...".
        target = name(data.substituteOffset, data.substituteLength);
        if (target.rfind(L"\\??\\UNC\\", 0) == 0)
            target = L"\\\\" + target.substr(8);
        else if (target.rfind(L"\\??\\", 0) == 0)
            target = L"\\\\?\\" + target.substr(4);
    }
    if (target.empty()) return {};
    if (data.flags & kRelativeLink) return link.parent_path() / target;
    return target;
}

// A name that opens no file: when it is a symbolic link (or a chain of them)
// to a file still to be made, the file it leads to, as on POSIX.
std::filesystem::path FollowLinksToNothing(const std::filesystem::path& name) {
    std::filesystem::path path = name;
    for (int hops = 0; hops < 40; ++hops) {
        const DWORD attributes = GetFileAttributesW(SystemPathName(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return path;
        std::filesystem::path next = LinkTarget(path);
        if (next.empty()) return path;
        path = std::move(next);
    }
    Fail(FileError::Action::Write, name, ERROR_CANT_RESOLVE_FILENAME);
}

// Under Wine, whether a name that shows no file hides something all the same.
// Found out by creating the file, marked for deletion and shared with nobody:
// it is gone again with the handle, or with the process.
bool HidesSomething(const std::filesystem::path& path) {
    if (!OnWine()) return false;
    const std::wstring name = SystemPathName(path);
    const HANDLE probe = CreateFileW(name.c_str(), DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    const DWORD error = GetLastError();
    return (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) &&
           GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// ---- What a replacement keeps ----

// Attributes that are the user's choice and stay with the name; archive is the
// system's note that the content changed, and the new content has.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Those that refuse a rename or replacement over the file.
constexpr DWORD kStubbornAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kSettableAttributes =
    kKeptAttributes | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;

// SetFileAttributesW takes "none" only as FILE_ATTRIBUTE_NORMAL.
DWORD Settable(DWORD attributes) {
    attributes &= kSettableAttributes;
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// A file's owner and access list as a self-relative security descriptor;
// empty when they may not be read.
std::vector<uint8_t> SecurityOf(HANDLE file) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(descriptor);
    std::vector<uint8_t> copy(bytes, bytes + GetSecurityDescriptorLength(descriptor));
    LocalFree(descriptor);
    return copy;
}

std::vector<uint8_t> SecurityOf(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), READ_CONTROL,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::vector<uint8_t> security = SecurityOf(file);
    CloseHandle(file);
    return security;
}

PSID OwnerIn(std::vector<uint8_t>& security) {
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    GetSecurityDescriptorOwner(security.data(), &owner, &defaulted);
    return owner;
}

// The access list of a descriptor; null for none (everyone may do anything).
PACL AccessIn(std::vector<uint8_t>& security, bool* guarded = nullptr) {
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    GetSecurityDescriptorDacl(security.data(), &present, &acl, &defaulted);
    if (guarded) {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(security.data(), &control, &revision);
        *guarded = (control & SE_DACL_PROTECTED) != 0;
    }
    return present ? acl : nullptr;
}

bool SameOwner(std::vector<uint8_t>& a, std::vector<uint8_t>& b) {
    const PSID x = OwnerIn(a);
    const PSID y = OwnerIn(b);
    return x == nullptr || y == nullptr ? x == y : EqualSid(x, y) != 0;
}

// Entry by entry, as the system applies them; the room left at a list's end is no difference.
bool SameAccess(std::vector<uint8_t>& a, std::vector<uint8_t>& b) {
    const PACL x = AccessIn(a);
    const PACL y = AccessIn(b);
    if (x == nullptr || y == nullptr) return x == y;
    if (x->AceCount != y->AceCount) return false;
    for (DWORD i = 0; i < x->AceCount; ++i) {
        void* p = nullptr;
        void* q = nullptr;
        if (!GetAce(x, i, &p) || !GetAce(y, i, &q)) return false;
        const WORD size = static_cast<ACE_HEADER*>(p)->AceSize;
        if (size != static_cast<ACE_HEADER*>(q)->AceSize || std::memcmp(p, q, size) != 0)
            return false;
    }
    return true;
}

// A file's named (alternate) streams, ":name:$DATA"; none where the system keeps none.
std::set<std::wstring> NamedStreams(const std::wstring& path) {
    std::set<std::wstring> names;
    WIN32_FIND_STREAM_DATA stream{};
    const HANDLE found = FindFirstStreamW(path.c_str(), FindStreamInfoStandard, &stream, 0);
    if (found == INVALID_HANDLE_VALUE) return names;
    do {
        if (std::wcscmp(stream.cStreamName, L"::$DATA") != 0) names.insert(stream.cStreamName);
    } while (FindNextStreamW(found, &stream));
    FindClose(found);
    return names;
}

// The file Commit is about to replace, looked at while it still has its name.
struct OldFile {
    bool exists = false;
    DWORD type = FILE_TYPE_UNKNOWN;
    DWORD attributes = 0;
    DWORD links = 1;
    std::vector<uint8_t> security;
    std::set<std::wstring> streams;
};

OldFile LookAt(const std::wstring& path, const std::filesystem::path& shown) {
    OldFile old;
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, share, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Without the right to read its access list, the rest can still be kept.
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
        file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return old;
        Fail(FileError::Action::Write, shown, error);
    }
    old.exists = true;
    old.type = GetFileType(file);
    BY_HANDLE_FILE_INFORMATION info{};
    if (old.type == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info)) {
        old.attributes = info.dwFileAttributes;
        old.links = info.nNumberOfLinks;
    }
    old.security = SecurityOf(file);
    CloseHandle(file);
    if (old.type == FILE_TYPE_DISK && !(old.attributes & FILE_ATTRIBUTE_DIRECTORY))
        old.streams = NamedStreams(path);
    return old;
}

// ---- The unix mode of a result under Wine ----
//
// Wine makes a unix mode of an access list with the group's bits copied from
// the owner's, so no list gives a file 0644: owner read and write with
// everybody read becomes 0664. Taking read-only off, though, gives back the
// owner's write and the group's and others' as far as the Wine server's umask
// allows them: so that list, then read-only on (0444) and off again, gives
// 0644 under the usual umask 022 and 0664 under 002, which is what a new file
// made there gets. A file that others may not read keeps the temporary file's
// owner-only list, which Wine shows as 0660 less the umask.

// The well-known group of every user, made once.
PSID Everyone() {
    static const std::vector<uint8_t> sid = [] {
        std::vector<uint8_t> made(SECURITY_MAX_SID_SIZE);
        DWORD size = static_cast<DWORD>(made.size());
        if (!CreateWellKnownSid(WinWorldSid, nullptr, made.data(), &size)) made.clear();
        return made;
    }();
    return sid.empty() ? nullptr : const_cast<uint8_t*>(sid.data());
}

// Whether the access list lets Everyone read (Wine's picture of the others' bits).
bool EveryoneMayRead(std::vector<uint8_t>& security) {
    const PACL access = security.empty() ? nullptr : AccessIn(security);
    if (access == nullptr) return false;
    const PSID everyone = Everyone();
    if (everyone == nullptr) return false;
    bool reads = false;
    for (DWORD i = 0; i < access->AceCount && !reads; ++i) {
        void* entry = nullptr;
        if (!GetAce(access, i, &entry)) continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        reads = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                (allowed->Mask & FILE_READ_DATA) &&
                EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone);
    }
    return reads;
}

// Whether a file made in folder the ordinary way may be read by everybody:
// found by making one, unshared and deleted again with its handle (or with the
// process).
bool NewFilesThereAreReadByAll(const std::filesystem::path& folder) {
    const std::filesystem::path probe = TemporaryName(folder / L"probe");
    const HANDLE file =
        CreateFileW(SystemPathName(probe).c_str(), READ_CONTROL, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> security = SecurityOf(file);
    CloseHandle(file);
    return EveryoneMayRead(security);
}

// Under Wine, a result in place that others may read, as a new file there may:
// the owner's entry of the owner-only list with Everyone's read beside it, then
// read-only on and off (see above). False where the list could not be given.
bool OpenToReadersUnderWine(const std::wstring& target, OwnerOnly& ownerOnly) {
    const PACL own = ownerOnly.List();
    void* ownerEntry = nullptr;
    if (own == nullptr || own->AceCount == 0 || !GetAce(own, 0, &ownerEntry)) return false;
    const PSID everyone = Everyone();
    if (everyone == nullptr) return false;
    const WORD ownerSize = static_cast<const ACE_HEADER*>(ownerEntry)->AceSize;
    std::vector<uint8_t> list(sizeof(ACL) + ownerSize + sizeof(ACCESS_ALLOWED_ACE) +
                              GetLengthSid(everyone));
    ACL* acl = reinterpret_cast<ACL*>(list.data());
    SECURITY_DESCRIPTOR descriptor{};
    // No execute right: Wine would make that the unix x bits.
    const bool made =
        InitializeAcl(acl, static_cast<DWORD>(list.size()), ACL_REVISION) &&
        AddAce(acl, ACL_REVISION, MAXDWORD, ownerEntry, ownerSize) &&
        AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ & ~FILE_EXECUTE, everyone) &&
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
        SetFileSecurityW(target.c_str(), DACL_SECURITY_INFORMATION, &descriptor);
    if (!made) return false;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    SetFileAttributesW(target.c_str(), Settable(attributes | FILE_ATTRIBUTE_READONLY));
    return SetFileAttributesW(target.c_str(), Settable(attributes & ~FILE_ATTRIBUTE_READONLY)) != 0;
}

// After the replacement: what of the old file the new one still lacks is given
// to it where that can be done, and said where not. The new file is in place by
// now, so nothing here is a failure.
ReplaceRemarks KeepWhatTheSystemDidNot(OldFile& old, const std::wstring& target,
                                       file_replace::Replacement how) {
    // Wine's way: no owner or access list by hand (see the top of this file).
    const bool wineWay = how == file_replace::Replacement::RenameOver;
    ReplaceRemarks remarks;
    remarks.otherNames = old.links > 1 ? old.links - 1 : 0;

    if (!old.security.empty()) {
        std::vector<uint8_t> now = SecurityOf(target);
        if (now.empty()) {
            remarks.ownerNotKept = remarks.extrasNotKept = true;
        } else {
            if (!SameOwner(old.security, now)) {
                // Giving a file to another user takes a privilege few processes hold.
                remarks.ownerNotKept =
                    wineWay ||
                    SetNamedSecurityInfoW(const_cast<wchar_t*>(target.c_str()), SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION, OwnerIn(old.security),
                                          nullptr, nullptr, nullptr) != ERROR_SUCCESS;
            }
            if (!SameAccess(old.security, now)) {
                // Never by hand under Wine (see the top of this file): the new
                // file keeps the temporary file's owner-only list, and says so.
                bool guarded = false;
                const PACL access = AccessIn(old.security, &guarded);
                const SECURITY_INFORMATION which =
                    DACL_SECURITY_INFORMATION | (guarded ? PROTECTED_DACL_SECURITY_INFORMATION
                                                         : UNPROTECTED_DACL_SECURITY_INFORMATION);
                bool kept =
                    !wineWay && SetNamedSecurityInfoW(const_cast<wchar_t*>(target.c_str()),
                                                      SE_FILE_OBJECT, which, nullptr, nullptr,
                                                      access, nullptr) == ERROR_SUCCESS;
                if (kept) {
                    now = SecurityOf(target);
                    kept = !now.empty() && SameAccess(old.security, now);
                }
                // Under Wine the nearest mode there is: readable by others where
                // the old file was, as a new file there would be; otherwise
                // owner-only. Never wider than the old one for others, and said
                // on every replacement it would be noise, not news.
                if (wineWay && EveryoneMayRead(old.security)) {
                    OwnerOnly ownerOnly;
                    OpenToReadersUnderWine(target, ownerOnly);
                }
                remarks.extrasNotKept = !kept && !wineWay;
            }
        }
    }

    // Streams the old file had and the new one lacks: ReplaceFileW copies them;
    // a file system without streams (and Wine) has none to lose.
    if (!old.streams.empty()) {
        const std::set<std::wstring> now = NamedStreams(target);
        for (const std::wstring& stream : old.streams)
            if (now.count(stream) == 0) remarks.extrasNotKept = true;
    }

    // Read-only was taken off for the replacement (and Wine's ReplaceFileW keeps
    // none of them): the new file gets the old one's. Last, since a read-only
    // file still takes an access list but is the user's sign that it is done.
    const DWORD now = GetFileAttributesW(target.c_str());
    const DWORD wanted = old.attributes & kKeptAttributes;
    if (now == INVALID_FILE_ATTRIBUTES ||
        ((now & kKeptAttributes) != wanted &&
         !SetFileAttributesW(target.c_str(), Settable((now & ~kKeptAttributes) | wanted))))
        remarks.extrasNotKept = true;
    return remarks;
}

// A new file gets what any new file in its folder gets: the access list it
// inherits, in place of the temporary file's owner-only one. Not Wine's way
// (see the top of this file). Should the folder pass nothing on, an empty list
// would shut out even the owner: the owner-only one stays.
void TakeTheFoldersAccess(const std::wstring& path, OwnerOnly& ownerOnly) {
    ACL none{};
    if (!InitializeAcl(&none, sizeof(none), ACL_REVISION)) return;
    auto* name = const_cast<wchar_t*>(path.c_str());
    if (SetNamedSecurityInfoW(name, SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &none, nullptr) != ERROR_SUCCESS)
        return;
    std::vector<uint8_t> now = SecurityOf(path);
    const PACL access = now.empty() ? nullptr : AccessIn(now);
    if (access != nullptr && access->AceCount == 0 && ownerOnly.List() != nullptr)
        SetNamedSecurityInfoW(name, SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, ownerOnly.List(), nullptr);
}

}  // namespace

namespace file_replace {

Replacement SystemReplacement() {
    return OnWine() ? Replacement::RenameOver : Replacement::SystemReplaceKeepingSecurity;
}

Replacement CurrentReplacement() { return forcedReplacement.value_or(SystemReplacement()); }

void ForceReplacement(std::optional<Replacement> replacement) { forcedReplacement = replacement; }

PlaceCalls SystemPlaceCalls() {
    PlaceCalls calls;
    calls.replaceFile = [](const std::wstring& replaced, const std::wstring& replacement) {
        return ReplaceFileW(replaced.c_str(), replacement.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    };
    calls.renameOpenFile = RenameThroughHandle;
    calls.moveFile = [](const std::wstring& from, const std::wstring& to, DWORD flags) {
        return MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
    };
    return calls;
}

PlaceCalls& CurrentPlaceCalls() {
    static PlaceCalls calls = SystemPlaceCalls();
    return calls;
}

}  // namespace file_replace

namespace {
// What tells that a file was written to: its size and its write and change times.
void Stamp(HANDLE file, uint64_t (&stamp)[3]) {
    FILE_STANDARD_INFO standard{};
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
        stamp[0] = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
    if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        stamp[1] = static_cast<uint64_t>(basic.LastWriteTime.QuadPart);
        stamp[2] = static_cast<uint64_t>(basic.ChangeTime.QuadPart);
    }
}
}  // namespace

struct InputFile::PlatformState {
    // An ordinary file's size and its last write and change times at opening
    // (Stamp), looked at again at its end.
    uint64_t stamp[3] = {};
    // Where reading began: standard input may come part read (a script's
    // first line taken by another program), and only the rest is the input.
    uint64_t start = 0;
};

struct ReplacingFile::PlatformState {
    // The temporary file is marked for deletion when its handle closes, so a
    // process that dies leaves nothing; the mark is taken off just before the
    // rename.
    bool unnamed = false;
};

InputFile::InputFile(std::filesystem::path path)
    : path_(std::move(path)), platform_(std::make_unique<PlatformState>()) {
    // Windows itself answers "access denied" when a folder is opened as a file.
    const std::wstring name = SystemPathName(path_);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw FileError(FileError::Action::Read, path_, FileProblem::Folder);
    // Others may keep reading and writing the file meanwhile, as with any viewer.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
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
    : path_(std::move(shownName)), owned_(false), platform_(std::make_unique<PlatformState>()) {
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
        if (!GetConsoleMode(file, &mode))
            throw FileError(FileError::Action::Read, path_, FileProblem::Device);
    }
    if (type == FILE_TYPE_DISK) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file, &size)) Fail(FileError::Action::Read, path_, GetLastError());
        LARGE_INTEGER at{};
        if (!SetFilePointerEx(file, LARGE_INTEGER{}, &at, FILE_CURRENT)) at.QuadPart = 0;
        const auto whole = static_cast<uint64_t>(size.QuadPart);
        platform_->start = at.QuadPart > 0 ? static_cast<uint64_t>(at.QuadPart) : 0;
        size_ = whole > platform_->start ? whole - platform_->start : 0;
        Stamp(file, platform_->stamp);
    }
}

InputFile::~InputFile() { Close(); }

size_t InputFile::Read(uint8_t* buffer, size_t count) {
    size_t total = 0;
    while (total < count && !ended_) {
        DWORD got = 0;
        const DWORD asked = static_cast<DWORD>(std::min(count - total, kMaxPiece));
        // Only a stream can keep a read waiting; a file's reads always return.
        const bool read = size_
                              ? ReadFile(Handle(handle_), buffer + total, asked, &got, nullptr) != 0
                              : StreamTransfer(false, Handle(handle_), buffer + total, asked, &got,
                                               FileError::Action::Read, path_);
        if (!read) {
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
    if (ended_ && size_) {
        uint64_t now[3] = {};
        Stamp(Handle(handle_), now);
        const bool sameStamp = std::memcmp(now, platform_->stamp, sizeof now) == 0;
        if (const auto refusal = ReadEndRefusal(*size_, delivered_, sameStamp))
            throw FileError(FileError::Action::Read, path_, *refusal);
    }
    return total;
}

bool InputFile::ReadLast(uint8_t* buffer, size_t count) {
    if (!size_ || *size_ < count || handle_ == -1 || count > kMaxPiece) return false;
    const HANDLE file = Handle(handle_);
    // A read at an offset moves a synchronous handle's position: put it back.
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT))
        Fail(FileError::Action::Read, path_, GetLastError());
    const uint64_t from = platform_->start + *size_ - count;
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

ReplacingFile::ReplacingFile(std::filesystem::path target, ReplaceChoice choice)
    : OutputFile(std::move(target)), choice_(choice), platform_(std::make_unique<PlatformState>()) {
    // "outdir\" names a folder whether or not one is there.
    if (!name_.empty() && !name_.has_filename())
        throw FileError(FileError::Action::Write, name_, FileProblem::Folder);
    destination_ = name_;

    const std::wstring wide = SystemPathName(name_);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw FileError(FileError::Action::Write, name_, FileProblem::Folder);
    // Opened only to see what the name holds: a device (NUL, COM1), a pipe, or a
    // file, and which file after links. Its attributes, which anyone who may
    // list the folder may read, are what GetFileInformationByHandle needs.
    const HANDLE existing = CreateFileW(
        wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        const DWORD type = GetFileType(existing);
        existing_ = IdentityOf(existing);
        const std::filesystem::path final =
            type == FILE_TYPE_DISK ? FinalPath(existing) : std::filesystem::path();
        CloseHandle(existing);
        if (type != FILE_TYPE_DISK)
            throw FileError(FileError::Action::Write, name_, FileProblem::SpecialFile);
        // A symbolic link is written through: the file it leads to is replaced.
        if (!final.empty()) destination_ = final;
    } else {
        // No file yet: a symbolic link to one still to be made leads to where it is made.
        destination_ = FollowLinksToNothing(name_);
        if (HidesSomething(destination_))
            throw FileError(FileError::Action::Write, name_, FileProblem::HiddenName);
    }

    OwnerOnly ownerOnly;
    if (ownerOnly.Attributes() == nullptr) Fail(FileError::Action::Write, name_, ownerOnly.Error());
    for (int attempt = 0;; ++attempt) {
        temporary_ = TemporaryName(destination_);
        const HANDLE file =
            CreateFileW(SystemPathName(temporary_).c_str(), GENERIC_WRITE | DELETE, 0,
                        ownerOnly.Attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = Stored(file);
            // Where the file system cannot, Discard still removes it on any failure.
            platform_->unnamed = deleteMarkAllowed.load() && DeleteWhenClosed(file, true);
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

namespace {

// The Windows steps of a commit. The temporary file's handle stays open for
// as long as a step can use it: a rename through it leaves nobody a moment to
// open the file between its last write and its new name.
class WindowsPlacement final : public PlacementSteps {
public:
    WindowsPlacement(std::intptr_t& handle, bool& unnamed, const std::filesystem::path& destination,
                     const std::filesystem::path& temporary, const std::filesystem::path& shown,
                     file_replace::Replacement how)
        : how_(how),
          calls_(file_replace::CurrentPlaceCalls()),
          handle_(handle),
          unnamed_(unnamed),
          destination_(destination),
          target_(Absolute(destination)),
          temporary_(temporary),
          shown_(shown) {}

    NameState LookAtName() override {
        old_ = LookAt(target_, shown_);
        if (!old_.exists) return {};
        if (old_.attributes & FILE_ATTRIBUTE_DIRECTORY) return {NameHolds::Folder, {}};
        if (old_.type != FILE_TYPE_DISK) return {NameHolds::Special, {}};
        return {NameHolds::File, {}};
    }

    void PlaceReplacing() override {
        KeepAfterClosing();
        OldFile& old = old_;
        // Windows' ReplaceFileW gives the new file the old one's access list,
        // attributes and streams. Wine's keeps none of them, and is no single
        // step: it moves the old file aside to a name of its own first, so that
        // for a moment the name holds no file at all, and leaves that name
        // behind when it fails. Under Wine the new file is renamed over the old
        // one in one step instead, as rename(2) does.
        const bool bySystem = how_ == file_replace::Replacement::SystemReplaceKeepingSecurity;
        // ReplaceFileW opens the new file itself.
        if (bySystem && !Close()) Fail(FileError::Action::Write, shown_, GetLastError());
        // Full names: Wine's ReplaceFileW fails on a relative one.
        const std::wstring replacement = Absolute(temporary_);
        const auto replace = [&] {
            if (bySystem) return calls_.replaceFile(target_, replacement);
            if (handle_ != -1 && calls_.renameOpenFile(Handle(handle_), destination_, true))
                return true;
            // Where the system will not rename through a handle, by name once closed.
            Close();
            return calls_.moveFile(replacement, target_,
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        };
        bool replaced = replace();
        DWORD error = replaced ? ERROR_SUCCESS : GetLastError();
        // A read-only file refuses to be replaced on Windows (a hidden or system
        // one may too): those attributes come off for it, and go back on the old
        // file if it still fails. Only then, so that a process killed meanwhile
        // leaves the old file as it was, attributes included.
        bool cleared = false;
        if (!replaced && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
            (old.attributes & kStubbornAttributes)) {
            cleared = SetFileAttributesW(target_.c_str(),
                                         Settable(old.attributes & ~kStubbornAttributes)) != 0;
            if (cleared) {
                replaced = replace();
                error = replaced ? ERROR_SUCCESS : GetLastError();
            }
        }
        // The system has removed the old file without putting the new one in its
        // place: by name, then, or the result would be lost with the old file.
        if (!replaced && error == ERROR_UNABLE_TO_MOVE_REPLACEMENT)
            replaced = calls_.moveFile(replacement, target_,
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        Close();
        if (!replaced) {
            if (cleared) SetFileAttributesW(target_.c_str(), Settable(old.attributes));
            Fail(FileError::Action::Write, shown_, error);
        }
        replaced_ = true;
    }

    bool PlaceWhereNothingIs() override {
        KeepAfterClosing();
        const auto inTheWay = [](DWORD e) {
            return e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS;
        };
        bool renamed = false;
        DWORD error = ERROR_SUCCESS;
        if (handle_ != -1) {
            renamed = calls_.renameOpenFile(Handle(handle_), destination_, false);
            error = renamed ? ERROR_SUCCESS : GetLastError();
            const HANDLE file = Handle(handle_);
            handle_ = -1;
            if (!CloseHandle(file) && !renamed)
                Fail(FileError::Action::Write, shown_, GetLastError());
        }
        // Where the system will not rename through a handle, by name once
        // closed; MoveFileExW without MOVEFILE_REPLACE_EXISTING replaces nothing.
        if (!renamed && !inTheWay(error)) {
            renamed = calls_.moveFile(SystemPathName(temporary_), target_, MOVEFILE_WRITE_THROUGH);
            if (!renamed) error = GetLastError();
        }
        if (renamed) return true;
        if (inTheWay(error)) return false;
        Fail(FileError::Action::Write, shown_, error);
    }

    bool Replaced() const { return replaced_; }
    OldFile& Old() { return old_; }
    const std::wstring& Target() const { return target_; }

private:
    // From here until the rename, a process killed would leave the file behind:
    // the shortest stretch there can be.
    void KeepAfterClosing() {
        if (unnamed_ && !DeleteWhenClosed(Handle(handle_), false))
            Fail(FileError::Action::Write, shown_, GetLastError());
        unnamed_ = false;
    }

    bool Close() {
        if (handle_ == -1) return true;
        const HANDLE file = Handle(handle_);
        handle_ = -1;
        return CloseHandle(file) != 0;
    }

    const file_replace::Replacement how_;
    const file_replace::PlaceCalls& calls_;
    std::intptr_t& handle_;
    bool& unnamed_;
    const std::filesystem::path& destination_;
    const std::wstring target_;
    const std::filesystem::path& temporary_;
    const std::filesystem::path& shown_;
    OldFile old_;
    bool replaced_ = false;
};

}  // namespace

void ReplacingFile::Commit() {
    if (!flushed_) Flush();
    const CommitGate gate;  // a stop waits until the result is in place, or not

    // Where the result goes, and whether at all, is the policy's (FilePolicy.h).
    // The strategy is taken once, for every step of this commit.
    const file_replace::Replacement how = file_replace::CurrentReplacement();
    WindowsPlacement steps(handle_, platform_->unnamed, destination_, temporary_, name_, how);
    const NameState atStart = existing_.known ? NameState{NameHolds::File, existing_} : NameState{};
    PlaceByPolicy(steps, atStart, choice_, name_);
    committed_ = true;
    NoteResultPlaced();
    if (steps.Replaced()) {
        remarks_ = KeepWhatTheSystemDidNot(steps.Old(), steps.Target(), how);
        return;
    }
    OwnerOnly ownerOnly;
    if (how == file_replace::Replacement::SystemReplaceKeepingSecurity)
        TakeTheFoldersAccess(steps.Target(), ownerOnly);
    else if (NewFilesThereAreReadByAll(destination_.parent_path()))
        OpenToReadersUnderWine(steps.Target(), ownerOnly);
}

void ReplacingFile::Discard() noexcept {
    if (handle_ != -1) CloseHandle(Handle(handle_));
    handle_ = -1;
    // Marked for deletion, it is gone with the handle; otherwise by name.
    if (!temporary_.empty() && !committed_ && !platform_->unnamed)
        DeleteFileW(SystemPathName(temporary_).c_str());
    temporary_.clear();
    platform_->unnamed = false;
}

StandardOutput::StandardOutput(std::filesystem::path shownName) : OutputFile(std::move(shownName)) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == INVALID_HANDLE_VALUE || out == nullptr)
        Fail(FileError::Action::Write, name_, ERROR_INVALID_HANDLE);
    handle_ = Stored(out);
    identity_ = IdentityOf(out);
}

void StandardOutput::Write(const uint8_t* data, size_t count) {
    const HANDLE out = Handle(handle_);
    // A pipe whose reader does not read keeps a write waiting; a file or console does not.
    if (!StopArmed() || GetFileType(out) != FILE_TYPE_PIPE) {
        WriteAll(out, name_, data, count);
        return;
    }
    while (count > 0) {
        DWORD put = 0;
        if (!StreamTransfer(true, out, const_cast<uint8_t*>(data),
                            static_cast<DWORD>(std::min(count, kMaxPiece)), &put,
                            FileError::Action::Write, name_))
            Fail(FileError::Action::Write, name_, GetLastError());
        if (put == 0) Fail(FileError::Action::Write, name_, ERROR_DISK_FULL);
        data += put;
        count -= put;
    }
}

void StandardOutput::Commit() {
    // Every byte has been handed to the system; a pipe or console has nothing to flush.
}

void AllowUnnamedTemporaryFiles(bool allowed) {
    // Here: whether the temporary file is marked for deletion when its handle closes.
    deleteMarkAllowed.store(allowed);
}

FileIdentity IdentityOfName(const std::filesystem::path& path) noexcept {
    // Only the attributes: the file's identity is read even of a file we may not
    // read, and GetFileInformationByHandle needs no more.
    const HANDLE file = CreateFileW(SystemPathName(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    const FileIdentity identity = IdentityOf(file);
    CloseHandle(file);
    return identity;
}

bool NameHoldsSomething(const std::filesystem::path& path, bool followLinks) noexcept {
    const std::wstring name = SystemPathName(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (!followLinks || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // A link: what it leads to opens, or there is nothing.
    const HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return true;
    }
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool NameIsFolder(const std::filesystem::path& path) noexcept {
    const DWORD attributes = GetFileAttributesW(SystemPathName(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
