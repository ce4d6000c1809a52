#include <windows.h>

#include <string>

#include "common/FileError.h"
#include "common/WideText_win32.h"

SystemErrorKind KindOfSystemError(uint32_t code) noexcept {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return SystemErrorKind::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
        return SystemErrorKind::NoAccess;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return SystemErrorKind::InUse;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return SystemErrorKind::DiskFull;
    case ERROR_WRITE_PROTECT:
        return SystemErrorKind::ReadOnly;
    case ERROR_FILENAME_EXCED_RANGE:
        return SystemErrorKind::NameTooLong;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return SystemErrorKind::DeviceError;
    default:
        return SystemErrorKind::Other;
    }
}

std::u16string SystemErrorWords(uint32_t code, SystemWordsLanguage language) {
    // English where the system carries it (a Chinese Windows may not): the CLI
    // then says the number alone rather than Chinese inside English.
    const DWORD languageId =
        language == SystemWordsLanguage::English ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) : 0;
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, languageId, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string words;
    if (length > 0 && text != nullptr) words = FromWide(text, length);
    if (text != nullptr) LocalFree(text);
    // The system's texts end in a line break and often a full stop, which would
    // split the message line or end a sentence in the middle of ours.
    while (!words.empty() &&
           (words.back() == u'\r' || words.back() == u'\n' || words.back() == u' ' ||
            words.back() == u'.' || words.back() == u'\u3002'))
        words.pop_back();
    return words;
}
