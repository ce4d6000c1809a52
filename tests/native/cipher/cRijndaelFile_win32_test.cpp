// What only Windows has: the temporary file's owner-only access list; an old
// output's attributes, access list and other names across the replacement, and
// a read-only one whose replacement fails; a file appearing under the output's
// name meanwhile; devices and pipes by their Windows names, standard input from
// a pipe or a file; Ctrl+Break while a file operation waits on a pipe or is
// stuck, and a process ended by TerminateProcess halfway through a file.

#include "cipher/CipherTestHooks.h"
#include "native/cipher/FileTestSupport.h"
#include "support/ChangeInPlace_win32.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kStubborn = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class StubbornOutput : public FileCipher {
protected:
    StubbornOutput() {
        WriteBytes(input, Counting(100, 3));
        WriteBytes(output, old);
        SetFileAttributesW(output.wstring().c_str(), kStubborn);
    }

    ~StubbornOutput() override {
        // Or the fixture could not remove the folder.
        SetFileAttributesW(output.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    DWORD Attributes() const { return GetFileAttributesW(output.wstring().c_str()) & kStubborn; }

    const Bytes old = Counting(5000, 9);
    const fs::path input = dir / "input";
    const fs::path output = dir / "output";
};

// The new file carries the old one's attributes: read-only, hidden and system
// are the user's choice for that name, and read-only also refuses the
// replacement until it is taken off.
TEST_F(StubbornOutput, KeepsItsAttributes) {
    for (const DWORD attributes :
         {DWORD{0}, DWORD{FILE_ATTRIBUTE_READONLY}, DWORD{FILE_ATTRIBUTE_HIDDEN},
          DWORD{FILE_ATTRIBUTE_SYSTEM}, kStubborn}) {
        SCOPED_TRACE(attributes);
        SetFileAttributesW(output.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        WriteBytes(output, old);
        SetFileAttributesW(output.wstring().c_str(),
                           attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL);
        ASSERT_EQ(Attributes(), attributes);
        EXPECT_EQ(cipher.FileEncrypt(input, output), 0);
        Bytes expected;
        cipher.ArrayEncrypt(Counting(100, 3), expected, 1);
        EXPECT_EQ(ReadBytes(output), expected);
        EXPECT_EQ(Attributes(), attributes);
        EXPECT_EQ(Names(), (std::set<std::string>{"input", "output"}));
    }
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
    EXPECT_EQ(e.Problem(), FileProblem::System);
    EXPECT_NE(e.System().code, 0u);
    EXPECT_EQ(Attributes(), kStubborn);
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
        EXPECT_EQ(e.Problem(), FileProblem::SpecialFile);
    }
    CloseHandle(server);

    const FileError e = CatchFileError([&] { cipher.FileEncrypt(L"NUL", dir / "output"); });
    EXPECT_EQ(e.GetAction(), FileError::Action::Read);
    EXPECT_EQ(e.Problem(), FileProblem::Device);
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
                InputFile in(kStandardStream, "standard input");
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
    EXPECT_EQ(cipher.FileDecryptOutcome(dir / "FILE.DVP", dir / "file.dvp"),
              cRijndael::FileOutcome::OutputIsInput);

    const HANDLE file =
        CreateFileW((dir / "file.dvp").wstring().c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        StandardInputFrom redirected(file);
        InputFile in(kStandardStream, "standard input");
        ReplacingFile out(dir / "file.dvp");
        EXPECT_EQ(cipher.FileDecryptOutcome(out, in), cRijndael::FileOutcome::OutputIsInput);
    }
    CloseHandle(file);
    EXPECT_TRUE(messages.empty()) << "the callers word it";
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
    InputFile in(kStandardStream, "standard input");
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

// ---- Access lists, other names and names taken meanwhile ----

namespace {

struct HookGuard {
    ~HookGuard() { cipher_test_hooks::SetRijndaelChunkHook(nullptr); }
};

std::vector<uint8_t> CurrentUser() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<uint8_t> user(size);
    GetTokenInformation(token, TokenUser, user.data(), size, &size);
    CloseHandle(token);
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    const auto* bytes = static_cast<const uint8_t*>(sid);
    return std::vector<uint8_t>(bytes, bytes + GetLengthSid(sid));
}

// A file's access list as (allowed?, who, rights) entries, read by name.
struct Entry {
    bool allowed;
    std::vector<uint8_t> who;
    ACCESS_MASK rights;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> AccessList(const fs::path& file) {
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error =
        GetNamedSecurityInfoW(file.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &acl, nullptr, &descriptor);
    EXPECT_EQ(error, DWORD{ERROR_SUCCESS}) << file;
    std::vector<Entry> entries;
    for (DWORD i = 0; acl != nullptr && i < acl->AceCount; ++i) {
        void* ace = nullptr;
        GetAce(acl, i, &ace);
        const auto* header = static_cast<ACE_HEADER*>(ace);
        // Allowed and denied entries are laid out alike: header, mask, SID.
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        const auto* sid = reinterpret_cast<const uint8_t*>(&allowed->SidStart);
        entries.push_back({header->AceType == ACCESS_ALLOWED_ACE_TYPE,
                           std::vector<uint8_t>(sid, sid + GetLengthSid(const_cast<uint8_t*>(sid))),
                           allowed->Mask});
    }
    if (descriptor != nullptr) LocalFree(descriptor);
    return entries;
}

std::vector<uint8_t> WellKnown(WELL_KNOWN_SID_TYPE type) {
    std::vector<uint8_t> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = static_cast<DWORD>(sid.size());
    CreateWellKnownSid(type, nullptr, sid.data(), &size);
    sid.resize(size);
    return sid;
}

bool GrantsEveryone(const std::vector<Entry>& entries) {
    const auto everyone = WellKnown(WinWorldSid);
    for (const Entry& entry : entries)
        if (entry.allowed && entry.who == everyone && entry.rights != 0) return true;
    return false;
}

void SetAccessList(const fs::path& file, const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    ASSERT_TRUE(SetFileSecurityW(file.wstring().c_str(), DACL_SECURITY_INFORMATION, descriptor));
    LocalFree(descriptor);
}

std::string UserSddl() {
    std::vector<uint8_t> user = CurrentUser();
    char* text = nullptr;
    ConvertSidToStringSidA(user.data(), &text);
    std::string sddl = text;
    LocalFree(text);
    return sddl;
}

class WindowsReplace : public FileCipher {};

// Held after the first chunk, the temporary file holds plaintext (when
// decrypting) that nobody but the user may read: its access list lets in the
// user and, under Wine, which shows every file so, the system itself; never
// Everyone or the users' groups, which the folder passes on to new files.
TEST_F(WindowsReplace, TheTemporaryFileIsTheUsersAlone) {
    const Bytes plain = Noise(4'000'100, 4);
    Bytes encrypted;
    cipher.ArrayEncrypt(plain, encrypted, 1);
    const auto user = CurrentUser();
    const auto system = WellKnown(WinLocalSystemSid);
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypting" : "decrypting");
        WriteBytes(dir / "in", encrypt ? plain : encrypted);
        std::vector<Entry> seen;
        HookGuard guard;
        cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t chunks) {
            if (chunks != 1) return;
            for (const std::string& name : Names())
                if (name.rfind(".zelvora-", 0) == 0) seen = AccessList(dir / name);
        });
        EXPECT_EQ(encrypt ? cipher.FileEncrypt(dir / "in", dir / "out")
                          : cipher.FileDecrypt(dir / "out", dir / "in"),
                  0);
        ASSERT_FALSE(seen.empty()) << "no temporary file, or no access list, at the first chunk";
        for (const Entry& entry : seen) {
            EXPECT_TRUE(entry.who == user || entry.who == system)
                << "an entry for someone else, rights " << std::hex << entry.rights;
        }
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Entry& e) {
            return e.allowed && e.who == user && (e.rights & FILE_WRITE_DATA);
        }));
        EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
    }
}

// The old file's access list is the new one's, or the remarks say it is not;
// either way the new file lets in nobody the old one kept out. (Wine cannot
// write a list without making the file group-writable: there the new file
// stays owner-only, which is never wider than the old one, and nothing is said.)
TEST_F(WindowsReplace, TheAccessListIsKeptOrSaidNotToBe) {
    const std::string user = UserSddl();
    for (const std::string& sddl : {"D:P(A;;FA;;;SY)(A;;FA;;;" + user + ")",
                                    "D:P(A;;FA;;;SY)(A;;FA;;;" + user + ")(A;;FR;;;WD)"}) {
        SCOPED_TRACE(sddl);
        WriteBytes(dir / "out", Counting(50, 1));
        SetAccessList(dir / "out", sddl);
        const std::vector<Entry> before = AccessList(dir / "out");
        ReplaceRemarks remarks;
        {
            ReplacingFile out(dir / "out");
            const Bytes data = Counting(300, 2);
            out.Write(data.data(), data.size());
            out.Commit();
            remarks = out.Remarks();
        }
        EXPECT_EQ(ReadBytes(dir / "out"), Counting(300, 2));
        const std::vector<Entry> after = AccessList(dir / "out");
        const bool onWine =
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
        EXPECT_EQ(remarks.extrasNotKept, after != before && !onWine);
        EXPECT_FALSE(remarks.ownerNotKept);
        EXPECT_EQ(remarks.otherNames, 0u);
        EXPECT_TRUE(!GrantsEveryone(after) || GrantsEveryone(before));
        EXPECT_EQ(Names(), std::set<std::string>{"out"});
    }
}

// Another name of the old file goes on showing the old bytes, and the
// remarks count it.
TEST_F(WindowsReplace, OtherNamesOfTheOldFileAreCounted) {
    WriteBytes(dir / "out", Counting(50, 1));
    ASSERT_TRUE(CreateHardLinkW((dir / "other").wstring().c_str(), (dir / "out").wstring().c_str(),
                                nullptr));
    ReplacingFile out(dir / "out");
    const Bytes data = Counting(300, 2);
    out.Write(data.data(), data.size());
    out.Commit();
    EXPECT_EQ(out.Remarks().otherNames, 1u);
    EXPECT_EQ(ReadBytes(dir / "out"), data);
    EXPECT_EQ(ReadBytes(dir / "other"), Counting(50, 1));
}

// A file that another program puts under the output's name while the work
// runs was not there to be replaced: it stays, and the result goes.
TEST_F(WindowsReplace, AFileThatAppearsMeanwhileIsLeftAlone) {
    WriteBytes(dir / "in", Noise(4'000'100, 6));
    const Bytes theirs = Counting(77, 3);
    HookGuard guard;
    cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t chunks) {
        if (chunks == 1) WriteBytes(dir / "out", theirs);
    });
    const FileError e = CatchFileError([&] { cipher.FileEncrypt(dir / "in", dir / "out"); });
    EXPECT_EQ(e.GetAction(), FileError::Action::Write);
    EXPECT_EQ(e.Path(), dir / "out");
    EXPECT_EQ(e.Problem(), FileProblem::Appeared);
    EXPECT_EQ(ReadBytes(dir / "out"), theirs);
    EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
}

// Another program writes into the input while it is read (held at the first
// chunk by the engine's hook): the result would mix old and new bytes, so it is
// refused and the old output kept.
TEST_F(FileCipher, InputWrittenToWhileReadIsRefused) {
    WriteBytes(dir / "in", Counting(9'000'000, 5));
    WriteBytes(dir / "out", Counting(10, 6));
    cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t chunks) {
        // Behind the reading and at the same size: only the times can tell.
        if (chunks == 1) zelvora_test::ChangeInPlace(dir / "in");
    });
    const FileError e = CatchFileError([&] { cipher.FileEncryptOutcome(dir / "in", dir / "out"); });
    cipher_test_hooks::SetRijndaelChunkHook(nullptr);
    EXPECT_EQ(e.Problem(), FileProblem::FileChanged);
    EXPECT_EQ(ReadBytes(dir / "out"), Counting(10, 6));
    EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
}

}  // namespace

// ---- A stop that nothing honours ----

// Run only by tests/windows/cli/cli_file_safety_test.sh, which sends SIGINT (Wine's Ctrl+C;
// without a console, as under ctest, no Windows call can send one): held at the
// first chunk, where nothing looks at the stop, after writing the file named by
// ZELVORA_CHILD_READY to say so. The process must end two seconds after the stop
// with exit 130, the old output untouched and no temporary file left.
TEST(StoppedChild, DISABLED_StuckAtTheFirstChunk) {
    wchar_t output[MAX_PATH] = {};
    wchar_t ready[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"ZELVORA_CHILD_OUTPUT", output, MAX_PATH), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"ZELVORA_CHILD_READY", ready, MAX_PATH), 0u);
    cRijndael cipher;
    cipher.SetCipherKey(Counting(32, 90), 128);
    const fs::path input = fs::path(output).parent_path() / "input";
    WriteBytes(input, Noise(8'000'000, 3));
    ArmStopOnSignal(true);
    cipher.SetStopFlag(&SignalStopFlag());
    HookGuard guard;
    cipher_test_hooks::SetRijndaelChunkHook([&](uint64_t) {
        WriteBytes(ready, Counting(1, 1));
        for (;;) Sleep(INFINITE);
    });
    cipher.FileEncrypt(input, output);
    FAIL() << "the stuck run went on";
}
