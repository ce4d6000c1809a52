#pragma once
// What the file layer decides, decided once for every system: whether the
// output's name may be written at the start, how the finished result takes its
// place at the end (over the old file, only where nothing is, or not at all, and
// why), and whether an input read to its end is the file as it was at opening.
//
// The systems' own files (FileIo_posix.cpp, FileIo_win32.cpp) only look and act:
// they say what a name holds, and carry out the placement decided here with
// their own calls. So a rule such as "a result never replaces a file that was
// not there when the work began" holds on every system alike, and is tested
// here once, without a file system.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "common/FileIo.h"

// What a name holds, as far as writing there is concerned: links are
// followed before the name is looked at.
enum class NameHolds {
    Nothing,
    File,  // an ordinary file, which a complete result may replace
    Folder,
    Special,  // a device, pipe or socket
    Hidden,   // something the system will not show (under Wine: a link to a missing file)
};

struct NameState {
    NameHolds holds = NameHolds::Nothing;
    // Which file, when it is one; unknown where the system cannot say.
    FileIdentity identity;
};

// Why a name may not be written at all, or nothing when it may: a folder, a
// device or what the system hides are never replaced by a file.
std::optional<FileProblem> RefusalOfName(NameHolds holds) noexcept;

enum class Placement {
    Replacing,       // over the file the name holds, in one step
    WhereNothingIs,  // a step that fails, rather than replace, if a file has come meanwhile
    Refused,
};

struct CommitDecision {
    Placement placement = Placement::Refused;
    // Why, for Refused.
    std::optional<FileProblem> refusal;

    bool operator==(const CommitDecision&) const = default;
};

// How the result takes its place, from what the name held when the output was
// made (atStart), what it holds now, and the caller's choice.
CommitDecision DecideCommit(const NameState& atStart, const NameState& now,
                            ReplaceChoice choice) noexcept;

// The steps one system takes to put a finished, flushed temporary file in place.
class PlacementSteps {
public:
    virtual ~PlacementSteps() = default;
    // What the destination holds now.
    virtual NameState LookAtName() = 0;
    // Over the file that LookAtName just found. Throws FileError on failure,
    // with the old file as it was.
    virtual void PlaceReplacing() = 0;
    // Only where nothing is: false, with nothing changed, when the name turned
    // out to be taken. Throws FileError on any other failure.
    virtual bool PlaceWhereNothingIs() = 0;
};

// Looks, decides and places; a refusal throws FileError(Write, shownName,
// problem) with the temporary file left for the caller to discard. Something
// that takes the name between the look and a placement where nothing is is
// looked at again and judged as if it had been there at the look.
void PlaceByPolicy(PlacementSteps& steps, const NameState& atStart, ReplaceChoice choice,
                   const std::filesystem::path& shownName);

// At the end of an ordinary file: why what was read is not the file as it
// was at opening, or nothing when it is. sizeAtOpening is what there was
// to read from where reading began; sameStamp says whether the system's marks of
// a write (size, times) are as they were at opening.
std::optional<FileProblem> ReadEndRefusal(uint64_t sizeAtOpening, uint64_t delivered,
                                          bool sameStamp) noexcept;
