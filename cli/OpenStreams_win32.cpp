#include "cli/OpenStreams.h"

#include <windows.h>

namespace {

// The identity of what a standard handle holds: a file on a disk has one (its
// volume and index); a console or pipe has none and is a stream.
void Record(int number, DWORD which, bool writable, std::vector<OpenStream>& found) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
    OpenStream stream;
    stream.number = number;
    stream.writable = writable;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info)) {
        stream.identity = {info.dwVolumeSerialNumber,
                           (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                           true};
        stream.stream = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } else {
        stream.stream = true;
    }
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
