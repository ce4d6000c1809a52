// The block of names a second start of the program hands over, read as the
// running window reads it: what another process may send, not only what ours does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HandedFiles.h"

namespace {

using namespace std::string_literals;
using Names = std::vector<std::u16string>;

struct BlockCase {
    const char* what;
    std::u16string block;
    Names names;
};

// clang-format off
const BlockCase kBlocks[] = {
    {"ours, two names",          u"C:\\a.txt\0D:\\资料\\b.dvp\0"s, {u"C:\\a.txt", u"D:\\资料\\b.dvp"}},
    {"empty",                    u""s,                             {}},
    {"only NULs",                u"\0\0\0"s,                       {}},
    {"empty names between",      u"\0a\0\0b\0"s,                   {u"a", u"b"}},
    {"last name without its NUL", u"a\0b"s,                        {u"a", u"b"}},
};
// clang-format on

TEST(HandedFiles, ReadsAnyBlockWithoutGoingPastIt) {
    for (const BlockCase& c : kBlocks) {
        SCOPED_TRACE(c.what);
        // A copy of exactly the block's size, so that a read past it is the
        // sanitizer's to see.
        const std::vector<char16_t> units(c.block.begin(), c.block.end());
        EXPECT_EQ(SplitHandedFiles(units.data(), units.size()), c.names);
    }
}

TEST(HandedFiles, WhatASecondStartSendsReadsBackAsItsNames) {
    const Names names = {u"C:\\资料\\报告.txt", u"\\\\?\\C:\\" + std::u16string(300, u'x'), u"b"};
    const std::u16string block = JoinHandedFiles(names);
    EXPECT_EQ(block.back(), u'\0');
    EXPECT_EQ(SplitHandedFiles(block.data(), block.size()), names);
}

}  // namespace
