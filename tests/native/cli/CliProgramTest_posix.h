#pragma once
// The real zelvora-cli run by a shell in a folder of the test's own, as a script
// would run it: what the tests of the program itself share.

#include "native/cli/CliTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

class CliProgramTest : public CliTest {
protected:
    explicit CliProgramTest(const std::string& prefix) : CliTest(prefix) {
        WriteFile(dir / "key", "correct horse\n");
    }

    // Runs script with sh in the test's folder, $Z being the program; gives the
    // exit code of the script's last command (stderr goes to the file "err").
    int Shell(const std::string& script) {
        const std::string command =
            "cd '" + dir.string() + "' && exec 2>err && Z='" ZELVORA_CLI_PATH "' && " + script;
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Err() const { return ReadFile(dir / "err"); }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// Reads what a terminal shows into seen until it holds marker (the program's
// prompt); fails the test should the terminal end first.
inline void ReadUntil(int terminal, const std::string& marker, std::string& seen) {
    char piece[256];
    while (seen.find(marker) == std::string::npos) {
        const ssize_t got = read(terminal, piece, sizeof piece);
        ASSERT_GT(got, 0) << seen;
        seen.append(piece, static_cast<size_t>(got));
    }
}
