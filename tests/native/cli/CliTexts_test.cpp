// Every reason the file layer can give, as zelvora-cli says it: in English
// (nothing but the file's own name outside ASCII), naming the file, each
// problem in words of its own.

#include "cli/CliTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A Chinese name, so the check below sees only the CLI's words.
const std::string kName = "报告.txt.dvp";

bool AllAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

TEST(CliFileTexts, EveryProblemIsSaidInEnglishNamingTheFile) {
    const std::filesystem::path name(std::u8string(kName.begin(), kName.end()));
    std::map<std::string, FileProblem> seen;
    for (const FileProblem problem : kEveryFileProblem) {
        for (const auto action : {FileError::Action::Read, FileError::Action::Write}) {
            const std::string text =
                FileFailureWords(FileError(action, name, problem, {2, KindOfSystemError(2)}));
            SCOPED_TRACE(text);
            const std::string start =
                (action == FileError::Action::Read ? "cannot read " : "cannot write ") + kName +
                ": ";
            ASSERT_EQ(text.rfind(start, 0), 0u);
            EXPECT_TRUE(AllAscii(text.substr(start.size())));
            EXPECT_GT(text.size(), start.size());
        }
        const std::string why = FileProblemWords(problem, {2, KindOfSystemError(2)});
        const auto [other, fresh] = seen.emplace(why, problem);
        EXPECT_TRUE(fresh) << "problems " << static_cast<int>(problem) << " and "
                           << static_cast<int>(other->second) << " share their words";
    }
}

// The system's English words where it has them (the C library always does).
TEST(CliFileTexts, SystemErrorsKeepTheSystemsEnglishWords) {
    for (const uint32_t code : {2u, 5u, 4u}) {
        const std::u16string system = SystemErrorWords(code, SystemWordsLanguage::English);
        if (system.empty()) continue;  // a Windows without English texts: see below
        const std::string why = FileProblemWords(FileProblem::System, SystemErrorOf(code));
        EXPECT_EQ(why, std::string(system.begin(), system.end()));
        EXPECT_TRUE(AllAscii(why)) << why;
    }
    // A number no system has words for is still said, in English.
    const std::string unknown =
        FileProblemWords(FileProblem::System, {0x7fff'0001u, SystemErrorKind::Other});
    EXPECT_TRUE(AllAscii(unknown));
    EXPECT_NE(unknown.find(std::to_string(0x7fff'0001u)), std::string::npos) << unknown;
}

}  // namespace
