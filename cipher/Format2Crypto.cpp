// Format 2's primitives, all libgcrypt's.

#include "cipher/Format2Crypto.h"

#include <gcrypt.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "common/ZelvoraError.h"

namespace format2::crypto {

namespace {

// Turns libgcrypt calls into the key derivation, checksums, MACs and chunk encryption of format 2,
// with failed library calls raised as ZelvoraError. A key text and salt pass through
// DeriveArgon2id; KeysForHeader mixes that result with the header's opening bytes into two keys,
// and ChunkCipher seals or opens chunks under the data key. Each path runs EnsureLibrary before
// its first libgcrypt call. A MAC or tag that does not match is an ordinary false, not an
// exception.
[[noreturn]] void Fail(const char* what, gcry_error_t error) {
    throw ZelvoraError(ZelvoraError::kMisuseNumber,
                       std::string("libgcrypt: ") + what + ": " + gcry_strerror(error));
}

void Check(const char* what, gcry_error_t error) {
    if (error) Fail(what, error);
}

// libgcrypt runs each lane's segment as a job; one thread a job lets the lanes
// use every core, which is what makes 64 MiB and three passes take a fraction
// of a second instead of a second.
struct ArgonThreads {
    // Threads started since the last WaitAll. Destroying a std::thread that is still joinable ends
    // the process, so they must be joined before this vector goes.
    std::vector<std::thread> running;

    // Called from inside libgcrypt's C code, which no exception may cross; hence the catch-all.
    static int Dispatch(void* context, gcry_kdf_job_fn_t job, void* priv) {
        auto* self = static_cast<ArgonThreads*>(context);
        try {
            self->running.emplace_back(job, priv);
        } catch (...) {
            // No thread to be had: the job runs here, slower but the same.
            job(priv);
        }
        return 0;
    }
    static int WaitAll(void* context) {
        auto* self = static_cast<ArgonThreads*>(context);
        for (std::thread& thread : self->running) thread.join();
        // Joined threads cannot be joined again, so the list is emptied for the next batch of
        // jobs.
        self->running.clear();
        return 0;
    }
};

}  // namespace

void EnsureLibrary() {
    // If the version check throws, the flag stays unset and the next caller tries again;
    // concurrent callers wait for the one running.
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            throw ZelvoraError(ZelvoraError::kMisuseNumber,
                               "libgcrypt is older than the one Zelvora was built with");
        // Keys live in ordinary memory that the program wipes itself; the
        // library's secure pool would only add a warning where it cannot lock pages.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        // Has to come after the other settings, since it declares the set-up complete.
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

uint32_t Crc32(const uint8_t* bytes, size_t count) {
    EnsureLibrary();
    uint8_t digest[4];
    gcry_md_hash_buffer(GCRY_MD_CRC32, digest, bytes, count);
    // libgcrypt gives the value's bytes most significant first.
    return (uint32_t{digest[0]} << 24) | (uint32_t{digest[1]} << 16) | (uint32_t{digest[2]} << 8) |
           uint32_t{digest[3]};
}

namespace {
// Owns one libgcrypt MAC handle for one message; copying is deleted because two owners would close
// the same handle.
struct Mac {
    gcry_mac_hd_t handle = nullptr;
    Mac(const uint8_t* key, size_t keySize) {
        EnsureLibrary();
        Check("HMAC-SHA-256", gcry_mac_open(&handle, GCRY_MAC_HMAC_SHA256, 0, nullptr));
        // A constructor that throws never reaches its destructor, so the handle is closed here by
        // hand.
        if (const gcry_error_t error = gcry_mac_setkey(handle, key, keySize)) {
            gcry_mac_close(handle);
            Fail("HMAC-SHA-256 key", error);
        }
    }
    ~Mac() { gcry_mac_close(handle); }
    Mac(const Mac&) = delete;
    Mac& operator=(const Mac&) = delete;
    void Write(const void* data, size_t size) {
        Check("HMAC-SHA-256", gcry_mac_write(handle, data, size));
    }
};
}  // namespace

void HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* message, size_t messageSize,
                uint8_t* out) {
    Mac mac(key, keySize);
    mac.Write(message, messageSize);
    size_t length = 32;
    Check("HMAC-SHA-256", gcry_mac_read(mac.handle, out, &length));
}

bool HmacSha256Matches(const uint8_t* key, size_t keySize, const uint8_t* message,
                       size_t messageSize, const uint8_t* expected) {
    Mac mac(key, keySize);
    mac.Write(message, messageSize);
    // gcry_mac_verify compares in constant time.
    return gcry_mac_verify(mac.handle, expected, 32) == 0;
}

SecretBytes HkdfExpand32(const SecretBytes& prk, const std::string& info) {
    SecretBytes out(32);
    Mac mac(prk.data(), prk.size());
    mac.Write(info.data(), info.size());
    // Thirty-two bytes are exactly one HMAC-SHA-256 output, so expansion stops at block 1; longer
    // output would need further blocks, each chained to the one before.
    const uint8_t counter = 0x01;
    mac.Write(&counter, 1);
    size_t length = 32;
    Check("HMAC-SHA-256", gcry_mac_read(mac.handle, out.data(), &length));
    return out;
}

FileKeys KeysForHeader(const SecretBytes& ikm, const uint8_t* headerStart68) {
    SecretBytes prk(32);
    // The salt is the HMAC key and the secret is the message, so a change in any of the 68 bytes
    // changes both keys.
    HmacSha256(headerStart68, 68, ikm.data(), ikm.size(), prk.data());
    FileKeys keys;
    // The differing info strings keep the two keys independent; altering either string makes
    // existing files unreadable.
    keys.header = HkdfExpand32(prk, "zelvora 2 header");
    keys.data = HkdfExpand32(prk, "zelvora 2 data");
    return keys;
}

}  // namespace format2::crypto

namespace format2 {

SecretBytes DeriveArgon2id(const std::string& keyUtf8, const std::array<uint8_t, 16>& salt,
                           const Params& params) {
    crypto::EnsureLibrary();
    // libgcrypt expects this order: output length, passes, memory in KiB, lanes. For 64 MiB and
    // three passes that is 32, 3, 65536, then the lanes.
    const unsigned long settings[4] = {32, params.passes, params.memoryKiB, params.lanes};
    gcry_kdf_hd_t handle = nullptr;
    crypto::Check("Argon2id", gcry_kdf_open(&handle, GCRY_KDF_ARGON2, GCRY_KDF_ARGON2ID, settings,
                                            4, keyUtf8.data(), keyUtf8.size(), salt.data(),
                                            salt.size(), nullptr, 0, nullptr, 0));
    crypto::ArgonThreads threads;
    const gcry_kdf_thread_ops_t ops{&threads, &crypto::ArgonThreads::Dispatch,
                                    &crypto::ArgonThreads::WaitAll};
    SecretBytes out(32);
    gcry_error_t error = gcry_kdf_compute(handle, params.lanes > 1 ? &ops : nullptr);
    // The error is held until the handle is closed, so a failure does not leak it.
    if (!error) error = gcry_kdf_final(handle, out.size(), out.data());
    gcry_kdf_close(handle);
    crypto::Check("Argon2id", error);
    return out;
}

}  // namespace format2

namespace format2::crypto {

ChunkCipher::ChunkCipher(const SecretBytes& dataKey) {
    EnsureLibrary();
    gcry_cipher_hd_t handle = nullptr;
    Check("AES-256-GCM", gcry_cipher_open(&handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0));
    handle_ = handle;
    if (const gcry_error_t error = gcry_cipher_setkey(handle, dataKey.data(), dataKey.size())) {
        gcry_cipher_close(handle);
        Fail("AES-256-GCM key", error);
    }
}

ChunkCipher::~ChunkCipher() { gcry_cipher_close(static_cast<gcry_cipher_hd_t>(handle_)); }

// Bytes 0 to 7 hold the index, most significant first, 8 to 10 stay zero and 11 marks the last
// chunk. Index 258 as last gives 00 00 00 00 00 00 01 02 00 00 00 01. A chunk sealed as not last
// therefore fails to open as last. One key must never seal two different contents with the same
// index and flag, as GCM breaks when a nonce repeats.
void ChunkCipher::SetNonce(uint64_t index, bool last) {
    uint8_t nonce[12] = {};
    for (int i = 0; i < 8; ++i) nonce[i] = static_cast<uint8_t>(index >> (56 - 8 * i));
    nonce[11] = last ? 0x01 : 0x00;
    Check("AES-256-GCM nonce",
          gcry_cipher_setiv(static_cast<gcry_cipher_hd_t>(handle_), nonce, sizeof nonce));
}

void ChunkCipher::Seal(uint64_t index, bool last, uint8_t* bytes, size_t count, uint8_t* tag) {
    SetNonce(index, last);
    auto* handle = static_cast<gcry_cipher_hd_t>(handle_);
    // Announces the next call as the final data, so it must precede the encryption; the tag can be
    // read only afterwards.
    gcry_cipher_final(handle);
    Check("AES-256-GCM", gcry_cipher_encrypt(handle, bytes, count, nullptr, 0));
    Check("AES-256-GCM tag", gcry_cipher_gettag(handle, tag, 16));
}

bool ChunkCipher::Open(uint64_t index, bool last, uint8_t* bytes, size_t count,
                       const uint8_t* tag) {
    SetNonce(index, last);
    auto* handle = static_cast<gcry_cipher_hd_t>(handle_);
    gcry_cipher_final(handle);
    // Null input with size 0 means in place: the ciphertext is overwritten before the tag is
    // checked, so another attempt needs a fresh copy.
    Check("AES-256-GCM", gcry_cipher_decrypt(handle, bytes, count, nullptr, 0));
    return gcry_cipher_checktag(handle, tag, 16) == 0;
}

}  // namespace format2::crypto
