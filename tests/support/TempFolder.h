#pragma once
// A folder of the test's own under the system's temporary folder, removed with
// everything in it when the TempFolder goes. Tests of one program run side by
// side in separate processes, so the name takes a random part and a counter and
// creation is retried until it makes a folder nobody else has.
//
// Used by the native and the Windows tests alike: std::filesystem asks
// GetTempPathW on Windows and TMPDIR (or /tmp) elsewhere.

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class TempFolder {
public:
    // prefix: the start of the folder's name, to tell whose it is when one is
    // left behind (a crashed test); it may hold any character the system takes.
    explicit TempFolder(const std::filesystem::path& prefix = "zelvora-test-") {
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (;;) {
            std::filesystem::path name = prefix;
            name += std::to_string(random() % 100000000) + "-" + std::to_string(counter++);
            path_ = base / name;
            if (std::filesystem::create_directory(path_)) break;
        }
    }

    // Removal fails on Windows while the process's current folder is inside, so
    // the process steps out first.
    ~TempFolder() {
        std::error_code ignored;
        const std::filesystem::path current = std::filesystem::current_path(ignored);
        if (!ignored && IsInside(current))
            std::filesystem::current_path(path_.parent_path(), ignored);
        // Windows deletes no read-only file, and tests make some on purpose.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             !ignored && it != std::filesystem::recursive_directory_iterator();
             it.increment(ignored)) {
            std::error_code skipped;
            if (!it->is_symlink(skipped))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, skipped);
        }
        ignored.clear();
        std::filesystem::remove_all(path_, ignored);
    }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    bool IsInside(const std::filesystem::path& folder) const {
        const std::filesystem::path relative =
            folder.lexically_normal().lexically_relative(path_.lexically_normal());
        return !relative.empty() && *relative.begin() != "..";
    }

    std::filesystem::path path_;
};
