#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/FileError.h"

SystemErrorKind KindOfSystemError(uint32_t code) noexcept {
    switch (static_cast<int>(code)) {
    case ENOENT:
        return SystemErrorKind::NotFound;
    case EACCES:
        return SystemErrorKind::NoAccess;
    case ENOSPC:
        return SystemErrorKind::DiskFull;
    case EROFS:
        return SystemErrorKind::ReadOnly;
    case ENAMETOOLONG:
        return SystemErrorKind::NameTooLong;
    case EIO:
        return SystemErrorKind::DeviceError;
    default:
        return SystemErrorKind::Other;
    }
}

// The C library's text, which is English: nothing here sets a locale for
// messages. Anything that is not valid UTF-8 keeps its ASCII and loses the rest.
std::u16string SystemErrorWords(uint32_t code, SystemWordsLanguage) {
    const std::string text = std::system_category().message(static_cast<int>(code));
    try {
        return std::filesystem::path(text).u16string();
    } catch (...) {
        std::u16string ascii;
        for (const char c : text)
            ascii.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?');
        return ascii;
    }
}
