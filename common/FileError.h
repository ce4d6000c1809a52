#pragma once
// A file that could not be read or written. The engine throws it instead of
// showing anything itself; the commands turn it into a message that names the
// file and the system's reason, so the user knows what to fix.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/ZelvoraError.h"

class FileError : public ZelvoraError {
public:
    enum class Action { Read, Write };

    // The old runtime's "Path/File access error"; callers that only look at the
    // number still see a file problem.
    static constexpr int32_t kFileAccessNumber = 75;

    FileError(Action action, std::filesystem::path path, std::u16string reason)
        : ZelvoraError(kFileAccessNumber, Describe(action, path, reason)),
          action_(action),
          path_(std::move(path)),
          reason_(std::move(reason)) {}

    Action GetAction() const noexcept { return action_; }
    const std::filesystem::path& Path() const noexcept { return path_; }
    // The system's own words for what went wrong ("No space left on device", ...).
    const std::u16string& Reason() const noexcept { return reason_; }

private:
    static std::string Describe(Action action, const std::filesystem::path& path,
                                const std::u16string& reason) {
        std::string text = action == Action::Read ? "cannot read " : "cannot write ";
        const std::u8string name = path.u8string();
        text.append(name.begin(), name.end());
        text += ": ";
        const std::u8string why = std::filesystem::path(reason).u8string();
        text.append(why.begin(), why.end());
        return text;
    }

    Action action_;
    std::filesystem::path path_;
    std::u16string reason_;
};
