#pragma once
// Helpers for the format 2 tests: small Argon2 settings so a derivation takes
// milliseconds, byte sources and sinks in memory (one that hides its length,
// as a pipe does), an output that writes as it goes (standard output's kind),
// and the reading of the known-answer file.

#include "cipher/CipherTestHooks.h"
#include "cipher/Format2.h"
#include "native/cipher/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// C = 64 keeps a file of several chunks a few hundred bytes long.
inline constexpr format2::Params kSmallParams{64, 8, 1, 1};

inline std::array<uint8_t, 16> Array16(uint8_t start) {
    std::array<uint8_t, 16> a{};
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(start + i);
    return a;
}

inline std::array<uint8_t, 16> Array16(const Bytes& bytes) {
    std::array<uint8_t, 16> a{};
    EXPECT_EQ(bytes.size(), a.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), a.size()), a.begin());
    return a;
}

// Bytes in memory; without a length it stands for a pipe or standard input,
// which the engine must read without knowing where the end is.
class MemoryBytes final : public format2::ByteSource {
public:
    MemoryBytes(const Bytes& bytes, bool lengthKnown) : bytes_(bytes), lengthKnown_(lengthKnown) {}
    size_t Read(uint8_t* buffer, size_t count) override {
        // A pipe gives what it has: at most a few bytes at a time here, so that
        // no reading depends on a whole chunk arriving in one call.
        const size_t given = std::min({count, bytes_.size() - at_, size_t{23}});
        if (given > 0) std::memcpy(buffer, bytes_.data() + at_, given);
        at_ += given;
        return given;
    }
    std::optional<uint64_t> Size() const override {
        return lengthKnown_ ? std::optional<uint64_t>(bytes_.size()) : std::nullopt;
    }

private:
    const Bytes& bytes_;
    bool lengthKnown_;
    size_t at_ = 0;
};

class BytesSink final : public format2::ByteSink {
public:
    void Write(const uint8_t* data, size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
    }
    Bytes bytes;
};

// An output of standard output's kind: every byte is out as soon as it is
// written, with nothing to take back, so a refusal can only say how many went.
class CollectingOutput final : public OutputFile {
public:
    CollectingOutput() : OutputFile("collected output") {}
    void Write(const uint8_t* data, size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
    }
    void Commit() override { committed = true; }
    void Discard() noexcept override { discarded = true; }
    FileIdentity Identity() const override { return {}; }
    bool ReplacesExistingFile() const override { return false; }
    bool WritesAsItGoes() const override { return true; }

    Bytes bytes;
    bool committed = false;
    bool discarded = false;
};

// Standard input replaced, while this lives, by a pipe that holds these bytes
// and then ends: a stream whose length nobody knows in advance
// (Format2Pipe_posix.cpp, Format2Pipe_win32.cpp).
class PipedStandardInput {
public:
    explicit PipedStandardInput(const Bytes& bytes);
    ~PipedStandardInput();
    PipedStandardInput(const PipedStandardInput&) = delete;
    PipedStandardInput& operator=(const PipedStandardInput&) = delete;

private:
    // The standard input it replaced (a descriptor or a HANDLE) and, on
    // Windows, the pipe's own end to close.
    std::intptr_t saved_ = -1;
    [[maybe_unused]] std::intptr_t read_ = -1;
};

// A whole format 2 file in memory under a fixed nonce.
inline Bytes Seal(const format2::SealingKey& key, const Bytes& plain, bool text = false,
                  uint8_t nonceStart = 0x40) {
    MemoryBytes source(plain, true);
    BytesSink sink;
    format2::Engine engine;
    EXPECT_EQ(engine.EncryptWithNonce(key, Array16(nonceStart), source, sink, text),
              cRijndael::FileOutcome::Written);
    return sink.bytes;
}

inline std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
inline Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline const char* OutcomeName(cRijndael::FileOutcome outcome) {
    using O = cRijndael::FileOutcome;
    switch (outcome) {
    case O::Written:
        return "Written";
    case O::WrongKeyNotWritten:
        return "WrongKeyNotWritten";
    case O::WrongKeyWritten:
        return "WrongKeyWritten";
    case O::Cancelled:
        return "Cancelled";
    case O::SizeError:
        return "SizeError";
    case O::OutputIsInput:
        return "OutputIsInput";
    case O::WrongKeyCertain:
        return "WrongKeyCertain";
    case O::Damaged:
        return "Damaged";
    case O::HeaderRefused:
        return "HeaderRefused";
    }
    return "?";
}

inline const char* ProblemName(format2::HeaderProblem problem) {
    using P = format2::HeaderProblem;
    switch (problem) {
    case P::None:
        return "None";
    case P::NotFormat2:
        return "NotFormat2";
    case P::Damaged:
        return "Damaged";
    case P::Unknown:
        return "Unknown";
    }
    return "?";
}

// ---- The known-answer file: sections in [brackets], "Name = value" lines, a
// blank line ends a vector, "#" starts a comment ----

using KnownAnswer = std::map<std::string, std::string>;

inline std::string TrimmedLine(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

inline std::map<std::string, std::vector<KnownAnswer>> ReadKnownAnswers(const std::string& path) {
    std::map<std::string, std::vector<KnownAnswer>> sections;
    std::ifstream file(path);
    EXPECT_TRUE(file.is_open()) << "cannot open " << path;
    std::string section;
    KnownAnswer current;
    const auto finish = [&] {
        if (!current.empty()) sections[section].push_back(current);
        current.clear();
    };
    std::string line;
    while (std::getline(file, line)) {
        line = TrimmedLine(line.substr(0, line.find('#')));
        if (line.empty()) {
            finish();
        } else if (line.front() == '[') {
            finish();
            section = line.substr(1, line.find(']') - 1);
        } else {
            const auto eq = line.find('=');
            EXPECT_NE(eq, std::string::npos) << "bad line: " << line;
            if (eq != std::string::npos)
                current[TrimmedLine(line.substr(0, eq))] = TrimmedLine(line.substr(eq + 1));
        }
    }
    finish();
    return sections;
}

inline std::string Format2VectorFile() {
    return std::string(ZELVORA_TEST_DATA_DIR) + "/format2/format2_kat.vec";
}

// A folder for format 2's file tests, with named temporary files: an unnamed
// one (O_TMPFILE, a delete-on-close handle) could never be seen left behind,
// so a test of "no temporary file remains" would pass whatever happened.
class Format2Files : public ::testing::Test {
protected:
    Format2Files() { AllowUnnamedTemporaryFiles(false); }
    ~Format2Files() override {
        AllowUnnamedTemporaryFiles(true);
        cipher_test_hooks::SetFormat2ChunkHook(nullptr);
    }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempFolder folder{"zelvora-format2-test-"};
    fs::path dir = folder.Path();
};
