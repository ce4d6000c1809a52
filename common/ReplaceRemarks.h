#pragma once

#include <cstdint>

// What a replacement could not carry over from the file it replaced. The new
// file is in place all the same; the user is told, since each of these changes
// who can read the data, or what the other names of the old file show.
struct ReplaceRemarks {
    // The old file belonged to another user (or group) and the new one could
    // not be given to them: it is now the caller's.
    bool ownerNotKept = false;
    // An access list, extended attribute or (on Windows) stream of the old file
    // could not be copied to the new one.
    bool extrasNotKept = false;
    // The permissions of the old file (or those a new file gets in its
    // folder) could not be given: the new file stays readable by its owner alone.
    bool modeNotKept = false;
    // Other names (hard links) of the old file: they still show its old content.
    uint32_t otherNames = 0;

    bool Any() const noexcept {
        return ownerNotKept || extrasNotKept || modeNotKept || otherNames > 0;
    }
};
