#pragma once
// How zelvora-cli speaks. Standard output carries data only (text commands'
// results, a file sent to -, --help and --version); everything said about the
// work goes to standard error, each message starting with the program's name,
// so a script can keep the two apart and tell which program spoke.

#include <ostream>
#include <string_view>

constexpr std::string_view kCliName = "zelvora-cli: ";

// A failure, refusal, warning or the engine's own message.
inline void Say(std::ostream& err, std::string_view line) { err << kCliName << line << '\n'; }

// What a finished job could not carry over; it is done all the same.
inline void SayNote(std::ostream& err, std::string_view line) {
    err << kCliName << "note: " << line << '\n';
}

// A wrong command line, with where to learn the right one.
inline void SayUsageError(std::ostream& err, std::string_view line) {
    err << kCliName << line << "\n(zelvora-cli --help tells more)\n";
}
