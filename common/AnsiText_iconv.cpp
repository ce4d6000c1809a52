#include "common/AnsiText.h"

// Off Windows there is no ANSI code page to ask for, so the conversion is pinned to
// CP936 (GBK), the code page of the systems Zelvora is made for: a key typed here
// must give the same bytes as the same key typed there.
//
// iconv stops at every character it cannot convert; CP_ACP would write the default
// character instead and carry on. The loops below do what Windows does: one '?'
// for each UTF-16 code unit that CP936 cannot hold (so an emoji, two code units,
// gives "??" as it does under WideCharToMultiByte), and one '?' for each byte that
// starts no valid GBK sequence, with decoding picked up again at the next byte.

#include <bit>
#include <cerrno>
#include <cstddef>
#include <iconv.h>

namespace {

constexpr const char* kAnsiCodePage = "CP936";
// u16string holds code units in the machine's byte order; iconv must read them so.
constexpr const char* kUtf16 =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr char kDefaultChar = '?';

// One descriptor per conversion: the calls are rare (a command, a key, a file
// name) and a descriptor carries shift state, so sharing one would need care for
// no gain.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (ok()) iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Converts in[0..inSize) into out, starting out at guessSize bytes and growing it
// when iconv runs short. On a character it cannot take, writes replacement
// (replacementSize bytes) and skips skipSize input bytes. Returns the bytes written.
template <typename Out>
size_t ConvertLenient(iconv_t cd, const char* in, size_t inSize, Out& out, size_t guessSize,
                      const char* replacement, size_t replacementSize, size_t skipSize) {
    out.resize(guessSize / sizeof(typename Out::value_type) + 1);
    size_t written = 0;  // in bytes
    auto outBytes = [&] { return out.size() * sizeof(typename Out::value_type); };
    auto outBase = [&] { return reinterpret_cast<char*>(out.data()); };

    char* inPtr = const_cast<char*>(in);  // iconv's prototype is not const-correct
    size_t inLeft = inSize;
    while (inLeft > 0) {
        char* outPtr = outBase() + written;
        size_t outLeft = outBytes() - written;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        written = static_cast<size_t>(outPtr - outBase());
        if (rc != static_cast<size_t>(-1)) break;

        const int err = errno;
        if (err == E2BIG) {
            out.resize(out.size() * 2 + 16);
            continue;
        }
        // EILSEQ (cannot convert or invalid here) or EINVAL (an unfinished sequence
        // at the end) and anything unforeseen: write the default character and step
        // over the smallest unit, so what follows is still converted.
        if (outBytes() - written < replacementSize) out.resize(out.size() * 2 + 16);
        for (size_t i = 0; i < replacementSize; ++i) outBase()[written + i] = replacement[i];
        written += replacementSize;
        const size_t step = inLeft < skipSize ? inLeft : skipSize;
        inPtr += step;
        inLeft -= step;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    }
    return written;
}

}  // namespace

std::vector<uint8_t> TextToAnsi(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    if (text.empty()) return bytes;

    IconvHandle cd(kAnsiCodePage, kUtf16);
    if (!cd.ok()) {
        // Without the CP936 module only ASCII can be trusted to match Windows.
        bytes.reserve(text.size());
        for (char16_t c : text) bytes.push_back(c < 0x80 ? static_cast<uint8_t>(c) : kDefaultChar);
        return bytes;
    }
    // GBK needs at most two bytes for one code unit.
    const size_t written = ConvertLenient(cd.get(), reinterpret_cast<const char*>(text.data()),
                                          text.size() * sizeof(char16_t), bytes,
                                          text.size() * 2, &kDefaultChar, 1, sizeof(char16_t));
    bytes.resize(written);
    return bytes;
}

std::u16string AnsiToText(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    if (bytes.empty()) return text;

    IconvHandle cd(kUtf16, kAnsiCodePage);
    if (!cd.ok()) {
        text.reserve(bytes.size());
        for (uint8_t b : bytes) text.push_back(b < 0x80 ? char16_t{b} : char16_t{u'?'});
        return text;
    }
    // Every GBK byte sequence gives at most one code unit per byte.
    const char16_t replacement = u'?';
    const size_t written = ConvertLenient(cd.get(), reinterpret_cast<const char*>(bytes.data()),
                                          bytes.size(), text, bytes.size() * sizeof(char16_t),
                                          reinterpret_cast<const char*>(&replacement),
                                          sizeof(replacement), 1);
    text.resize(written / sizeof(char16_t));
    return text;
}
