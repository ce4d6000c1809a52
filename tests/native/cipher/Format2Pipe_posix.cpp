// Standard input on a pipe for the format 2 stream tests: the descriptor 0
// replaced, and given back afterwards.

#include <unistd.h>

#include "native/cipher/Format2TestSupport.h"

PipedStandardInput::PipedStandardInput(const Bytes& bytes) {
    // The bytes must fit in the pipe, since nobody reads while they are written.
    EXPECT_LT(bytes.size(), 32'768u);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fds[1]);
    saved_ = dup(STDIN_FILENO);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
}

PipedStandardInput::~PipedStandardInput() {
    dup2(static_cast<int>(saved_), STDIN_FILENO);
    close(static_cast<int>(saved_));
}
