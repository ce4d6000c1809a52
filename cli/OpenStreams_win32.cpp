#include "cli/OpenStreams.h"

#include "common/LongPath_win32.h"

#include <windows.h>

#include <cstring>

namespace {

// What tells two handles of one file apart from handles of others: its volume
// and index, or, where the volume cannot be read, its index with its size and
// times. Wine gives a handle made of an inherited Unix descriptor (">>log" in
// the shell that started the program) no volume; its index is the inode, and an
// inode of another file system that also agrees in size and in the times of its
// last write and change, to the 100 ns, is not a case to plan for.
struct HandleMark {
    bool known = false;
    uint64_t volume = 0;
    uint64_t index = 0;
    int64_t size = 0;
    int64_t written = 0;
    int64_t changed = 0;
};

HandleMark MarkOf(HANDLE file) {
    HandleMark mark;
    if (GetFileType(file) != FILE_TYPE_DISK) return mark;
    FILE_ID_INFO id{};
    FILE_STANDARD_INFO standard{};
    FILE_BASIC_INFO basic{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info)) {
        mark.volume = info.dwVolumeSerialNumber;
        mark.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    } else if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        uint64_t low = 0;
        static_assert(sizeof id.FileId.Identifier >= sizeof low);
        memcpy(&low, id.FileId.Identifier, sizeof low);
        mark.index = low;
    } else {
        return mark;
    }
    if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
        return mark;
    mark.size = standard.EndOfFile.QuadPart;
    mark.written = basic.LastWriteTime.QuadPart;
    mark.changed = basic.ChangeTime.QuadPart;
    mark.known = true;
    return mark;
}

void Record(int number, DWORD which, bool writable, std::vector<OpenStream>& found) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
    OpenStream stream;
    stream.number = number;
    stream.writable = writable;
    stream.handle = reinterpret_cast<std::intptr_t>(handle);
    FILE_STANDARD_INFO standard{};
    stream.stream =
        GetFileType(handle) != FILE_TYPE_DISK ||
        (GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
         standard.Directory);
    found.push_back(stream);
}

}  // namespace

std::vector<OpenStream> InheritedStreams() {
    // A Windows program reaches inherited handles by name only through its three
    // standard ones; output and error are taken as open for writing, which is
    // what the console and a redirection give them.
    std::vector<OpenStream> found;
    Record(0, STD_INPUT_HANDLE, false, found);
    Record(1, STD_OUTPUT_HANDLE, true, found);
    Record(2, STD_ERROR_HANDLE, true, found);
    return found;
}

bool NameLeadsTo(const std::filesystem::path& name, const OpenStream& stream) noexcept {
    if (stream.handle == -1) return false;
    const HandleMark held = MarkOf(reinterpret_cast<HANDLE>(stream.handle));
    if (!held.known) return false;
    // Only the attributes, as for any identity: a file we may not read has one.
    const HANDLE file = CreateFileW(SystemPathName(name).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const HandleMark named = MarkOf(file);
    CloseHandle(file);
    if (!named.known || named.index != held.index) return false;
    if (held.volume != 0) return named.volume == held.volume;
    return named.size == held.size && named.written == held.written &&
           named.changed == held.changed;
}
