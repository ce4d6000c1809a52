#pragma once
// High contrast for the window tests: the setting turned on through its
// in-process seam, and a black high-contrast scheme of the system's colours whose
// colours are all told apart (from each other and from the skin's), so that every
// pixel tells which colour a painter chose. The scheme outlives the process in
// Wine's server, so it is put back when a program's tests are over.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/HighContrast_win32.h"

namespace contrast_test {

constexpr uint32_t kWindow = 0x000000;
constexpr uint32_t kWindowText = 0xF0F0F0;
constexpr uint32_t kBtnFace = 0x101040;
constexpr uint32_t kBtnText = 0xFFFF80;
constexpr uint32_t kHighlight = 0x1AEBFF;
constexpr uint32_t kHighlightText = 0x400000;
constexpr uint32_t kGrayText = 0x3FF23F;
constexpr uint32_t kHotLight = 0xFFFF00;

struct SchemeColour {
    int index;
    uint32_t rgb;
};
// The 3-D colours too: the controls' own drawing (the parts of a check box the
// skin leaves alone, the frames' etched lines) is in the scheme as well.
constexpr SchemeColour kScheme[] = {
    {COLOR_WINDOW, kWindow},       {COLOR_WINDOWTEXT, kWindowText},
    {COLOR_BTNFACE, kBtnFace},     {COLOR_BTNTEXT, kBtnText},
    {COLOR_HIGHLIGHT, kHighlight}, {COLOR_HIGHLIGHTTEXT, kHighlightText},
    {COLOR_GRAYTEXT, kGrayText},   {COLOR_HOTLIGHT, kHotLight},
    {COLOR_3DHILIGHT, 0xC0C0C0},   {COLOR_3DLIGHT, 0x808080},
    {COLOR_3DSHADOW, 0x606060},    {COLOR_3DDKSHADOW, 0x202020},
};

constexpr COLORREF ColorRef(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

inline uint32_t Rgb(COLORREF c) {
    return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

// Sets some of the system's colours and puts them back at the end of its life.
// SetSysColors tells every top-level window (WM_SYSCOLORCHANGE) itself.
class SysColours {
public:
    SysColours() = default;
    SysColours(const SysColours&) = delete;
    SysColours& operator=(const SysColours&) = delete;
    ~SysColours() { Restore(); }

    bool Set(const std::vector<SchemeColour>& colours) {
        std::vector<int> indices;
        std::vector<COLORREF> values;
        for (const SchemeColour& c : colours) {
            indices.push_back(c.index);
            values.push_back(ColorRef(c.rgb));
            saved_.push_back({c.index, Rgb(GetSysColor(c.index))});
        }
        return SetSysColors(static_cast<int>(indices.size()), indices.data(), values.data()) !=
               FALSE;
    }
    void Restore() {
        if (saved_.empty()) return;
        std::vector<int> indices;
        std::vector<COLORREF> values;
        // Backwards: a colour set twice gets its first value back.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            indices.push_back(it->index);
            values.push_back(ColorRef(it->rgb));
        }
        SetSysColors(static_cast<int>(indices.size()), indices.data(), values.data());
        saved_.clear();
    }

private:
    std::vector<SchemeColour> saved_;
};

inline std::vector<SchemeColour> Scheme() { return {std::begin(kScheme), std::end(kScheme)}; }

// The seam on for a scope, and back to the system's answer after it.
class ContrastOn {
public:
    ContrastOn() { SetHighContrastForTest(true); }
    ~ContrastOn() { ResetHighContrastForTest(); }
    ContrastOn(const ContrastOn&) = delete;
    ContrastOn& operator=(const ContrastOn&) = delete;
};

}  // namespace contrast_test
