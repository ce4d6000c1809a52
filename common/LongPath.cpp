#include "common/LongPath.h"

namespace {

bool StartsWith(const std::u16string& text, const std::u16string& start) {
    return text.compare(0, start.size(), start) == 0;
}

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// "C:\" and what follows.
bool IsDrivePath(const std::u16string& path) {
    return path.size() >= 3 && IsLetter(path[0]) && path[1] == u':' && path[2] == u'\\';
}

const std::u16string kExtended = u"\\\\?\\";
const std::u16string kExtendedUnc = u"\\\\?\\UNC\\";

}  // namespace

std::u16string LongPathForm(const std::u16string& fullPath) {
    if (fullPath.size() < kClassicPathLimit) return fullPath;
    // Already past the classic rules: extended, device ("\\.\pipe\..."), or the
    // system's own "\??\" form.
    if (StartsWith(fullPath, kExtended) || StartsWith(fullPath, u"\\\\.\\") ||
        StartsWith(fullPath, u"\\??\\"))
        return fullPath;
    if (IsDrivePath(fullPath)) return kExtended + fullPath;
    // "\\server\share\...": the two leading backslashes give way to "UNC\".
    if (fullPath.size() > 2 && StartsWith(fullPath, u"\\\\") && fullPath[2] != u'\\')
        return kExtendedUnc + fullPath.substr(2);
    // Relative, drive-relative ("C:x") or rooted without a drive ("\x"): not a
    // full path, so no prefix could make it mean the same.
    return fullPath;
}

std::u16string UsualPathForm(const std::u16string& path) {
    if (StartsWith(path, kExtendedUnc)) return u"\\\\" + path.substr(kExtendedUnc.size());
    if (StartsWith(path, kExtended) && IsDrivePath(path.substr(kExtended.size())))
        return path.substr(kExtended.size());
    return path;
}
