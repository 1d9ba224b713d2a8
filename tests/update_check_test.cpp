#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"
#include "upload/update_check.h"

namespace {
// Records from published descriptions of the Intel HEX format, with "#" for the colon:
// a 16-byte data record (sajit7991/hexfile-to-binfile- README.md), a 15-byte one (a format
// overview found in the code corpus, also in LukeIsNull/MakeATrick Tricks/HexFormat), and the
// extended linear address record of a firmware linked at 0x08000000.
const QByteArray kData16 = "#10246200464C5549442050524F46494C4500464C33";
const QByteArray kData15 = "#0F0080003E05060A80870E0F9126082EFF770097";
const QByteArray kLinear = "#020000040800F2";
const QByteArray kEnd = "#00000001FF";

QByteArray file_of(const QList<QByteArray>& lines, const QByteArray& end = "\r\n") {
    QByteArray out;
    for (const QByteArray& line : lines) out += line + end;
    return out;
}

QString refusal(const QByteArray& content) {
    return update_refusal("/some/folder/2418.upd", check_update(content));
}
}  // namespace

// What passes, what is refused and with which words, and what is sent.
TEST(Update_check, RecordsOfAnyCountAndTypes00To05PassDamageIsRefusedByLine) {
    const QByteArray sound = file_of({kLinear, kData16, kData15, kEnd});
    const Update_check good = check_update(sound);
    EXPECT_TRUE(good.records);
    EXPECT_TRUE(good.sound());
    EXPECT_EQ(good.to_send, sound);
    EXPECT_EQ(good.lines, 4);
    // Any line end the transfer knows; an empty line is sent as ever.
    for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r"), QByteArray("\r\n")}) {
        const QByteArray content = file_of({kData16, "", kEnd}, end);
        EXPECT_TRUE(check_update(content).sound()) << end.toHex().toStdString();
        EXPECT_EQ(check_update(content).lines, 3);
    }
    // Leading empty lines: the first non-empty line decides the syntax.
    EXPECT_TRUE(check_update("\r\n\r\n" + sound).sound());

    // What follows the end record is neither checked nor sent.
    const Update_check trailer = check_update(sound + "\r\nMcu type; 324 / junk\r\n#10ZZ\r\n");
    EXPECT_TRUE(trailer.sound());
    EXPECT_EQ(trailer.to_send, sound);
    EXPECT_EQ(trailer.lines, 4);

    QByteArray bad_sum = kData16;
    bad_sum.replace(41, 2, "5A");
    QList<QByteArray> many(1201, kData16);
    struct Case {
        QByteArray content;
        QString refusal;
    };
    const Case cases[] = {
        {file_of(many + QList<QByteArray>{kData15, bad_sum, kEnd}),
         "Update refused: 2418.upd line 1203: checksum 5A, should be 33"},
        // Cut off in the middle of the last line, or after a whole line: no end record.
        {file_of(QList<QByteArray>(1979, kData16)) + kData16.left(20),
         "Update refused: 2418.upd ends at line 1980 without its end record: the file is cut "
         "off"},
        {file_of({kLinear, kData16}),
         "Update refused: 2418.upd ends at line 2 without its end record: the file is cut off"},
        {file_of({kData16, kData16.left(20), kData16, kEnd}),
         "Update refused: 2418.upd line 2: 20 characters, byte count 10 needs 43"},
        {file_of({kData16, kData16 + "00", kEnd}),
         "Update refused: 2418.upd line 2: 45 characters, byte count 10 needs 43"},
        {file_of({"#0000", kEnd}),
         "Update refused: 2418.upd line 1: 5 characters, a record has at least 11"},
        {file_of({"#00000006FA", kEnd}),
         "Update refused: 2418.upd line 1: record type 06, should be 00 to 05"},
        {file_of({kData16.toLower(), kEnd}),
         "Update refused: 2418.upd line 1: lower-case digit \"c\" at column 13 (the loader "
         "takes upper case)"},
        {file_of({kData16, "Firmware 2.1", kEnd}),
         "Update refused: 2418.upd line 2: no \"#\" at the start: not a record"},
        {file_of({kData16, kData16 + " ", kEnd}),
         "Update refused: 2418.upd line 2: character \" \" at column 44 is not a hexadecimal "
         "digit"},
        // The first fault is told even when the end record is missing too.
        {file_of({bad_sum, kData16}), "Update refused: 2418.upd line 1: checksum 5A, should be 33"},
    };
    for (const Case& c : cases) {
        const Update_check check = check_update(c.content);
        EXPECT_TRUE(check.records);
        EXPECT_FALSE(check.sound());
        EXPECT_TRUE(check.to_send.isEmpty());
        EXPECT_EQ(refusal(c.content), c.refusal);
    }
    EXPECT_EQ(refusal(QByteArray(kMaxUpdateFileBytes + 1, '#')),
              "Update refused: 2418.upd: more than 16777216 bytes: far too large for an update "
              "file");

    // Another syntax is not checked: the board judges its lines.
    for (const QByteArray& other : {QByteArray("L1\r\n#10\r\n"), QByteArray(":00000001FF\r\n"),
                                    QByteArray(), QByteArray("\r\n\r\n")}) {
        const Update_check check = check_update(other);
        EXPECT_FALSE(check.records);
        EXPECT_TRUE(check.sound());
    }
    EXPECT_TRUE(unchecked_update_note("/some/folder/2418.upd")
                    .startsWith("2418.upd could not be checked: its first line does not begin "
                                "with \"#\""));
}
