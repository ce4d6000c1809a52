#pragma once
// The streams the process was started with: what the shell or the parent opened
// for it (standard input, output and error, "3>>log"). A file name given as OUT
// may lead to one of them (/dev/stderr, /dev/fd/3, //dev/stdout, the log's own
// name), and a file put in its place by rename would take the place of a file
// somebody is still writing into: the zelvora-cli file commands look here first.
// OpenStreams_posix.cpp and OpenStreams_win32.cpp.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "common/FileIo.h"

struct OpenStream {
    // The descriptor's number; on Windows 0, 1 and 2 stand for the standard
    // input, output and error handles.
    int number = -1;
    // Open for writing: what is written through it lands in the file, so the
    // file must not be replaced under it.
    bool writable = false;
    // A pipe, socket, terminal or other device rather than an ordinary file
    // (or a folder): nothing with a size, read only as a stream.
    bool stream = false;
    // What it held at the start (POSIX), or the standard handle itself
    // (Windows, where a handle Wine made of an inherited descriptor has no
    // volume to tell its identity by until it is asked).
    FileIdentity identity;
    std::intptr_t handle = -1;
};

// Every descriptor open now, in the order of their numbers. Called by main
// before the program opens anything itself, so that only inherited ones are seen.
std::vector<OpenStream> InheritedStreams();

// Whether the name, its links followed, leads to the file or stream behind it.
bool NameLeadsTo(const std::filesystem::path& name, const OpenStream& stream) noexcept;
