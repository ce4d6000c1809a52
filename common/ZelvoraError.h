#pragma once
// The one error type of the program. A caller that misuses an operation gets a
// number and a description, the way the old runtime reported errors, so that the
// texts users and callers rely on ("cRijndael.SetCipherKey - Illegal KeyBits Value")
// travel unchanged to whoever catches them.

#include <cstdint>
#include <stdexcept>
#include <string>

class ZelvoraError : public std::runtime_error {
public:
    ZelvoraError(int32_t number, const std::string& description)
        : std::runtime_error(description), number_(number) {}

    int32_t Number() const noexcept { return number_; }
    std::string Description() const { return what(); }

    // Number 1: a caller broke an operation's contract (bad KeyBits and the like).
    static constexpr int32_t kMisuseNumber = 1;
    // Number 9: an index outside its array, as the runtime numbered it.
    static constexpr int32_t kSubscriptOutOfRangeNumber = 9;

private:
    int32_t number_;
};
