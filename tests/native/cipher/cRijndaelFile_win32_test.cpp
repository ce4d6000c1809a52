// What only Windows has: an old output that is read-only, hidden and system,
// which the replace must clear, and give back when the replace fails; devices
// and pipes by their Windows names, standard input from a pipe or a file, and a
// process ended by TerminateProcess halfway through a file.

#include "FileTestSupport.h"

#include <windows.h>

#include <thread>

namespace {

constexpr DWORD Stubborn = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class StubbornOutput : public FileCipher {
protected:
    StubbornOutput() {
        WriteBytes(input, Counting(100, 3));
        WriteBytes(output, old);
        SetFileAttributesW(output.wstring().c_str(), Stubborn);
    }

    ~StubbornOutput() override {
        // Or the fixture could not remove the folder.
        SetFileAttributesW(output.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    DWORD Attributes() const { return GetFileAttributesW(output.wstring().c_str()) & Stubborn; }

    const Bytes old = Counting(5000, 9);
    const fs::path input = dir / "input";
    const fs::path output = dir / "output";
};

TEST_F(StubbornOutput, IsReplacedByAnOrdinaryFile) {
    ASSERT_EQ(Attributes(), Stubborn);
    EXPECT_EQ(cipher.FileEncrypt(input, output), 0);
    Bytes expected;
    cipher.ArrayEncrypt(Counting(100, 3), expected, 1);
    EXPECT_EQ(ReadBytes(output), expected);
    EXPECT_EQ(Attributes(), 0u);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

// Another program holds the old file open without letting it be deleted: the
// replace fails, and the old file keeps both its bytes and its attributes.
TEST_F(StubbornOutput, KeepsItsAttributesWhenTheReplaceFails) {
    const HANDLE held = CreateFileW(output.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const FileError e = CatchFileError([&] { cipher.FileEncrypt(input, output); });
    CloseHandle(held);

    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), output);
    EXPECT_FALSE(e.Reason().empty());
    EXPECT_EQ(Attributes(), Stubborn);
    EXPECT_EQ(ReadBytes(output), old);
    EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
}

}  // namespace

// ---- Names that hold no file, and streams ----

namespace {

std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A device or a pipe under the output's name is not a file to replace; a device
// as the input would give no end or nothing worth encrypting.
TEST_F(FileCipher, DevicesAndPipesAreRefused) {
    WriteBytes(dir / "input", Counting(100));
    const HANDLE server = CreateNamedPipeW(L"\\\\.\\pipe\\zelvora-file-test", PIPE_ACCESS_DUPLEX,
                                           PIPE_TYPE_BYTE, 4, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const fs::path& output : {fs::path(L"NUL"), fs::path(L"\\\\.\\pipe\\zelvora-file-test")}) {
        SCOPED_TRACE(output.string());
        const FileError e = CatchFileError([&] { cipher.FileEncrypt(dir / "input", output); });
        EXPECT_EQ(e.GetAction(), FileError::Action::Write);
        EXPECT_EQ(e.Path(), output);
        EXPECT_EQ(e.Reason(), SpecialFileReason);
    }
    CloseHandle(server);

    const FileError e = CatchFileError([&] { cipher.FileEncrypt(L"NUL", dir / "output"); });
    EXPECT_EQ(e.GetAction(), FileError::Action::Read);
    EXPECT_EQ(e.Reason(), DeviceReason);
    EXPECT_EQ(Names(), std::set<std::string>{"input"});
}

// Standard input taken from another handle for the life of the object.
class StandardInputFrom {
public:
    explicit StandardInputFrom(HANDLE in) : saved_(GetStdHandle(STD_INPUT_HANDLE)) {
        SetStdHandle(STD_INPUT_HANDLE, in);
    }
    ~StandardInputFrom() { SetStdHandle(STD_INPUT_HANDLE, saved_); }

private:
    HANDLE saved_;
};

// Through a pipe, whose length nobody knows in advance, across chunk
// boundaries both ways: decryption has to find the last block as it comes.
TEST_F(FileCipher, PipeInputIsReadToItsEnd) {
    for (const size_t n : {0, 17, 4'000'000, 4'000'017}) {
        SCOPED_TRACE(n);
        const Bytes plain = Noise(n, n);
        Bytes encrypted;
        cipher.ArrayEncrypt(plain, encrypted, 1);
        for (const bool encrypt : {true, false}) {
            HANDLE reader = nullptr, writer = nullptr;
            ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 65536));
            const Bytes& data = encrypt ? plain : encrypted;
            std::thread feed([&] {
                for (size_t at = 0; at < data.size();) {
                    DWORD put = 0;
                    if (!WriteFile(writer, data.data() + at, static_cast<DWORD>(data.size() - at),
                                   &put, nullptr))
                        break;
                    at += put;
                }
                CloseHandle(writer);
            });
            {
                StandardInputFrom redirected(reader);
                InputFile in(StandardStream, "standard input");
                ReplacingFile out(dir / "out");
                EXPECT_EQ(encrypt ? cipher.FileEncryptOutcome(in, out)
                                  : cipher.FileDecryptOutcome(out, in),
                          cRijndael::FileOutcome::Written);
            }
            feed.join();
            CloseHandle(reader);
            EXPECT_TRUE(ReadBytes(dir / "out") == (encrypt ? encrypted : plain)) << encrypt;
        }
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Names(), std::set<std::string>{"out"});
}

// Decrypting onto itself under names only Windows has: another case, and
// standard input opened on the file.
TEST_F(FileCipher, DecryptOntoItselfByAnotherCaseOrStandardInputIsRefused) {
    Bytes encrypted;
    cipher.ArrayEncrypt(Noise(100, 5), encrypted, 1);
    WriteBytes(dir / "file.dvp", encrypted);
    EXPECT_EQ(cipher.FileDecrypt(dir / "FILE.DVP", dir / "file.dvp"), 1);

    const HANDLE file =
        CreateFileW((dir / "file.dvp").wstring().c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        StandardInputFrom redirected(file);
        InputFile in(StandardStream, "standard input");
        ReplacingFile out(dir / "file.dvp");
        EXPECT_EQ(cipher.FileDecryptOutcome(out, in), cRijndael::FileOutcome::OutputIsInput);
    }
    CloseHandle(file);
    ASSERT_EQ(messages.size(), 2u);
    for (const std::string& m : messages)
        EXPECT_EQ(m.rfind("解密后的文件不能保存为被解密的文件本身：", 0), 0u) << m;
    EXPECT_TRUE(ReadBytes(dir / "file.dvp") == encrypted);
    EXPECT_EQ(Names(), std::set<std::string>{"file.dvp"});
}

// ---- A process ended halfway by TerminateProcess ----

// Run only as the child of the test below: encrypts standard input, which
// never ends, into the file the environment names.
TEST(KilledChild, DISABLED_EncryptsStandardInputForEver) {
    wchar_t output[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"ZELVORA_CHILD_OUTPUT", output, MAX_PATH), 0u);
    cRijndael cipher;
    cipher.SetCipherKey(Counting(32, 90), 128);
    InputFile in(StandardStream, "standard input");
    ReplacingFile out{fs::path(output)};
    cipher.FileEncryptOutcome(in, out);
}

// Killed once more than a chunk has gone through: the system deletes the
// temporary file with the process's handles, and the old output is intact.
TEST_F(FileCipher, TerminatedMidFileLeavesTheOldOutputAndNoTemporaryFile) {
    const Bytes old = Counting(1000, 8);
    WriteBytes(dir / "output", old);

    HANDLE reader = nullptr, writer = nullptr;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    ASSERT_TRUE(CreatePipe(&reader, &writer, &inherit, 65536));
    SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);

    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_also_run_disabled_tests "
                           L"--gtest_filter=KilledChild.DISABLED_EncryptsStandardInputForEver";
    SetEnvironmentVariableW(L"ZELVORA_CHILD_OUTPUT", (dir / "output").wstring().c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = reader;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &child));
    SetEnvironmentVariableW(L"ZELVORA_CHILD_OUTPUT", nullptr);
    CloseHandle(reader);

    // Once the pipe has taken more than a chunk and its buffer, the child has
    // written its first chunk into the temporary file and waits for the rest.
    const Bytes data = Noise(5'000'000, 21);
    size_t at = 0;
    while (at < data.size()) {
        DWORD put = 0;
        if (!WriteFile(writer, data.data() + at, static_cast<DWORD>(data.size() - at), &put,
                       nullptr))
            break;
        at += put;
    }
    EXPECT_EQ(at, data.size()) << "the child stopped reading";
    // The temporary file is there, holding the first chunk.
    bool seen = false;
    for (const std::string& name : NamesIn(dir)) seen = seen || name.rfind(".zelvora-", 0) == 0;
    EXPECT_TRUE(seen);

    TerminateProcess(child.hProcess, 9);
    WaitForSingleObject(child.hProcess, 30'000);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(writer);

    EXPECT_EQ(ReadBytes(dir / "output"), old);
    // Wine's server closes the dead process's handles a moment after it ends.
    std::set<std::string> names;
    for (int tries = 0; tries < 100; ++tries) {
        names = Names();
        if (names.size() == 1) break;
        Sleep(50);
    }
    EXPECT_EQ(names, std::set<std::string>{"output"});
}

}  // namespace
