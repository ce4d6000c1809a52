#pragma once
// The program keeps its texts as std::u16string; Windows takes them as wchar_t,
// which is the same UTF-16 there. These are the only places that cross between
// the two, so no other file needs a cast.

#include <windows.h>

#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows text is UTF-16");

inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline const wchar_t* Wide(const std::u16string& text) { return Wide(text.c_str()); }
// A buffer the system writes into.
inline wchar_t* Wide(std::u16string& text) { return reinterpret_cast<wchar_t*>(text.data()); }

inline std::u16string FromWide(const wchar_t* text, size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
inline std::u16string FromWide(const wchar_t* text) {
    return reinterpret_cast<const char16_t*>(text);
}
inline std::u16string FromWide(const std::wstring& text) {
    return FromWide(text.data(), text.size());
}

// The whole text of a window (a caption, or what an edit control holds).
inline std::u16string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const int got = GetWindowTextW(window, Wide(text), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}
