// Standard input on a pipe for the format 2 stream tests: the process's
// standard input handle replaced, and given back afterwards.

#include <windows.h>

#include "native/cipher/Format2TestSupport.h"

PipedStandardInput::PipedStandardInput(const Bytes& bytes) {
    // The bytes must fit in the pipe, since nobody reads while they are written.
    EXPECT_LT(bytes.size(), 32'768u);
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 65'536));
    DWORD written = 0;
    EXPECT_TRUE(bytes.empty() || WriteFile(write, bytes.data(), static_cast<DWORD>(bytes.size()),
                                           &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    CloseHandle(write);
    saved_ = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE));
    read_ = reinterpret_cast<std::intptr_t>(read);
    SetStdHandle(STD_INPUT_HANDLE, read);
}

PipedStandardInput::~PipedStandardInput() {
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(saved_));
    CloseHandle(reinterpret_cast<HANDLE>(read_));
}
