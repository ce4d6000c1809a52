// Whole files: the .dvp layout across chunk boundaries, what FileDecrypt refuses
// or warns about, and the failures that must leave every file as it was.

#include "cipher/CipherTestHooks.h"
#include "native/cipher/FileTestSupport.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const std::string kSizeError = "File Size Error - ciphertext file not a multiple of block size";
const std::string kLengthWarning =
    "warning - incorrect length field in decrypted file.\r\nWrong key or keysize?";

struct SizeCase {
    size_t plain;
    size_t encrypted;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << c.plain << " bytes -> " << c.encrypted;
}

class FileLayout : public FileCipher, public ::testing::WithParamInterface<SizeCase> {};

// The file is ArrayEncrypt with the length field of its bytes, whatever the
// chunking, and comes back exactly; an empty file comes back as an empty file.
TEST_P(FileLayout, EncryptsLikeArrayEncryptAndDecryptsBackExactly) {
    const auto [n, size] = GetParam();
    const Bytes plain = Noise(n, static_cast<uint32_t>(n));
    WriteBytes(dir / "plain", plain);

    EXPECT_EQ(cipher.FileEncrypt(dir / "plain", dir / "plain.dvp"), 0);
    const Bytes encrypted = ReadBytes(dir / "plain.dvp");
    EXPECT_EQ(encrypted.size(), size);
    Bytes expected;
    cipher.ArrayEncrypt(plain, expected, 1);
    EXPECT_TRUE(encrypted == expected);

    EXPECT_EQ(cipher.FileDecrypt(dir / "back", dir / "plain.dvp"), 0);
    const Bytes back = ReadBytes(dir / "back");
    EXPECT_EQ(back.size(), n);
    EXPECT_TRUE(back == plain);

    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Names(), (std::set<std::string>{"plain", "plain.dvp", "back"}));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FileLayout,
    ::testing::Values(SizeCase{0, 16}, SizeCase{1, 16}, SizeCase{15, 16}, SizeCase{16, 32},
                      SizeCase{17, 32}, SizeCase{3'999'999, 4'000'000},  // one chunk, exactly full
                      SizeCase{4'000'000, 4'000'016},    // a full chunk, then a block of zeros
                      SizeCase{8'000'005, 8'000'016}));  // the last chunk reuses a used buffer

class RefusedLength : public FileCipher, public ::testing::WithParamInterface<size_t> {};

// Refused before the output is opened: no output appears, and an old file of
// that name keeps its contents.
TEST_P(RefusedLength, ShowsTheMessageAndTouchesNoOutput) {
    WriteBytes(dir / "in.dvp", Noise(GetParam(), 3));

    EXPECT_EQ(cipher.FileDecrypt(dir / "out", dir / "in.dvp"), 1);
    EXPECT_EQ(messages, std::vector<std::string>{kSizeError});
    EXPECT_EQ(Names(), std::set<std::string>{"in.dvp"});

    const Bytes old = Counting(40);
    WriteBytes(dir / "out", old);
    EXPECT_EQ(cipher.FileDecrypt(dir / "out", dir / "in.dvp"), 1);
    EXPECT_EQ(messages, (std::vector<std::string>{kSizeError, kSizeError}));
    EXPECT_EQ(ReadBytes(dir / "out"), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"in.dvp", "out"}));
}

INSTANTIATE_TEST_SUITE_P(Lengths, RefusedLength, ::testing::Values(0, 17, 4'000'008));

// A key, other than the fixture's, under which the last block of `encrypted`
// fails the key test.
Bytes KeyFailingTheTest(cRijndael& cipher, const Bytes& encrypted) {
    const Bytes lastBlock(encrypted.end() - 16, encrypted.end());
    Bytes decrypted(16);
    for (uint8_t start = 1; start < 200; ++start) {
        cipher.SetCipherKey(Counting(16, start), 128);
        cipher.BlockDecrypt(decrypted, lastBlock, 0, 0);
        if (!cRijndael::LastBlockIsPlausible(decrypted.data())) return Counting(16, start);
    }
    ADD_FAILURE() << "no key fails the key test";
    return {};
}

using Outcome = cRijndael::FileOutcome;
using Suspect = cRijndael::SuspectResult;

struct SuspectCase {
    const char* name;
    Suspect suspect;
    bool outputExists;
    Outcome outcome;
    bool written;  // every decrypted byte, padding included, is in the output
};

std::ostream& operator<<(std::ostream& os, const SuspectCase& c) { return os << c.name; }

class WrongKey : public FileCipher, public ::testing::WithParamInterface<SuspectCase> {};

// A wrong key is warned about in the engine's words, and the result goes only
// where the caller said: nowhere, anywhere, or only to a new name. A result
// that is not written is refused from the last block alone, before the first
// chunk (no progress is ever told); one that is written has every decrypted
// byte, the padding block included, for the user to judge.
TEST_P(WrongKey, GoesWhereTheCallerSaidAndNowhereElse) {
    const SuspectCase c = GetParam();
    const Bytes plain = Noise(4'000'005, 11);  // two chunks: 4,000,000 and 16 bytes
    Bytes encrypted;
    cipher.ArrayEncrypt(plain, encrypted, 1);
    WriteBytes(dir / "in.dvp", encrypted);
    const Bytes old = Counting(300, 4);
    if (c.outputExists) WriteBytes(dir / "out", old);
    int progressCalls = 0;
    cipher.SetProgressObserver([&](uint64_t, uint64_t) { ++progressCalls; });

    cipher.SetCipherKey(KeyFailingTheTest(cipher, encrypted), 128);
    EXPECT_EQ(cipher.FileDecryptOutcome(dir / "out", dir / "in.dvp", c.suspect), c.outcome);
    EXPECT_EQ(messages, std::vector<std::string>{kLengthWarning});
    if (c.written) {
        Bytes expected;
        cipher.ArrayDecrypt(expected, encrypted, 0);  // every block, nothing cut
        const Bytes out = ReadBytes(dir / "out");
        EXPECT_EQ(out.size(), encrypted.size());
        EXPECT_TRUE(out == expected);
        EXPECT_EQ(progressCalls, 2);
    } else {
        EXPECT_EQ(progressCalls, 0) << "refused only after reading the file";
        if (c.outputExists) {
            EXPECT_EQ(ReadBytes(dir / "out"), old);
        }
    }
    const bool outputThere = c.written || c.outputExists;
    EXPECT_EQ(Names(), (outputThere ? std::set<std::string>{"in.dvp", "out"}
                                    : std::set<std::string>{"in.dvp"}));
    EXPECT_EQ(cipher.FileResult(c.outcome), 0) << "the engine's old result for a decryption";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongKey,
    ::testing::Values(
        SuspectCase{"DropNew", Suspect::Drop, false, Outcome::WrongKeyNotWritten, false},
        SuspectCase{"DropExisting", Suspect::Drop, true, Outcome::WrongKeyNotWritten, false},
        SuspectCase{"WriteNew", Suspect::Write, false, Outcome::WrongKeyWritten, true},
        SuspectCase{"WriteExisting", Suspect::Write, true, Outcome::WrongKeyWritten, true},
        SuspectCase{"UnlessReplacingNew", Suspect::WriteUnlessReplacing, false,
                    Outcome::WrongKeyWritten, true},
        SuspectCase{"UnlessReplacingExisting", Suspect::WriteUnlessReplacing, true,
                    Outcome::WrongKeyNotWritten, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The refusal comes before the output is even looked at: an output in a folder
// that does not exist, which any attempt to write would fail on, is never
// reached. And a large file costs no reading: 200 MB of sparse zeros are
// refused from their last block.
TEST_F(FileCipher, AWrongKeyIsRefusedBeforeTheOutputIsCreatedWhateverTheSize) {
    WriteBytes(dir / "big.dvp", {});
    fs::resize_file(dir / "big.dvp", 200'000'000);
    Bytes zeros(16), lastPlain(16);
    cipher.BlockDecrypt(lastPlain, zeros, 0, 0);
    ASSERT_FALSE(cRijndael::LastBlockIsPlausible(lastPlain.data())) << "pick another key";
    int progressCalls = 0;
    cipher.SetProgressObserver([&](uint64_t, uint64_t) { ++progressCalls; });

    for (const fs::path& output : {dir / "out", dir / "no such folder" / "out"}) {
        SCOPED_TRACE(output.string());
        EXPECT_EQ(cipher.FileDecryptOutcome(output, dir / "big.dvp"), Outcome::WrongKeyNotWritten);
    }
    EXPECT_EQ(progressCalls, 0);
    EXPECT_EQ(messages, (std::vector<std::string>{kLengthWarning, kLengthWarning}));
    EXPECT_EQ(Names(), std::set<std::string>{"big.dvp"});
}

// The key test is the whole last block: a length byte that is possible is not
// enough when a byte of the zero padding before it is not zero. Every padding
// byte of a few lengths, made under the right key.
TEST_F(FileCipher, NonZeroPaddingUnderTheRightKeyIsRefused) {
    for (const size_t r : {size_t{0}, size_t{1}, size_t{7}, size_t{14}}) {
        for (size_t flipped = r; flipped < 15; ++flipped) {
            SCOPED_TRACE("r = " + std::to_string(r) + ", byte " + std::to_string(flipped));
            Bytes last = Counting(16, static_cast<uint8_t>(r));
            std::fill(last.begin() + static_cast<std::ptrdiff_t>(r), last.end(), uint8_t{0});
            last[15] = static_cast<uint8_t>(r);
            ASSERT_TRUE(cRijndael::LastBlockIsPlausible(last.data()));
            last[flipped] = 0x80;
            Bytes file = Noise(32, r);  // two blocks of anything, then the last
            file.insert(file.end(), last.begin(), last.end());
            Bytes encrypted;
            cipher.ArrayEncrypt(file, encrypted, 0);
            WriteBytes(dir / "in.dvp", encrypted);

            messages.clear();
            EXPECT_EQ(cipher.FileDecryptOutcome(dir / "out", dir / "in.dvp"),
                      Outcome::WrongKeyNotWritten);
            EXPECT_EQ(messages, std::vector<std::string>{kLengthWarning});
            EXPECT_EQ(Names(), std::set<std::string>{"in.dvp"});
        }
    }
}

// No false alarm under the right key: every length a last block can have, in
// the first chunk and around the end of a chunk, comes back exactly, in silence.
TEST_F(FileCipher, EveryLengthComesBackUnderTheRightKeyWithoutAWarning) {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 64; ++n) lengths.push_back(n);
    for (size_t n : {3'999'984, 3'999'985, 3'999'999, 4'000'000, 4'000'001, 4'000'015, 4'000'016})
        lengths.push_back(n);
    for (const size_t n : lengths) {
        SCOPED_TRACE(n);
        const Bytes plain = Noise(n, n + 1);
        WriteBytes(dir / "plain", plain);
        ASSERT_EQ(cipher.FileEncryptOutcome(dir / "plain", dir / "plain.dvp"), Outcome::Written);
        ASSERT_EQ(cipher.FileDecryptOutcome(dir / "back", dir / "plain.dvp"), Outcome::Written);
        EXPECT_TRUE(ReadBytes(dir / "back") == plain);
    }
    EXPECT_TRUE(messages.empty());
}

// No salt, no nonce: the same file and key always give the same bytes.
TEST_F(FileCipher, SameFileTwiceGivesIdenticalOutputs) {
    WriteBytes(dir / "plain", Noise(1000, 5));
    cipher.FileEncrypt(dir / "plain", dir / "a.dvp");
    cipher.FileEncrypt(dir / "plain", dir / "b.dvp");
    EXPECT_EQ(ReadBytes(dir / "a.dvp"), ReadBytes(dir / "b.dvp"));
}

// The old output is longer than either result, so a result written over it
// without cutting it short would show.
class FileFault : public OperationFiles {
protected:
    FileFault() : OperationFiles(Noise(1005, 7), Counting(20'000, 9)) {}
};

TEST_P(FileFault, MissingInputIsAReadErrorNamingIt) {
    const FileError e = CatchFileError([&] { Run(dir / "missing", output); });
    EXPECT_EQ(e.GetAction(), FileError::Action::Read);
    EXPECT_EQ(e.Path(), dir / "missing");
    EXPECT_EQ(e.Problem(), FileProblem::System);
    EXPECT_NE(e.System().code, 0u);
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

TEST_P(FileFault, FolderAsInputIsAReadErrorNamingIt) {
    fs::create_directory(dir / "folder");
    const FileError e = CatchFileError([&] { Run(dir / "folder", output); });
    EXPECT_EQ(e.GetAction(), FileError::Action::Read);
    EXPECT_EQ(e.Path(), dir / "folder");
    EXPECT_EQ(e.Problem(), FileProblem::Folder);
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output", "folder"}));
}

TEST_P(FileFault, OutputInMissingFolderIsAWriteErrorNamingIt) {
    const fs::path chosen = dir / "no such folder" / "output";
    const FileError e = CatchFileError([&] { Run(input, chosen); });
    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), chosen);
    EXPECT_EQ(e.Problem(), FileProblem::System);
    EXPECT_NE(e.System().code, 0u);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// The old file is replaced as a whole: nothing of its longer tail survives, and
// being read-only does not stop the replace the user chose.
TEST_P(FileFault, OldOutputIsReplacedWhole) {
    fs::permissions(output,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(Run(input, output), 0);
    EXPECT_TRUE(ReadBytes(output) == Result());
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// Names that are not a file's: a folder, given plainly, with a separator at
// the end, or as ".". Each is refused with a reason saying so, before the
// first chunk is read.
TEST_P(FileFault, FolderAsOutputIsRefusedAsAFolder) {
    fs::create_directory(dir / "folder");
    for (const fs::path& chosen : {dir / "folder", dir / "folder" / "", fs::path(".")}) {
        SCOPED_TRACE(chosen.string());
        const FileError e = CatchFileError([&] { Run(input, chosen); });
        EXPECT_EQ(e.GetAction(), FileError::Action::Write);
        EXPECT_EQ(e.Path(), chosen);
        EXPECT_EQ(e.Problem(), FileProblem::Folder);
    }
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output", "folder"}));
}

// The input is replaced by its result only once that is complete; encrypting
// onto itself can be undone, so it is allowed.
TEST_F(FileCipher, EncryptedInPlaceThenDecryptedElsewhereIsTheOriginal) {
    const Bytes plain = Noise(4'000'003, 13);
    WriteBytes(dir / "file", plain);
    EXPECT_EQ(cipher.FileEncrypt(dir / "file", dir / "file"), 0);
    Bytes encrypted;
    cipher.ArrayEncrypt(plain, encrypted, 1);
    EXPECT_TRUE(ReadBytes(dir / "file") == encrypted);
    EXPECT_EQ(cipher.FileDecrypt(dir / "back", dir / "file"), 0);
    EXPECT_TRUE(ReadBytes(dir / "back") == plain);
    EXPECT_EQ(Names(), (std::set<std::string>{"file", "back"}));
    EXPECT_TRUE(messages.empty());
}

// Decrypting onto the encrypted file itself is refused before a byte is written,
// under whichever name the output reaches it: a wrong key that passes the key
// test (about one in 255) would leave garbage in place of the only copy.
struct SelfName {
    const char* name;
    fs::path (*make)(const fs::path& dir);  // the output's name for dir / "sub" / "file.dvp"
};

std::ostream& operator<<(std::ostream& os, const SelfName& c) { return os << c.name; }

class DecryptOntoItself : public FileCipher, public ::testing::WithParamInterface<SelfName> {};

TEST_P(DecryptOntoItself, IsRefusedAndTheFileKept) {
    fs::create_directory(dir / "sub");
    const fs::path file = dir / "sub" / "file.dvp";
    Bytes encrypted;
    cipher.ArrayEncrypt(Noise(4'000'020, 17), encrypted, 1);
    WriteBytes(file, encrypted);
    const fs::path output = GetParam().make(dir);
    const std::set<std::string> before = Names();

    EXPECT_EQ(cipher.FileDecryptOutcome(output, file), cRijndael::FileOutcome::OutputIsInput);
    // Worded by the window and by the CLI, each in its own language.
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(ReadBytes(file) == encrypted);
    EXPECT_EQ(Names(), before);
    // No temporary file beside the encrypted one either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), fs::directory_iterator{}), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DecryptOntoItself,
    ::testing::Values(
        SelfName{"SameName", [](const fs::path& d) { return d / "sub" / "file.dvp"; }},
        SelfName{"ThroughAnotherFolder",
                 [](const fs::path& d) { return d / "sub" / ".." / "sub" / "." / "file.dvp"; }},
        SelfName{"HardLink",
                 [](const fs::path& d) {
                     fs::create_hard_link(d / "sub" / "file.dvp", d / "other.dvp");
                     return d / "other.dvp";
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Both, FileFault,
                         ::testing::Values(Operation{"FileEncrypt", true},
                                           Operation{"FileDecrypt", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- Progress and stopping between chunks ----

namespace {

// Undoes the process-wide chunk hook whatever a test does.
struct HookGuard {
    ~HookGuard() { cipher_test_hooks::SetRijndaelChunkHook(nullptr); }
};

// Runs op (FileEncrypt of "in" to "out", or FileDecrypt of "in" into "out").
int32_t RunOp(cRijndael& cipher, const Operation& op, const fs::path& dir) {
    return op.encrypt ? cipher.FileEncrypt(dir / "in", dir / "out")
                      : cipher.FileDecrypt(dir / "out", dir / "in");
}

}  // namespace

class FileProgress : public FileCipher, public ::testing::WithParamInterface<Operation> {};

// Told once per chunk, growing, the last time with the whole input; the bytes
// are the same as without an observer.
TEST_P(FileProgress, ToldAfterEveryChunkEndingWithTheWholeInput) {
    const Bytes plain = Noise(8'000'005, 5);
    Bytes input = plain;
    if (!GetParam().encrypt) cipher.ArrayEncrypt(plain, input, 1);
    WriteBytes(dir / "in", input);
    const uint64_t n = input.size();

    std::vector<std::pair<uint64_t, uint64_t>> told;
    cipher.SetProgressObserver(
        [&told](uint64_t done, uint64_t total) { told.emplace_back(done, total); });
    EXPECT_EQ(RunOp(cipher, GetParam(), dir), 0);

    const std::vector<std::pair<uint64_t, uint64_t>> expected = {
        {4'000'000, n}, {8'000'000, n}, {n, n}};
    EXPECT_EQ(told, expected);
    Bytes expectedOut = plain;
    if (GetParam().encrypt) cipher.ArrayEncrypt(plain, expectedOut, 1);
    EXPECT_TRUE(ReadBytes(dir / "out") == expectedOut);
    EXPECT_TRUE(messages.empty());
}

struct StopCase {
    Operation op;
    bool existingOutput;
    uint64_t atChunk;  // the stop is asked for once this many chunks are done; 0: before any
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) {
    return os << c.op << (c.existingOutput ? ", output exists" : ", no output")
              << ", stopped after chunk " << c.atChunk;
}

class FileStop : public FileCipher, public ::testing::WithParamInterface<StopCase> {};

// Stopped anywhere, the last chunk included: kFileCancelled, no message, no
// temporary file left, and an existing output byte for byte as it was.
TEST_P(FileStop, LeavesNoTraceAndKeepsTheOldOutput) {
    const StopCase c = GetParam();
    HookGuard guard;
    const Bytes plain = Noise(8'000'005, 7);
    Bytes input = plain;
    if (!c.op.encrypt) cipher.ArrayEncrypt(plain, input, 1);
    WriteBytes(dir / "in", input);
    const Bytes old = Counting(100, 3);
    if (c.existingOutput) WriteBytes(dir / "out", old);

    std::atomic<bool> stop{c.atChunk == 0};
    cipher.SetStopFlag(&stop);
    cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t chunks) {
        if (chunks == c.atChunk) stop = true;
    });
    EXPECT_EQ(RunOp(cipher, c.op, dir), cRijndael::kFileCancelled);

    EXPECT_TRUE(messages.empty());
    if (c.existingOutput) {
        EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
        EXPECT_EQ(ReadBytes(dir / "out"), old);
    } else {
        EXPECT_EQ(Names(), std::set<std::string>{"in"});
    }

    // The same instance works on once the flag is down.
    cipher_test_hooks::SetRijndaelChunkHook(nullptr);
    stop = false;
    EXPECT_EQ(RunOp(cipher, c.op, dir), 0);
    EXPECT_EQ(ReadBytes(dir / "out").size(), c.op.encrypt ? 8'000'016u : 8'000'005u);
}

INSTANTIATE_TEST_SUITE_P(Chunks, FileStop,
                         ::testing::Values(StopCase{{"FileEncrypt", true}, false, 0},
                                           StopCase{{"FileEncrypt", true}, true, 1},
                                           StopCase{{"FileEncrypt", true}, true, 3},
                                           StopCase{{"FileDecrypt", false}, true, 0},
                                           StopCase{{"FileDecrypt", false}, false, 2},
                                           StopCase{{"FileDecrypt", false}, true, 3}));

INSTANTIATE_TEST_SUITE_P(Both, FileProgress,
                         ::testing::Values(Operation{"FileEncrypt", true},
                                           Operation{"FileDecrypt", false}));

// The hook holds a run on its own thread at a chosen chunk: meanwhile the old
// output is untouched, and a stop asked for from another thread ends the run there.
TEST_F(FileCipher, HeldAtAChunkAndStoppedFromAnotherThread) {
    HookGuard guard;
    WriteBytes(dir / "in", Noise(12'000'001, 9));
    const Bytes old = Counting(50, 1);
    WriteBytes(dir / "out", old);

    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool released = false;
    std::vector<uint64_t> hookCalls;
    cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t chunks) {
        std::unique_lock lock(m);
        hookCalls.push_back(chunks);
        if (chunks != 2) return;
        held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
    });
    std::atomic<bool> stop{false};
    cipher.SetStopFlag(&stop);

    int32_t result = -1;
    std::thread worker([&] { result = cipher.FileEncrypt(dir / "in", dir / "out"); });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return held; });
        EXPECT_EQ(ReadBytes(dir / "out"), old);
        stop = true;
        released = true;
        cv.notify_all();
    }
    worker.join();

    EXPECT_EQ(result, cRijndael::kFileCancelled);
    EXPECT_EQ(hookCalls, (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(ReadBytes(dir / "out"), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
    EXPECT_TRUE(messages.empty());
}

// ---- What takes the output's name while the work runs ----

namespace {

// How the run is made: the calls of the window (by name) or of zelvora-cli
// with a stream (objects), and the key and the caller's choice for a decryption.
enum class Route { EncryptByName, EncryptObjects, DecryptByName, DecryptObjects };

struct AppearCase {
    const char* name;
    Route route;
    bool wrongKey;
    Suspect suspect;
    bool oldOutput;                     // a file had the name when the work began
    uint64_t atChunk;                   // what appears, appears once this many chunks are done
    bool folder;                        // a folder appears instead of a file
    std::optional<FileProblem> reason;  // none: the result replaces what is there
};

std::ostream& operator<<(std::ostream& os, const AppearCase& c) { return os << c.name; }

class AppearsMeanwhile : public FileCipher, public ::testing::WithParamInterface<AppearCase> {};

// A file that another program puts under a new output's name while the work
// runs was not there to be replaced: it stays as it is, the reason is said,
// nothing takes its place and no temporary file is left, whatever the command,
// the key, or the chunk it came at (the last included, once every byte is
// written). A folder is refused as a folder. A file that was there at the start
// and is swapped for another meanwhile is replaced all the same: the user chose
// the name. Held at the chunk by the engine's hook, on every system alike.
TEST_P(AppearsMeanwhile, IsKeptAndSaidOrReplacedAsChosen) {
    const AppearCase c = GetParam();
    HookGuard guard;
    const bool encrypt = c.route == Route::EncryptByName || c.route == Route::EncryptObjects;
    const Bytes plain = Noise(4'000'005, 21);  // two chunks either way
    Bytes encrypted;
    cipher.ArrayEncrypt(plain, encrypted, 1);
    WriteBytes(dir / "in", encrypt ? plain : encrypted);
    if (c.oldOutput) WriteBytes(dir / "out", Counting(40, 7));
    if (c.wrongKey) cipher.SetCipherKey(KeyFailingTheTest(cipher, encrypted), 128);

    const Bytes theirs = Counting(77, 3);
    cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t chunks) {
        if (chunks != c.atChunk) return;
        if (c.folder) {
            fs::create_directory(dir / "out");
            return;
        }
        // Made beside and renamed in, as an editor saves: whole at once.
        WriteBytes(dir / "theirs", theirs);
        fs::rename(dir / "theirs", dir / "out");
    });
    const auto run = [&] {
        if (c.route == Route::EncryptByName)
            return cipher.FileEncryptOutcome(dir / "in", dir / "out");
        if (c.route == Route::DecryptByName)
            return cipher.FileDecryptOutcome(dir / "out", dir / "in", c.suspect);
        InputFile input(dir / "in");
        ReplacingFile output(dir / "out");
        return encrypt ? cipher.FileEncryptOutcome(input, output)
                       : cipher.FileDecryptOutcome(output, input, c.suspect);
    };

    if (!c.reason) {
        EXPECT_EQ(run(), Outcome::Written);
        EXPECT_TRUE(ReadBytes(dir / "out") == (encrypt ? encrypted : plain));
    } else {
        const FileError e = CatchFileError(run);
        EXPECT_EQ(e.GetAction(), FileError::Action::Write);
        EXPECT_EQ(e.Path(), dir / "out");
        EXPECT_EQ(e.Problem(), *c.reason);
        if (c.folder)
            EXPECT_TRUE(fs::is_directory(dir / "out"));
        else
            EXPECT_EQ(ReadBytes(dir / "out"), theirs);
        EXPECT_TRUE(messages.empty()) << "no warning about a result that went nowhere";
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
}

constexpr auto kDrop = Suspect::Drop;
constexpr auto kUnless = Suspect::WriteUnlessReplacing;

INSTANTIATE_TEST_SUITE_P(
    Cases, AppearsMeanwhile,
    ::testing::Values(AppearCase{"EncryptByName", Route::EncryptByName, false, kDrop, false, 1,
                                 false, FileProblem::Appeared},
                      AppearCase{"EncryptByNameAtTheEnd", Route::EncryptByName, false, kDrop, false,
                                 2, false, FileProblem::Appeared},
                      AppearCase{"EncryptObjects", Route::EncryptObjects, false, kDrop, false, 1,
                                 false, FileProblem::Appeared},
                      AppearCase{"DecryptByName", Route::DecryptByName, false, kDrop, false, 1,
                                 false, FileProblem::Appeared},
                      AppearCase{"DecryptObjectsAtTheEnd", Route::DecryptObjects, false, kDrop,
                                 false, 2, false, FileProblem::Appeared},
                      AppearCase{"SuspectByName", Route::DecryptByName, true, kUnless, false, 1,
                                 false, FileProblem::Appeared},
                      AppearCase{"SuspectByNameAtTheEnd", Route::DecryptByName, true, kUnless,
                                 false, 2, false, FileProblem::Appeared},
                      AppearCase{"SuspectObjects", Route::DecryptObjects, true, kUnless, false, 1,
                                 false, FileProblem::Appeared},
                      AppearCase{"SuspectWrittenAnywhere", Route::DecryptByName, true,
                                 Suspect::Write, false, 1, false, FileProblem::Appeared},
                      AppearCase{"FolderAppears", Route::EncryptByName, false, kDrop, false, 1,
                                 true, FileProblem::Folder},
                      AppearCase{"OldSwappedIsReplaced", Route::EncryptByName, false, kDrop, true,
                                 1, false, std::nullopt},
                      AppearCase{"OldSwappedIsReplacedByDecryption", Route::DecryptObjects, false,
                                 kDrop, true, 2, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
