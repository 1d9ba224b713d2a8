#include <gtest/gtest.h>

#include "base/text_lines.h"
#include "tests/support/qt_printers.h"

// The settings file and the examples file split their lines by this one rule.
TEST(Text_lines, LinesEndAtCrLfCrOrLfAndTheLastNeedsNoLineEnd) {
    EXPECT_EQ(split_lines(""), QStringList{});
    EXPECT_EQ(split_lines("\r\n"), QStringList{""});
    EXPECT_EQ(split_lines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(split_lines("a\r\n\r\nb\r\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(split_lines("\n\r"), (QStringList{"", ""}));  // LF CR: two ends
    EXPECT_EQ(split_lines("3\n\r9600"), (QStringList{"3", "", "9600"}));
    // At most so many lines; the rest is not read.
    EXPECT_EQ(split_lines("a\r\n\r\nb\r\nc\r\nd", 3), (QStringList{"a", "", "b"}));
    EXPECT_EQ(split_lines("a\r\nb\r\nc\r\nd", 4), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(split_lines("a\r\nb", 0), QStringList{});
    // One byte per character, NUL and 8-bit bytes included.
    EXPECT_EQ(split_lines(QByteArray("\xff\0x", 3)),
              QStringList{QString::fromLatin1("\xff\0x", 3)});
    EXPECT_EQ(split_lines("\xe9t\xe9"), QStringList{QString::fromLatin1("\xe9t\xe9")});
}
