#include <gtest/gtest.h>

#include "base/printable_text.h"
#include "record/record_file.h"

// What a terminal could obey, for the test's own check: C0, DEL, C1, the bidi overrides.
static bool obeyed(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

TEST(Printable_text, EveryByteIsShownAsItselfOrAsItsHexAndNothingLeftCanActOnATerminal) {
    QString all_bytes;
    int escaped = 0;
    for (int b = 0; b < 256; ++b) {
        const QString one{QChar(char16_t(b))};
        all_bytes += one;
        const QString shown = printable(one);
        if (shown != one) {
            ++escaped;
            EXPECT_EQ(shown, QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0')).toUpper()) << b;
        }
        for (QChar c : shown) EXPECT_FALSE(obeyed(c.unicode())) << b;
    }
    EXPECT_EQ(escaped, 32 + 1 + 32);  // C0, DEL, C1
    EXPECT_EQ(printable(QStringLiteral(" ~")), " ~");
    EXPECT_EQ(printable(QString::fromLatin1("\xA0\xE9\xFF")), QString::fromLatin1("\xA0\xE9\xFF"));
    // The bytes in order, each once: the escaped ones in their place.
    const QString shown = printable(all_bytes);
    EXPECT_TRUE(shown.startsWith("<00><01><02>"));
    EXPECT_TRUE(shown.contains("<1E><1F> !\"#"));
    EXPECT_TRUE(shown.contains("}~<7F><80><81>"));
    EXPECT_TRUE(shown.contains(QString::fromLatin1("<9E><9F>\xA0\xA1")));
    EXPECT_EQ(shown.size(), 256 + 65 * 3);

    // What an SMS or an operator's name can hold: a title, a clear, a CSI in C1 and a
    // right-to-left override, next to the text around them.
    EXPECT_EQ(printable(QString::fromLatin1("\x1B]2;owned\x07\x1B[2J\x9B"
                                            "31mOK\r")),
              "<1B>]2;owned<07><1B>[2J<9B>31mOK<0D>");
    EXPECT_EQ(printable(QStringLiteral("gsm\u202Etxt.exe\u2066x\u2069 \u202A\u202C")),
              "gsm<202E>txt.exe<2066>x<2069> <202A><202C>");
    // Neighbours of the overrides, and the marks that only tag a direction, stay.
    EXPECT_EQ(printable(QStringLiteral("\u2029\u202F\u2065\u206A\u200F\u00E9")),
              QStringLiteral("\u2029\u202F\u2065\u206A\u200F\u00E9"));
}

// The bytes sent, as the record's ">" lines keep them: all but printable ASCII as hex.
TEST(Printable_text, SentBytesAreAsciiWithEveryOtherByteInHex) {
    for (int b = 0; b < 256; ++b) {
        const QString one{QChar(char16_t(b))};
        const bool ascii = b >= 0x20 && b <= 0x7E;
        EXPECT_EQ(printable_ascii(one),
                  ascii ? one : QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0')).toUpper())
            << b;
    }
    EXPECT_EQ(record::escaped(QString::fromLatin1("AT+CSQ\r\x1A\xE9") + QChar(0x20AC)),
              "AT+CSQ<0D><1A><E9>?");
}
