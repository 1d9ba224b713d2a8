/*
 * Tests the session record: a day file under logs/ holding one time-stamped line per program mark
 * (*), per line received from the board (<) and per sequence sent to it (>). Each test drives the
 * form through the fixture's clock, board and port, then reads the day's file back. Scripted_disk
 * wraps the real File_record_disk to force a folder failure or a full disk and to count calls. A
 * test sets record_disk_ to it before make_form. Other tests check that a failure is reported
 * once, that the user's switch persists across restarts, and that transfers are bracketed and
 * synced.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include "app/record_menu.h"
#include "record/record_file.h"
#include "record/session_record.h"
#include "tests/support/form_fixture.h"
#include "tests/support/list_clicks.h"

namespace {

// The real files, with failures and syncs to order: a disk that fills up after so many
// lines, a folder that cannot be made.
class Scripted_disk : public Record_disk {
  public:
    // Counts every call, so a test can prove the folder is tried once and not once per line. With
    // folder_fails set it returns the error text and never touches the real disk.
    QString make_folder(const QString& path) override {
        ++folders_made;
        return folder_fails ? QStringLiteral("the folder cannot be made") : real.make_folder(path);
    }
    QString open_for_append(const QString& path) override {
        ++opens;
        return real.open_for_append(path);
    }
    QString write(const QByteArray& line) override {
        // The counter drops on each write. With 2, writes one and two pass and the third fails.
        // The counter then rests at -1, so every later write passes again.
        if (lines_until_full >= 0 && lines_until_full-- == 0) {
            ++failed_writes;
            return QStringLiteral("x.log cannot be written (No space left on device)");
        }
        return real.write(line);
    }
    void sync() override {
        ++syncs;
        real.sync();
    }
    void close() override { real.close(); }

    File_record_disk real;
    bool folder_fails = false;
    int lines_until_full = -1;  // -1: never full
    // Counters that the tests read after the run.
    int folders_made = 0, opens = 0, failed_writes = 0, syncs = 0;
};

}  // namespace

// Fixture that reads back the record files the form writes into the test's working folder.
class Session_record_test : public Form_test {
  protected:
    // The record file of one day, line by line without CR LF; every line must end in CR LF.
    QStringList record_of(const QDate& day) {
        // Reads the whole file; the day decides the file name, as in the midnight test.
        const QByteArray all = read_file(QStringLiteral("logs/") + record::file_name(day));
        EXPECT_TRUE(all.isEmpty() || all.endsWith("\r\n"));
        QStringList lines = QString::fromLatin1(all).split(QStringLiteral("\r\n"));
        // Splitting on CR LF leaves an empty element after the last CR LF, or a single one for an
        // empty file. Dropping it leaves exactly the lines.
        lines.removeLast();
        return lines;
    }
    QStringList today() { return record_of(wall_start_.date()); }
    // The lines without their time stamps.
    QStringList today_text() {
        QStringList lines = today();
        // The stamp "2026-12-10 09:30:00.000" is 23 characters plus a space, so 24 are cut.
        for (QString& line : lines) line = line.mid(24);
        return lines;
    }
    int stop_lines() const {
        // Counts the stop reports in the on-screen log, so tests can prove a failure is reported
        // once and not per line.
        return int(log_lines().filter(QStringLiteral("Session record stopped: ")).size());
    }
};

TEST_F(Session_record_test, EachMarkIsWrittenWithItsTimeAndTheControlBytesEscaped) {
    Vimbo_form& f = make_form();
    // Moves the clock 1234 ms past the start so the second line's stamp reads 09:30:01.234.
    clock_.advance(1234);
    open_port(3);
    // A line from the board can hold anything: a terminal's escape sequences too.
    board().deliver(
        "OK\r\n#\xBE\x01\r\n\r\x1B]2;owned\x07\x9B"
        "2J\r\n");
    // Lets the delivered bytes be handled before the clicks, so the received lines come first in
    // the record.
    clock_.run_pending();
    QTest::mouseClick(f.Cmd_initialize_vimbo, Qt::LeftButton);
    f.Text_Cmd->setText(QStringLiteral("AT+CSQ"));
    QTest::mouseClick(f.Cmd_send_cmd, Qt::LeftButton);
    f.Text_Cmd->setText(QStringLiteral("^Z"));
    QTest::mouseClick(f.Cmd_send_cmd, Qt::LeftButton);
    f.Text_Cmd->setText(QString::fromLatin1("\xE9t\xE9\x7F"));
    QTest::mousePress(f.Cmd_send_cmd, Qt::RightButton);
    QTest::mouseClick(f.Cmd_reserve_1, Qt::LeftButton);

    const QStringList lines = today();
    ASSERT_GE(lines.size(), 2);
    // The start mark carries the wall start itself, 09:30:00.000.
    EXPECT_EQ(lines[0], "2026-12-10 09:30:00.000 * Program start: VIMBO " VIMBO_VERSION);
    EXPECT_EQ(lines[1].left(26), "2026-12-10 09:30:01.234 * ");
    QStringList text = today_text();
    text.removeFirst();
    // The lone CR gives the empty "< " line. Control bytes appear as hex in angle brackets. The
    // initialize click sends 00, 18 and "!". "^Z" goes out as 1A. The right-press sends the typed
    // bytes with no CR.
    EXPECT_EQ(text,
              (QStringList{
                  "* " + log_lines()[0],  // the COMM line of the opening
                  "< OK", "< #" + QString(QChar(0xBE)) + "<01>", "< ", "< <1B>]2;owned<07><9B>2J",
                  "> <00>", "> <18>", "> !", "> AT+CSQ<0D>", "> <1A>", "> <E9>t<E9><7F>",
                  "* " + log_lines().last(),  // the separator
              }));
    EXPECT_TRUE(log_lines()[0].startsWith("COMM:3 9600b/s"));
    EXPECT_TRUE(log_lines().last().startsWith("================================= "));
    // Shown once in the log, recorded once as received.
    EXPECT_EQ(log_lines().count("OK"), 1);
}

TEST_F(Session_record_test, PortClosingEmptyingTheLogAndTheExitAreNoted) {
    Vimbo_form& f = make_form();
    open_port(3);
    // The same button closes and then reopens the port; each closing leaves its own mark.
    QTest::mouseClick(f.Cmd_reserve_2, Qt::LeftButton);  // closes the port
    // The double-click on the first row empties the log, which the record marks as "Log emptied".
    double_click_row(f.List_1, 0);
    QTest::mouseClick(f.Cmd_reserve_2, Qt::LeftButton);  // opens it again
    QTest::mouseClick(f.Cmd_exit, Qt::LeftButton);
    QStringList text = today_text();
    ASSERT_EQ(text.size(), 7);
    EXPECT_EQ(text[0], "* Program start: VIMBO " VIMBO_VERSION);
    EXPECT_TRUE(text[1].startsWith("* COMM:3 "));
    EXPECT_EQ(text[2], "* Port COM3 closed");
    EXPECT_EQ(text[3], "* Log emptied");
    EXPECT_TRUE(text[4].startsWith("* COMM:3 "));
    EXPECT_EQ(text[5], "* Port COM3 closed");
    EXPECT_EQ(text[6], "* Program exit");
    // Nothing is written once the program has ended.
    f.log(QStringLiteral("late"));
    EXPECT_EQ(today_text().size(), 7);
}

TEST_F(Session_record_test, AfterMidnightTheNextLineGoesIntoTheNewDaysFile) {
    // Starts 500 ms before midnight. A line at +499 ms is stamped 23:59:59.999 and stays in the
    // 10th's file. One at +501 ms is stamped 00:00:00.001 and opens the 11th's.
    wall_start_ = QDateTime(QDate(2026, 12, 10), QTime(23, 59, 59, 500));
    make_form();
    open_port(3);
    board().deliver_after(499, "before\r");
    board().deliver_after(501, "after\r");
    clock_.advance(600);
    const QStringList before = record_of(QDate(2026, 12, 10));
    const QStringList after = record_of(QDate(2026, 12, 11));
    // Program start, the COMM line, then "before".
    ASSERT_EQ(before.size(), 3);
    EXPECT_EQ(before[2], "2026-12-10 23:59:59.999 < before");
    EXPECT_EQ(after, QStringList{"2026-12-11 00:00:00.001 < after"});
}

TEST_F(Session_record_test, AFullDiskStopsTheRecordWithOneLineAndTheToolGoesOn) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the full disk is Linux's /dev/full behind a symbolic link, which Windows "
                    "does not have";
#else
    // A record file that is the system's always-full device.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("logs")));
    // The day's file is a link to /dev/full, so every write fails with "No space left on device".
    if (!QFile::link(QStringLiteral("/dev/full"),
                     QStringLiteral("logs/") + record::file_name(wall_start_.date()))) {
        GTEST_SKIP() << "no symbolic links here";
    }
    Vimbo_form& f = make_form();
    open_port(3);
    board().deliver("one\rtwo\r");
    clock_.run_pending();
    QTest::mouseClick(f.Cmd_initialize_vimbo, Qt::LeftButton);
    const QStringList log = log_lines();
    ASSERT_EQ(stop_lines(), 1);
    EXPECT_EQ(log[0], "Session record stopped: " +
                          QDir::toNativeSeparators(path("logs/vimbo-2026-12-10.log")) +
                          " cannot be written (No space left on device).");
    EXPECT_TRUE(log.contains("one"));
    EXPECT_TRUE(log.contains("two"));
    // The initialize bytes still reach the port after the record has stopped.
    EXPECT_EQ(take_written().right(3), QByteArray("\x00\x18!", 3));
    // The stop also unticks the menu switch.
    EXPECT_FALSE(f.record_menu().record_on()->isChecked());
#endif
}

TEST_F(Session_record_test, AFolderThatCannotBeMadeOrIsAFileStopsTheRecordOnce) {
    Scripted_disk disk;
    disk.folder_fails = true;
    record_disk_ = &disk;
    make_form();
    open_port(3);
    board().deliver("one\rtwo\r");
    clock_.run_pending();
    EXPECT_EQ(disk.folders_made, 1);  // no retry for each line
    EXPECT_EQ(stop_lines(), 1);
    EXPECT_EQ(log_lines()[0], "Session record stopped: the folder cannot be made.");

    record_disk_ = nullptr;
    // A plain file named logs blocks the folder; the record must stop and leave it as it is.
    write_file(QStringLiteral("logs"), "a file in the way");
    make_form();
    open_port(3);
    EXPECT_EQ(log_lines()[0], "Session record stopped: " + QDir::toNativeSeparators(path("logs")) +
                                  " is a file, not a folder.");
    EXPECT_EQ(stop_lines(), 1);
    EXPECT_EQ(read_file(QStringLiteral("logs")), "a file in the way");
}

TEST_F(Session_record_test, SwitchedOnAgainAfterADiskFullItTriesAfresh) {
    Scripted_disk disk;
    // Program start and the stop report get written; the third write fails.
    disk.lines_until_full = 2;
    record_disk_ = &disk;
    Vimbo_form& f = make_form();
    open_port(3);
    board().deliver("one\rtwo\rthree\r");
    clock_.run_pending();
    EXPECT_EQ(disk.failed_writes, 1);
    EXPECT_EQ(stop_lines(), 1);
    EXPECT_EQ(today_text(),
              (QStringList{"* Program start: VIMBO " VIMBO_VERSION, "* " + log_lines()[0]}));
    // Triggering the switch again starts a new attempt; the disk now accepts writes, so the record
    // resumes with an "on" mark.
    f.record_menu().record_on()->trigger();  // on again
    board().deliver("four\r");
    clock_.run_pending();
    EXPECT_EQ(today_text().mid(2), (QStringList{"* Session record on", "< four"}));
    // Still one stop report: switching on again adds none.
    EXPECT_EQ(stop_lines(), 1);
}

TEST_F(Session_record_test, TheSwitchIsTheUsersOwnAndSurvivesARestart) {
    // A settings file is present so the test can show the switch is not stored in it.
    write_file(QStringLiteral("vimbo.set"), "3    a\r\n9600    b\r\nM35    c\r\n");
    Vimbo_form& f = make_form();
    EXPECT_TRUE(f.record_menu().record_on()->isChecked());
    f.record_menu().record_on()->trigger();  // off
    EXPECT_EQ(today_text().last(), "* Session record off");
    f.log(QStringLiteral("not recorded"));
    EXPECT_EQ(today_text().last(), "* Session record off");

    make_form();  // a restart: the record stays off
    EXPECT_FALSE(form().record_menu().record_on()->isChecked());
    EXPECT_EQ(today_text().count("* Program start: VIMBO " VIMBO_VERSION), 1);
    EXPECT_EQ(read_file(QStringLiteral("vimbo.set")), "3    a\r\n9600    b\r\nM35    c\r\n");
    // The switch lives in the user-scope INI settings, outside the working folder.
    const QSettings user(QSettings::IniFormat, QSettings::UserScope, "vimbo", "vimbo");
    EXPECT_EQ(user.value("record/on"), false);
    EXPECT_FALSE(user.fileName().startsWith(path(".")));
}

TEST_F(Session_record_test, AnEepromReadIsMarkedAtItsStartAndEndAndReachesTheDisk) {
    Scripted_disk disk;
    record_disk_ = &disk;
    make_form();
    Session_record& r = form().record();
    r.transfer_started(QStringLiteral("EEPROM read"), QStringLiteral("2418.eep"));
    form().log(QStringLiteral("Saving; 2048 Bytes to Disk File."));
    r.told(QStringLiteral("Done and saved to; 2418.eep"));
    // Marks written during a transfer do not force a sync; only its end does.
    EXPECT_EQ(disk.syncs, 0);
    r.transfer_ended();
    EXPECT_EQ(disk.syncs, 1);
    // A second end with no transfer running writes and syncs nothing.
    r.transfer_ended();  // once only
    EXPECT_EQ(today_text().mid(1),
              (QStringList{"* Transfer start: EEPROM read, file 2418.eep",
                           "* Saving; 2048 Bytes to Disk File.", "* Done and saved to; 2418.eep",
                           "* Transfer end: EEPROM read, file 2418.eep: Done and saved to; "
                           "2418.eep"}));
    // A transfer still running at the exit ends with the program.
    r.transfer_started(QStringLiteral("Update"), QStringLiteral("2418.upd"));
    QTest::mouseClick(form().Cmd_exit, Qt::LeftButton);
    EXPECT_EQ(today_text().mid(5),
              (QStringList{"* Transfer start: Update, file 2418.upd",
                           "* Transfer end: Update, file 2418.upd: the program is closing",
                           "* Program exit"}));
    // One sync from the first end, then two more at exit: the running transfer's end and the exit
    // itself.
    EXPECT_EQ(disk.syncs, 3);
}
