/*
 * Checks the pure helpers that turn a commands file into list rows, with no window involved. The
 * file name comes from the blank-trimmed engine id, and the mode digit comes from an exact colour.
 * list_rows keeps the lines whose first non-blank character is that digit, dropping the digit and
 * one more character. split_list_row then takes each kept row apart into a heading, a command with
 * its description, or nothing. The last test runs the same chain over every shipped *_cmd.txt
 * found beside the test program.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>

#include "app/control_table.h"
#include "console/example_rows.h"
#include "tests/support/qt_printers.h"

// Only spaces count as blanks, and an empty id still gives a name, "_cmd.txt", rather than
// failing.
TEST(Example_rows, FileNameIsTheTrimmedEngineIdAndCmdTxt) {
    EXPECT_EQ(examples_file_name("MC39"), "MC39_cmd.txt");
    EXPECT_EQ(examples_file_name("  M35 "), "M35_cmd.txt");
    EXPECT_EQ(examples_file_name(""), "_cmd.txt");
    EXPECT_EQ(trim_blanks("  a b  "), "a b");
    EXPECT_EQ(trim_blanks("\ta\t"), "\ta\t");  // only blanks are trimmed
    EXPECT_EQ(trim_blanks("   "), "");
}

// The match is exact. A colour one step off in a channel, a half-transparent red, the palette's
// base colour or an invalid QColor all give no digit, so only the two control colours select a
// mode.
TEST(Example_rows, ModeDigitComesFromTheExactColour) {
    EXPECT_EQ(mode_digit_for(colors::kRed), QChar('1'));
    EXPECT_EQ(mode_digit_for(colors::kBlue), QChar('2'));
    EXPECT_EQ(mode_digit_for(QColor(254, 0, 0)), std::nullopt);
    EXPECT_EQ(mode_digit_for(QColor(0, 0, 254)), std::nullopt);
    EXPECT_EQ(mode_digit_for(QColor(255, 0, 0, 128)), std::nullopt);
    EXPECT_EQ(mode_digit_for(QApplication::palette().color(QPalette::Base)), std::nullopt);
    EXPECT_EQ(mode_digit_for(QColor()), std::nullopt);
}

// Spaces before the digit are skipped but a tab is not, and the character after the digit is
// dropped whatever it is. So "12" with digit '1' loses both characters and yields an empty row,
// which differs from the nullopt of a line that does not belong to the mode.
TEST(Example_rows, TheDigitAndOneSeparatorAreDroppedAndTheRestTrimmed) {
    const QChar at('1');
    EXPECT_EQ(list_row("1 AT+CSQ          Signal", at), "AT+CSQ          Signal");
    EXPECT_EQ(list_row("   1   AT+CSQ   ", at), "AT+CSQ");
    EXPECT_EQ(list_row("1AT+CSQ", at), "T+CSQ");  // the character after the digit always goes
    EXPECT_EQ(list_row("1\tAT", at), "AT");
    EXPECT_EQ(list_row("1", at), "");
    EXPECT_EQ(list_row("  1  ", at), "");
    EXPECT_EQ(list_row("12", at), "");
    EXPECT_EQ(list_row("2 6157 s", at), std::nullopt);
    EXPECT_EQ(list_row("; 1 comment", at), std::nullopt);
    EXPECT_EQ(list_row("", at), std::nullopt);
    EXPECT_EQ(list_row("\t1 AT", at), std::nullopt);  // a tab is not a blank
    EXPECT_EQ(list_row("2 6157 s     Status", QChar('2')), "6157 s     Status");
}

// Lines end at CR LF, a lone CR or a lone LF, and the last line counts even without an end. The
// bare "1" line yields an empty row while the blank line yields none, and "1AT+CREG?" loses its
// "A" just as in list_row.
TEST(Example_rows, RowsOfATrickyFileInFileOrder) {
    const QByteArray file =
        "; notes are never shown\r\n"
        "1 * AT commands\r"         // CR only
        "1 AT+CSQ        Signal\n"  // LF only
        "2 6157 s        Status\r\n"
        "1\r\n"  // the digit alone: an empty row
        "1AT+CREG?       Registration\r\n"
        "   1   ATI            Ident   \r\n"
        "\r\n"
        "2 ! note for PC mode\r\n"
        "1 ! last, no line end";
    EXPECT_EQ(list_rows(file, '1'), (QStringList{"* AT commands", "AT+CSQ        Signal", "",
                                                 "T+CREG?       Registration",
                                                 "ATI            Ident", "! last, no line end"}));
    EXPECT_EQ(list_rows(file, '2'), (QStringList{"6157 s        Status", "! note for PC mode"}));
}

// The search for three blanks starts at character 12 (index 11). The command is what lies before
// that index and the description is what follows the first blank of the run, both trimmed. In
// "AT+CSQ          Signal quality" the blanks at indexes 11 to 13 match, giving "AT+CSQ" and
// "Signal quality".
TEST(Example_rows, RowsSplitAtTheFirstThreeBlanksFromCharacterTwelve) {
    using K = Row_parts::Kind;
    auto expect_example = [](const QString& row, const QString& command,
                             const QString& description) {
        const Row_parts parts = split_list_row(row);
        EXPECT_EQ(parts.kind, K::example) << row.toStdString();
        EXPECT_EQ(parts.text, command) << row.toStdString();
        EXPECT_EQ(parts.description, description) << row.toStdString();
    };
    auto expect_nothing = [](const QString& row) {
        EXPECT_EQ(split_list_row(row).kind, K::nothing) << row.toStdString();
    };
    expect_example("AT+CSQ          Signal quality", "AT+CSQ", "Signal quality");
    expect_example("  6157 s        Status   of the board  ", "6157 s", "Status   of the board");
    // Blanks before character 12 belong to the command.
    expect_example("AT   CSQ       x", "AT   CSQ", "x");
    // The run begins exactly at character 12, or one character too early.
    expect_example("ABCDEFGHIJK   d", "ABCDEFGHIJK", "d");
    // Here the run starts at index 10, so from index 11 only two blanks remain before "d".
    expect_nothing("ABCDEFGHIJ   d");
    expect_nothing("AT   x");
    expect_nothing("AT+CSQ  two blanks only");
    expect_nothing("");
    expect_nothing("     ");
    // The description is what follows the first of the three blanks, trimmed.
    expect_example("ABCDEFGHIJKL     far", "ABCDEFGHIJKL", "far");
    // The farthest split position is 255.
    expect_example(QString(254, 'C') + "   d", QString(254, 'C'), "d");
    expect_nothing(QString(255, 'C') + "   d");
    expect_nothing(QString(300, 'C') + "   d");

    // A row whose first non-blank character is '*' or '!' is a heading whatever follows, and it
    // keeps its whole trimmed text. "A*" shows that the mark has to come first.
    for (const char* heading : {"* AT commands", "!note   with        blanks", "   *x", "!"}) {
        const Row_parts parts = split_list_row(heading);
        EXPECT_EQ(parts.kind, K::heading) << heading;
        EXPECT_EQ(parts.text, trim_blanks(heading));
    }
    EXPECT_TRUE(is_heading_row("*"));
    EXPECT_FALSE(is_heading_row("A*"));
}

// The files that ship with the program lie beside it (and beside this test) in the build.
TEST(Example_rows, ShippedFilesHaveCrLfEndsAndEveryRowTakesApart) {
    // Every *_cmd.txt in the program's folder is checked, and the two named files have to be among
    // them.
    const QDir bin(QCoreApplication::applicationDirPath());
    const QStringList names = bin.entryList({"*_cmd.txt"}, QDir::Files, QDir::Name);
    EXPECT_TRUE(names.contains("M35_cmd.txt"));
    EXPECT_TRUE(names.contains("MC39_cmd.txt"));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(bin.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        ASSERT_TRUE(content.endsWith("\r\n"));
        // Equal counts of CR, LF and CR LF mean that every line end is a full pair, with no lone
        // CR or LF.
        EXPECT_EQ(content.count('\r'), content.count("\r\n"));
        EXPECT_EQ(content.count('\n'), content.count("\r\n"));
        for (const QChar digit : {QChar('1'), QChar('2')}) {
            const QStringList rows = list_rows(content, digit);
            EXPECT_GE(rows.size(), 10);
            for (const QString& row : rows) {
                const Row_parts parts = split_list_row(row);
                // Each row of both modes has to split into a heading or an example. Each example
                // needs a description and has to begin with "AT" in mode 1 or "6157 " in mode 2.
                ASSERT_NE(parts.kind, Row_parts::Kind::nothing) << row.toStdString();
                if (parts.kind == Row_parts::Kind::heading) continue;
                EXPECT_FALSE(parts.description.isEmpty()) << row.toStdString();
                EXPECT_TRUE(parts.text.startsWith(digit == '1' ? "AT" : "6157 "))
                    << row.toStdString();
            }
        }
        // Spot checks that known rows of each mode survive the chain unchanged.
        EXPECT_TRUE(
            list_rows(content, '1')
                .contains(QStringLiteral(
                    "AT+CSQ                  Signal quality: rssi 0..31 (99 unknown), ber")));
        const QStringList pc_rows = list_rows(content, '2');
        EXPECT_TRUE(std::any_of(pc_rows.begin(), pc_rows.end(), [](const QString& row) {
            return split_list_row(row).text == "6157 s";
        }));
    }
}
