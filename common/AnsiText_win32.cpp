#include "common/AnsiText.h"

// CP_ACP with no flags: Windows then writes its default character for whatever the
// code page cannot hold and never fails on content; keys and stored data depend on
// exactly this conversion. Lengths are passed explicitly, so NUL characters and NUL
// bytes go through like any other.

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstddef>

#include "common/WideText_win32.h"

namespace {

// The conversion calls count in int. Texts never come near that, but a larger one
// is converted piece by piece rather than cut or overflowed.
constexpr size_t kMaxPiece = INT_MAX / 4;

void AppendAnsi(const wchar_t* text, int length, std::vector<uint8_t>& bytes) {
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return;
    const size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(needed));
    const int written =
        WideCharToMultiByte(CP_ACP, 0, text, length, reinterpret_cast<char*>(bytes.data() + at),
                            needed, nullptr, nullptr);
    bytes.resize(at + static_cast<size_t>(std::max(written, 0)));
}

void AppendText(const uint8_t* bytes, int length, std::u16string& text) {
    const char* in = reinterpret_cast<const char*>(bytes);
    const int needed = MultiByteToWideChar(CP_ACP, 0, in, length, nullptr, 0);
    if (needed <= 0) return;
    const size_t at = text.size();
    text.resize(at + static_cast<size_t>(needed));
    const int written = MultiByteToWideChar(CP_ACP, 0, in, length, Wide(text) + at, needed);
    text.resize(at + static_cast<size_t>(std::max(written, 0)));
}

}  // namespace

std::vector<uint8_t> TextToAnsi(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    const wchar_t* in = Wide(text);
    // Code units convert one by one here (a surrogate pair the code page lacks is
    // two default characters either way), so any cut between pieces is harmless.
    for (size_t done = 0; done < text.size();) {
        const size_t piece = std::min(text.size() - done, kMaxPiece);
        AppendAnsi(in + done, static_cast<int>(piece), bytes);
        done += piece;
    }
    return bytes;
}

std::u16string AnsiToText(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    for (size_t done = 0; done < bytes.size();) {
        size_t piece = std::min(bytes.size() - done, kMaxPiece);
        if (done + piece < bytes.size()) {
            // Never part a lead byte from its trail byte: walk the piece by characters
            // and stop at the last whole one.
            size_t end = done;
            while (end < done + piece) {
                const size_t step = IsDBCSLeadByte(bytes[end]) ? 2 : 1;
                if (end + step > done + piece) break;
                end += step;
            }
            piece = end - done;
        }
        AppendText(bytes.data() + done, static_cast<int>(piece), text);
        done += piece;
    }
    return text;
}

uint32_t AnsiCodePage() { return GetACP(); }
