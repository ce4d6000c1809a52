#include "common/FilePolicy.h"

std::optional<FileProblem> RefusalOfName(NameHolds holds) noexcept {
    switch (holds) {
    case NameHolds::Folder:
        return FileProblem::Folder;
    case NameHolds::Special:
        return FileProblem::SpecialFile;
    case NameHolds::Hidden:
        return FileProblem::HiddenName;
    case NameHolds::Nothing:
    case NameHolds::File:
        break;
    }
    return std::nullopt;
}

CommitDecision DecideCommit(const NameState& atStart, const NameState& now,
                            ReplaceChoice choice) noexcept {
    if (const auto refusal = RefusalOfName(now.holds)) return {Placement::Refused, refusal};
    // Also when a file was there at the start and has gone: a file that comes
    // back meanwhile was not what the user chose to replace.
    if (now.holds == NameHolds::Nothing) return {Placement::WhereNothingIs, std::nullopt};
    // A file, and none was there when the work began: another program made it
    // meanwhile, and nobody chose to replace it.
    if (atStart.holds != NameHolds::File) return {Placement::Refused, FileProblem::Appeared};
    if (choice == ReplaceChoice::NewFileOnly) return {Placement::Refused, FileProblem::NotReplaced};
    // The file chosen, or what took its name since (an editor saves by
    // renaming a new file over the old): the user chose the name, not the inode.
    return {Placement::Replacing, std::nullopt};
}

void PlaceByPolicy(PlacementSteps& steps, const NameState& atStart, ReplaceChoice choice,
                   const std::filesystem::path& shownName) {
    // A name taken between the look and the placement is looked at once more:
    // what took it says why the result does not go there. A name still looking
    // empty the second time is held by something the system does not show.
    for (int attempt = 0;; ++attempt) {
        NameState now = steps.LookAtName();
        if (attempt > 0 && now.holds == NameHolds::Nothing) now.holds = NameHolds::Hidden;
        const CommitDecision decision = DecideCommit(atStart, now, choice);
        switch (decision.placement) {
        case Placement::Refused:
            throw FileError(FileError::Action::Write, shownName, *decision.refusal);
        case Placement::Replacing:
            steps.PlaceReplacing();
            return;
        case Placement::WhereNothingIs:
            if (steps.PlaceWhereNothingIs()) return;
            break;
        }
    }
}

std::optional<FileProblem> ReadEndRefusal(uint64_t sizeAtOpening, uint64_t delivered,
                                          bool sameStamp) noexcept {
    // Reading on would give zeros that were never in the file; stopping early
    // would drop bytes without a word.
    if (delivered < sizeAtOpening) return FileProblem::FileShrank;
    // Written to while it was read: what we have may mix old bytes and new.
    if (!sameStamp || delivered != sizeAtOpening) return FileProblem::FileChanged;
    return std::nullopt;
}
