// The file layer's decisions, without a file system: what the output's name held
// when the work began, what it holds at the end and what the caller allows give
// one placement (or one reason to refuse) on every system alike; a placement
// that finds the name taken looks again; an input's end is judged from its counts.

#include "common/FilePolicy.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr FileIdentity kOld{1, 10, true};
constexpr FileIdentity kOther{1, 11, true};

const NameState kNothing{};
const NameState kOldFile{NameHolds::File, kOld};
const NameState kOtherFile{NameHolds::File, kOther};
const NameState kFolder{NameHolds::Folder, {}};
const NameState kSpecial{NameHolds::Special, {}};
const NameState kHidden{NameHolds::Hidden, {}};

const CommitDecision kReplace{Placement::Replacing, std::nullopt};
const CommitDecision kWhereNothingIs{Placement::WhereNothingIs, std::nullopt};
CommitDecision Refused(FileProblem problem) { return {Placement::Refused, problem}; }

struct CommitCase {
    const char* name;
    NameState atStart;
    NameState now;
    ReplaceChoice choice;
    CommitDecision expected;
};

std::ostream& operator<<(std::ostream& os, const CommitCase& c) { return os << c.name; }

class CommitTable : public ::testing::TestWithParam<CommitCase> {};

TEST_P(CommitTable, DecidesThePlacement) {
    const CommitCase& c = GetParam();
    const CommitDecision got = DecideCommit(c.atStart, c.now, c.choice);
    EXPECT_EQ(got.placement, c.expected.placement);
    EXPECT_EQ(got.refusal, c.expected.refusal);
}

constexpr auto kMay = ReplaceChoice::MayReplace;
constexpr auto kNew = ReplaceChoice::NewFileOnly;

INSTANTIATE_TEST_SUITE_P(
    Cases, CommitTable,
    ::testing::Values(
        // Nothing there at the start: only ever a new file.
        CommitCase{"NewStaysNew", kNothing, kNothing, kMay, kWhereNothingIs},
        CommitCase{"NewFileAppeared", kNothing, kOtherFile, kMay, Refused(FileProblem::Appeared)},
        CommitCase{"NewFileAppearedUnderSuspect", kNothing, kOtherFile, kNew,
                   Refused(FileProblem::Appeared)},
        CommitCase{"NewFolderAppeared", kNothing, kFolder, kMay, Refused(FileProblem::Folder)},
        CommitCase{"NewPipeAppeared", kNothing, kSpecial, kMay, Refused(FileProblem::SpecialFile)},
        CommitCase{"NewHiddenAppeared", kNothing, kHidden, kMay, Refused(FileProblem::HiddenName)},
        CommitCase{"SuspectNew", kNothing, kNothing, kNew, kWhereNothingIs},
        // A file at the start: replaced, or whatever took its name since.
        CommitCase{"OldReplaced", kOldFile, kOldFile, kMay, kReplace},
        CommitCase{"OldRenamedOverReplaced", kOldFile, kOtherFile, kMay, kReplace},
        CommitCase{"OldGoneNewOnly", kOldFile, kNothing, kMay, kWhereNothingIs},
        CommitCase{"OldBecameFolder", kOldFile, kFolder, kMay, Refused(FileProblem::Folder)},
        CommitCase{"OldBecamePipe", kOldFile, kSpecial, kMay, Refused(FileProblem::SpecialFile)},
        // The caller allows no replacing: a file stays whoever put it there.
        CommitCase{"SuspectOverOld", kOldFile, kOldFile, kNew, Refused(FileProblem::NotReplaced)},
        CommitCase{"SuspectOldGone", kOldFile, kNothing, kNew, kWhereNothingIs}),
    [](const auto& info) { return std::string(info.param.name); });

// A scripted system: each look gives the next state, each placement its answer.
class ScriptedSteps : public PlacementSteps {
public:
    ScriptedSteps(std::deque<NameState> looks, std::deque<bool> placements)
        : looks_(std::move(looks)), placements_(std::move(placements)) {}

    NameState LookAtName() override {
        calls.push_back("look");
        NameState state = looks_.front();
        if (looks_.size() > 1) looks_.pop_front();
        return state;
    }
    void PlaceReplacing() override { calls.push_back("replace"); }
    bool PlaceWhereNothingIs() override {
        calls.push_back("new");
        const bool placed = placements_.front();
        if (placements_.size() > 1) placements_.pop_front();
        return placed;
    }

    std::vector<std::string> calls;

private:
    std::deque<NameState> looks_;
    std::deque<bool> placements_;
};

std::optional<FileProblem> ReasonOf(ScriptedSteps& steps, const NameState& atStart,
                                    ReplaceChoice choice) {
    try {
        PlaceByPolicy(steps, atStart, choice, "out");
    } catch (const FileError& e) {
        EXPECT_EQ(e.GetAction(), FileError::Action::Write);
        EXPECT_EQ(e.Path(), std::filesystem::path("out"));
        return e.Problem();
    }
    return {};
}

using Calls = std::vector<std::string>;

// A file that takes the name between the look and the placement is judged as
// if it had been there at the look: kept, and the reason is what took the name.
TEST(PlaceByPolicy, ANameTakenAtTheLastMomentIsLookedAtAgain) {
    ScriptedSteps appeared({kNothing, kOtherFile}, {false});
    EXPECT_EQ(ReasonOf(appeared, kNothing, kMay), FileProblem::Appeared);
    EXPECT_EQ(appeared.calls, (Calls{"look", "new", "look"}));

    ScriptedSteps folder({kNothing, kFolder}, {false});
    EXPECT_EQ(ReasonOf(folder, kNothing, kMay), FileProblem::Folder);

    // The old file went and another came back: the name the user chose is replaced.
    ScriptedSteps back({kNothing, kOtherFile}, {false});
    EXPECT_EQ(ReasonOf(back, kOldFile, kMay), std::nullopt);
    EXPECT_EQ(back.calls, (Calls{"look", "new", "look", "replace"}));
}

// Taken, yet nothing to see twice: something the system hides holds the name.
TEST(PlaceByPolicy, ANameTakenByWhatCannotBeSeenIsRefusedAsHidden) {
    ScriptedSteps hidden({kNothing}, {false});
    EXPECT_EQ(ReasonOf(hidden, kNothing, kMay), FileProblem::HiddenName);
    EXPECT_EQ(hidden.calls, (Calls{"look", "new", "look"}));
}

TEST(PlaceByPolicy, PlacesOnceWhenNothingIsInTheWay) {
    ScriptedSteps fresh({kNothing}, {true});
    EXPECT_EQ(ReasonOf(fresh, kNothing, kMay), std::nullopt);
    EXPECT_EQ(fresh.calls, (Calls{"look", "new"}));

    ScriptedSteps refused({kOldFile}, {true});
    EXPECT_EQ(ReasonOf(refused, kOldFile, kNew), FileProblem::NotReplaced);
    EXPECT_EQ(refused.calls, (Calls{"look"})) << "refused before any placement";
}

struct ReadEndCase {
    const char* name;
    uint64_t size;
    uint64_t delivered;
    bool sameStamp;
    std::optional<FileProblem> expected;
};

std::ostream& operator<<(std::ostream& os, const ReadEndCase& c) { return os << c.name; }

class ReadEnd : public ::testing::TestWithParam<ReadEndCase> {};

TEST_P(ReadEnd, JudgesTheInputFromItsCounts) {
    const ReadEndCase& c = GetParam();
    EXPECT_EQ(ReadEndRefusal(c.size, c.delivered, c.sameStamp), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadEnd,
    ::testing::Values(ReadEndCase{"Whole", 100, 100, true, std::nullopt},
                      ReadEndCase{"Empty", 0, 0, true, std::nullopt},
                      ReadEndCase{"Shorter", 100, 60, true, FileProblem::FileShrank},
                      ReadEndCase{"ShorterAndStamped", 100, 60, false, FileProblem::FileShrank},
                      ReadEndCase{"Longer", 100, 140, true, FileProblem::FileChanged},
                      ReadEndCase{"WrittenInPlace", 100, 100, false, FileProblem::FileChanged},
                      ReadEndCase{"BeyondFourGiB", 5'000'000'000u, 5'000'000'000u, true,
                                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
