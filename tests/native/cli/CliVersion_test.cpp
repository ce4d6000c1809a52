// zelvora-cli --version: the version CMake gives the whole project, on a line of
// its own, so that a script or the installer check can read it.

#include "ZelvoraVersion.h"
#include "native/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class CliVersion : public CliTest {
protected:
    CliVersion() : CliTest("zelvora-cli-version-") {}
};

// --version wins over whatever else is on the line, as --help does, and never
// reads a key or touches a file.
TEST_F(CliVersion, PrintsTheProjectVersionAndExitsZero) {
    const std::vector<std::vector<std::string>> lines = {
        {"--version"},
        {"encrypt-file", "--version"},
        {"--version", "decrypt-text"},
        {"--version", "--key-bits", "256"},
    };
    for (const auto& args : lines) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, CliExit::kOk) << args.front();
        EXPECT_EQ(r.out, "zelvora-cli " ZELVORA_VERSION "\n") << args.front();
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(CliVersion, TakesNoValue) {
    const Result r = Run({"--version=2"});
    EXPECT_EQ(r.code, CliExit::kUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--version=2"), std::string::npos) << r.err;
}

TEST_F(CliVersion, HelpListsIt) {
    EXPECT_NE(Run({"--help"}).out.find("--version"), std::string::npos);
}

// The version is a dotted triple, as the installer's ProductVersion needs.
TEST_F(CliVersion, VersionIsThreeNumbers) {
    unsigned a = 0, b = 0, c = 0;
    char rest = 0;
    EXPECT_EQ(std::sscanf(ZELVORA_VERSION, "%u.%u.%u%c", &a, &b, &c, &rest), 3) << ZELVORA_VERSION;
}

#ifdef ZELVORA_CLI_PATH
// The real program, as a shell runs it.
TEST_F(CliVersion, TheProgramPrintsIt) {
    FILE* pipe = popen("'" ZELVORA_CLI_PATH "' --version", "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out, "zelvora-cli " ZELVORA_VERSION "\n");
}
#endif

}  // namespace
