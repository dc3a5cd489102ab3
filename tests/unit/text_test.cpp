/*
 * Checks the text helpers at the edges of the sizes and counts they are given. Sizes include the
 * terminating null. Copy and append take a text whole or refuse it and return false, while
 * TextCopyCut shortens it to fit.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "text/text.h"

namespace {

// Each limit at size - 1, size and size + 1.
TEST(Text, CopyAndAppendNeverCutAPath)
{
    // Room for seven characters and the null.
    char buffer[8];
    EXPECT_TRUE(TextCopy(buffer, sizeof buffer, "1234567"));
    EXPECT_STREQ("1234567", buffer);
    EXPECT_FALSE(TextCopy(buffer, sizeof buffer, "12345678"));
    // A refused copy leaves an empty string, whereas the refused append below leaves the text
    // already there.
    EXPECT_STREQ("", buffer);
    EXPECT_TRUE(TextCopy(buffer, sizeof buffer, "abc"));
    EXPECT_TRUE(TextAppend(buffer, sizeof buffer, "defg"));
    EXPECT_STREQ("abcdefg", buffer);
    EXPECT_FALSE(TextAppend(buffer, sizeof buffer, "h"));
    EXPECT_STREQ("abcdefg", buffer);
}

TEST(Text, CutCopy)
{
    char buffer[4];
    TextCopyCut(buffer, sizeof buffer, "abcdef");
    EXPECT_STREQ("abc", buffer);
    TextCopyCut(buffer, sizeof buffer, "ab");
    EXPECT_STREQ("ab", buffer);
}

TEST(Text, Numbers)
{
    // The lowest value has no positive counterpart in 32 bits, so negating it before taking the
    // digits would overflow.
    const std::pair<int32_t, const char*> cases[] = {{0, "0"},
                                                     {7, "7"},
                                                     {100, "100"},
                                                     {-3, "-3"},
                                                     {2147483647, "2147483647"},
                                                     {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : cases) {
        char text[NumberTextSize];
        FormatInt(text, c.first);
        EXPECT_STREQ(c.second, text);
    }
}

// At least two digits, appended whole within the buffer's size or not at
// all; nothing is written past the size.
TEST(Text, TwoDigits)
{
    // Size is the limit passed to the function, smaller than the real buffer so that a write past
    // it can be seen.
    struct Case {
        const char* Before;
        uint32_t Size;
        uint32_t Value;
        bool Fits;
        const char* After;
    };
    // "Mon " and 14 need 4 + 2 + 1 = 7 bytes, so 6 is refused. A value of 100 keeps its three
    // digits and needs 6 bytes after "ab".
    const Case cases[] = {
        {"", 8, 5, true, "05"},          {"", 8, 123, true, "123"},
        {"Mon ", 7, 14, true, "Mon 14"}, {"Mon ", 6, 14, false, "Mon "},
        {"ab", 5, 100, false, "ab"},     {"ab", 6, 100, true, "ab100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Before << " + " << c.Value << " in " << c.Size);
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        strcpy(buffer, c.Before);
        EXPECT_EQ(c.Fits, AppendTwoDigits(buffer, c.Size, c.Value));
        EXPECT_STREQ(c.After, buffer);
        // Bytes from Size on must still hold the fill, even when the append was refused.
        for (uint32_t i = c.Size; i < sizeof buffer; i++) EXPECT_EQ('#', buffer[i]) << i;
    }
}

TEST(Text, SearchAndCompare)
{
    // The leading space is part of the text searched for, so a year joined to the word before it
    // does not match.
    EXPECT_TRUE(TextContains("Flight Simulator 2004", " 2004"));
    EXPECT_FALSE(TextContains("Flight Simulator2004", " 2004"));
    EXPECT_FALSE(TextContains("", " 98"));
    EXPECT_TRUE(TextEqualsNoCaseWithin("ModuLES", "MODULES", 7));
    // The shorter text ends inside the count, and its end differs from the seventh letter.
    EXPECT_FALSE(TextEqualsNoCaseWithin("MODULE", "MODULES", 7));
    EXPECT_TRUE(TextEqualsNoCaseWithin("Yesterday", "YES", 3));
    // A count beyond both ends is allowed: equal texts match at their terminators.
    EXPECT_TRUE(TextEqualsWithin("Mon 143005", "Mon 143005", 32));
    EXPECT_FALSE(TextEqualsWithin("Mon 143005", "mon 143005", 32));
    EXPECT_FALSE(TextEqualsWithin("Mon 14300", "Mon 143005", 32));
    EXPECT_TRUE(TextEqualsWithin("Mon 143005", "Mon 1", 5));
}

}  // namespace
