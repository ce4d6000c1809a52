#pragma once
// zelvora-cli's standard input and output as C++ streams that go through the
// file layer (InputFile on the standard stream, StandardOutput), as the file
// commands' "-" does: a stream left non-blocking by whoever started us is
// waited on instead of being taken as ended or as failed, and a failure
// throws FileError with the system's reason (a stream with badbit among its
// exceptions passes it on).
//
// Each is opened at its first use, so that a command that never touches one
// (a file command, --help for standard input) is not refused over it.

#include <cstddef>
#include <memory>
#include <streambuf>
#include <vector>

class InputFile;
class StandardOutput;

class StandardInputBuffer final : public std::streambuf {
public:
    StandardInputBuffer();
    ~StandardInputBuffer() override;
    StandardInputBuffer(const StandardInputBuffer&) = delete;
    StandardInputBuffer& operator=(const StandardInputBuffer&) = delete;

protected:
    int_type underflow() override;
    // A large read goes straight into the caller's memory.
    std::streamsize xsgetn(char* s, std::streamsize count) override;

private:
    InputFile& Input();

    std::unique_ptr<InputFile> input_;
    std::vector<char> buffer_;
};

class StandardOutputBuffer final : public std::streambuf {
public:
    StandardOutputBuffer();
    ~StandardOutputBuffer() override;
    StandardOutputBuffer(const StandardOutputBuffer&) = delete;
    StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    // A large write goes out at once, without a copy into the buffer.
    std::streamsize xsputn(const char* s, std::streamsize count) override;
    int sync() override;

private:
    StandardOutput& Output();
    void Drain();

    std::unique_ptr<StandardOutput> output_;
    std::vector<char> buffer_;
};
