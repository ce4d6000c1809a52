#pragma once
// Helpers for the file tests: a fresh folder per test, whole-file reads and
// writes, and a look at what a folder holds, so a test can tell that no partial
// or temporary file was left behind.

#include "native/cipher/CipherTestSupport.h"
#include "common/FileError.h"
#include "common/FileIo.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "could not write " << path;
}

inline Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "could not read " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes without a pattern, so that no two blocks of a file are alike (xorshift:
// quick enough for files of megabytes in the sanitizer build).
inline Bytes Noise(size_t n, uint64_t seed) {
    uint64_t x = seed * 0x9E3779B97F4A7C15u + 1;
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        if (i % 8 == 0) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
        }
        b[i] = static_cast<uint8_t>(x >> (8 * (i % 8)));
    }
    return b;
}

// Runs f, which must throw FileError, and gives back that error.
template <typename F>
FileError CatchFileError(F&& f) {
    try {
        f();
    } catch (const FileError& e) {
        return e;
    }
    ADD_FAILURE() << "expected a FileError";
    return FileError(FileError::Action::Read, {}, FileProblem::System);
}

// Both operations share their failure handling, so the fault tests run for both.
struct Operation {
    const char* name;
    bool encrypt;
};

inline std::ostream& operator<<(std::ostream& os, const Operation& op) { return os << op.name; }

// A cipher with a key and recorded messages, working in a folder of its own that
// is removed afterwards.
class FileCipher : public NotifiedCipher {
protected:
    FileCipher() { cipher.SetCipherKey(Counting(32, 90), 128); }

    // The names in the test's folder, to show that nothing else appeared.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempFolder folder{"zelvora-file-test-"};
    fs::path dir = folder.Path();
};

// For the fault tests of both operations: the input is a good file for the
// operation (plain, or plain encrypted), and the output an old file that must
// survive every failure.
class OperationFiles : public FileCipher, public ::testing::WithParamInterface<Operation> {
protected:
    OperationFiles(Bytes plainBytes, Bytes oldBytes)
        : plain(std::move(plainBytes)), old(std::move(oldBytes)) {
        cipher.ArrayEncrypt(plain, encrypted, 1);
        WriteBytes(input, GetParam().encrypt ? plain : encrypted);
        WriteBytes(output, old);
    }

    int32_t Run(const fs::path& from, const fs::path& to) {
        return GetParam().encrypt ? cipher.FileEncrypt(from, to) : cipher.FileDecrypt(to, from);
    }

    // What a successful run writes.
    const Bytes& Result() const { return GetParam().encrypt ? encrypted : plain; }

    const Bytes plain;
    Bytes encrypted;
    const Bytes old;
    const fs::path input = dir / "input";
    const fs::path output = dir / "output";
};
