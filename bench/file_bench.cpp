// Figures for the file operations: speed of FileEncrypt and FileDecrypt on a
// large file, and how much memory each needs above what the process already
// holds. The chunked design promises one chunk buffer (4 MB) whatever the file
// size; this checks it stays under 16 MB and exits 1 if not.
//
//   file_bench [megabytes (default 256)] [folder (default the temporary folder)]
//
// MB here is 1,000,000 bytes, for the file size and for MB/s alike. Times
// include the flush to disk that makes each output safe before it replaces
// anything, so they depend on the disk as well as on the cipher.

#include "cipher/cRijndael.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kBytesPerMB = 1'000'000.0;
constexpr double kPeakLimitMB = 16.0;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when absent.
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

// Writing 5 to clear_refs resets the high-water mark to the current RSS
// (Linux 4.0 on); not every sandbox allows it.
bool ResetPeak() {
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return false;
    const bool ok = write(fd, "5", 1) == 1;
    close(fd);
    return ok;
}

struct Figures {
    double seconds = 0;
    double peakMB = 0;  // above the base
};

double Timed(const std::function<void()>& op) {
    const auto start = std::chrono::steady_clock::now();
    op();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs op with its peak memory measured against the RSS just before it: in
// this process when the high-water mark can be reset, otherwise in a forked
// child, whose mark starts afresh at fork. The child's own RSS is the base
// there: it starts below the parent's, since pages of mapped files are not
// counted to it until touched, and the parent's figure would hide that much.
Figures Measure(const std::function<void()>& op, std::string& how) {
    Figures f;
    if (ResetPeak()) {
        how = "VmHWM reset through clear_refs";
        const long base = StatusKb("VmRSS");
        f.seconds = Timed(op);
        f.peakMB = static_cast<double>(StatusKb("VmHWM") - base) * 1024 / kBytesPerMB;
        return f;
    }

    how = "forked child's VmHWM minus its VmRSS at the start";
    int channel[2];
    if (pipe(channel) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const long base = StatusKb("VmRSS");
        Figures own;
        own.seconds = Timed(op);
        own.peakMB = static_cast<double>(StatusKb("VmHWM") - base) * 1024 / kBytesPerMB;
        const bool sent = write(channel[1], &own, sizeof own) == static_cast<ssize_t>(sizeof own);
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    const bool got = read(channel[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "the measured operation failed\n";
        std::exit(2);
    }
    return f;
}

// Pseudo-random contents written in 1 MB pieces, so making the file costs no
// memory of its own worth mentioning.
void MakeFile(const fs::path& path, uint64_t size) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> piece(1'000'000);
    uint64_t x = 0x9E3779B97F4A7C15u;
    for (uint64_t done = 0; done < size;) {
        for (auto& c : piece) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            c = static_cast<char>(x);
        }
        const uint64_t n = std::min<uint64_t>(piece.size(), size - done);
        out.write(piece.data(), static_cast<std::streamsize>(n));
        done += n;
    }
    if (!out.good()) {
        std::cerr << "cannot write " << path << "\n";
        std::exit(2);
    }
}

void Report(const char* name, const Figures& f, double megabytes) {
    std::printf("%-12s %8.2f s  %8.1f MB/s  peak memory +%.1f MB\n", name, f.seconds,
                megabytes / f.seconds, f.peakMB);
}

}  // namespace

int main(int argc, char** argv) {
    const double megabytes = argc > 1 ? std::strtod(argv[1], nullptr) : 256;
    const fs::path folder = (argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path()) /
                            ("zelvora-bench-" + std::to_string(getpid()));
    if (megabytes <= 0) {
        std::cerr << "usage: file_bench [megabytes] [folder]\n";
        return 2;
    }
    const auto size = static_cast<uint64_t>(megabytes * kBytesPerMB);
    fs::create_directories(folder);
    const fs::path plain = folder / "plain", encrypted = folder / "plain.dvp",
                   back = folder / "back";
    MakeFile(plain, size);

    cRijndael cipher;
    cipher.SetCipherKey(std::vector<uint8_t>(32, 0x5A), 128);

    std::string how;
    std::cout << "file of " << size << " bytes (" << megabytes << " MB) in " << folder.string()
              << "\n";
    const Figures enc = Measure([&] { cipher.FileEncrypt(plain, encrypted); }, how);
    const Figures dec = Measure([&] { cipher.FileDecrypt(back, encrypted); }, how);
    Report("FileEncrypt", enc, megabytes);
    Report("FileDecrypt", dec, megabytes);
    std::cout << "peak memory measured as " << how << "\n";

    const bool same = fs::file_size(back) == size;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (!same) {
        std::cout << "decrypted file has the wrong length\n";
        return 1;
    }
    const double peak = std::max(enc.peakMB, dec.peakMB);
    std::printf("peak memory above base: %.1f MB (limit %.0f MB): %s\n", peak, kPeakLimitMB,
                peak < kPeakLimitMB ? "ok" : "OVER");
    return peak < kPeakLimitMB ? 0 : 1;
}
