#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "app/aux_commands.h"
#include "app/control_table.h"
#include "app/record_menu.h"
#include "serial/port_names.h"
#include "tests/support/form_fixture.h"

namespace {

// Sets an environment variable while this lives (unset when value is null).
class Scoped_env {
  public:
    // Records whether the variable was set, and its old value, before changing it. A null
    // QByteArray unsets the variable, while an empty but non-null one sets it to empty.
    Scoped_env(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    // had_ tells apart a variable that was unset from one set to empty, so each is restored as it
    // was.
    ~Scoped_env() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// A folder of stand-in programs, to be the whole PATH of a test.
class Fake_programs {
  public:
    // Writes a shell script that exits 0 and makes it executable by its owner, so a PATH search
    // finds it as a program. The returned full path is what editor_ records as started.
    QString add(const QString& name) {
        const QString file = dir_.filePath(name);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }
    // qputenv takes bytes, so the folder is given in the local file-name encoding.
    QByteArray path() const { return QFile::encodeName(dir_.path()); }

  private:
    // Removed together with its files when this object goes.
    QTemporaryDir dir_;
};

// The manual is expected beside the test binary; the manual tests assert that it is there.
QString info_file_in_build_tree() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vimbo_info.txt"));
}

}  // namespace

class Aux_commands_test : public Form_test {
  protected:
    Aux_commands& aux() { return form().aux_commands(); }
    // Running the pending work after delivery lets the form finish handling the bytes before the
    // test looks.
    void from_board(const QByteArray& bytes) {
        board().deliver(bytes);
        clock_.run_pending();
    }
};

TEST_F(Aux_commands_test, SeparatorLineWithTheTimeOfDayTitleAndHint) {
    Vimbo_form& f = make_form();
    f.log("first");
    // A fixed clock and locale make the separator text predictable.
    aux().time_of_day = [] { return QTime(13, 5, 9); };
    aux().locale = QLocale::c();
    QTest::mouseClick(f.Cmd_reserve_1, Qt::LeftButton);
    EXPECT_EQ(f.title(), "Resume [AT+] mode again before ending the program....");
    // The separator is 33 '=', a space, the time, a space and 5 '='. It is appended and selected,
    // so the selection moves to index 1.
    EXPECT_EQ(log_lines(),
              (QStringList{"first", "================================= 13:05:09 ====="}));
    EXPECT_EQ(f.List_1->selected_index(), 1);
    EXPECT_EQ(f.hint(), "DBclick on the list to clear the window...");

    aux().locale = QLocale(QLocale::English, QLocale::UnitedStates);
    aux().time_of_day = [] { return QTime(23, 59, 58); };
    QTest::mouseClick(f.Cmd_reserve_1, Qt::LeftButton);
    // The US English locale gives a 12-hour time with its day-half marker.
    EXPECT_EQ(log_lines().last(), "================================= 11:59:58 PM =====");
    EXPECT_EQ(f.List_1->selected_index(), 2);

    // The real clock in the system's format: only the frame is known.
    Vimbo_form& g = make_form();
    QTest::mouseClick(g.Cmd_reserve_1, Qt::LeftButton);
    // Only the new form's single separator is in the log here.
    ASSERT_EQ(log_lines().size(), 1);
    // 33 '=', a space, text that starts and ends with a non-space, a space and 5 '='.
    EXPECT_TRUE(QRegularExpression("^={33} \\S.*\\S =====$").match(log_lines()[0]).hasMatch())
        << log_lines()[0].toStdString();
}

TEST_F(Aux_commands_test, TimeOfDayUsesTheLocaleWithSecondsAndWithoutTheTimeZone) {
    // The time-zone token is dropped in each of its forms, with its brackets and the space beside
    // it. Quoted literal text stays, even where it holds a t.
    EXPECT_EQ(time_of_day_format("HH:mm:ss t"), "HH:mm:ss");
    EXPECT_EQ(time_of_day_format("t HH:mm:ss"), "HH:mm:ss");
    EXPECT_EQ(time_of_day_format("H:mm:ss (t)"), "H:mm:ss");
    EXPECT_EQ(time_of_day_format("h:mm:ss AP tttt"), "h:mm:ss AP");
    EXPECT_EQ(time_of_day_format("HH 'Uhr' mm 'at' ss t"), "HH 'Uhr' mm 'at' ss");
    const QTime t(9, 5, 7);
    EXPECT_EQ(time_of_day_text(QLocale::c(), t), "09:05:07");
    EXPECT_EQ(time_of_day_text(QLocale(QLocale::German, QLocale::Germany), t), "09:05:07");
    // The same time in the US English locale has no leading zero and an AM marker.
    EXPECT_EQ(time_of_day_text(QLocale(QLocale::English, QLocale::UnitedStates), t), "9:05:07 AM");
    EXPECT_EQ(time_of_day_text(QLocale(QLocale::Chinese, QLocale::China), t), "09:05:07");
    // Times that need characters beyond the log's 8 bits fall back to HH:mm:ss.
    EXPECT_EQ(time_of_day_text(QLocale(QLocale::Japanese, QLocale::Japan), t), "09:05:07");
    EXPECT_EQ(time_of_day_text(QLocale(QLocale::Persian, QLocale::Iran), t), "09:05:07");
    // Any text gets the same frame.
    EXPECT_EQ(separator_line("x"), "================================= x =====");
}

// The first click on the receive button with the port open closes the port, paints the port button
// red and clears the caption, keeping the half-received line.
TEST_F(Aux_commands_test, ClearReceiveTwiceClosesThenReopensAndKeepsThePartialLine) {
    Vimbo_form& f = make_form();
    open_port(3);
    f.List_1->clear_items();
    from_board("par");
    // Data from the board has set the caption, so the click below has something to clear.
    ASSERT_EQ(f.Cmd_reserve_2->caption(), "rx");

    QTest::mouseClick(f.Cmd_reserve_2, Qt::LeftButton);
    EXPECT_FALSE(f.MSerial.PortOpen());
    EXPECT_FALSE(port_.open);
    EXPECT_EQ(f.Cmd_com_usb->back_color(), colors::kRed);
    EXPECT_EQ(f.Cmd_reserve_2->caption(), "");
    // The partial line survives the closing, and nothing is logged for it.
    EXPECT_EQ(f.state.Rx_partial, "par");
    EXPECT_TRUE(log_lines().isEmpty());
    EXPECT_EQ(port_.open_count, 1);

    // The red button makes the second click an opening, from the boxes.
    f.Text_com_number->setText("4");
    QTest::mouseClick(f.Cmd_reserve_2, Qt::LeftButton);
    EXPECT_TRUE(f.MSerial.PortOpen());
    EXPECT_EQ(port_.open_count, 2);
    // The port number is read from the box at the time of the click, not the number first opened.
    EXPECT_EQ(port_.opened_device, device_for_com_port(4));
    EXPECT_EQ(log_lines(), QStringList{"COMM:4 9600b/s.N.8.1..."});
    EXPECT_TRUE(f.Cmd_com_usb->has_normal_face());
    EXPECT_EQ(f.title(), "");
    // What arrives now completes the line begun before the closing.
    from_board("tial\r\n");
    EXPECT_EQ(log_lines().last(), "partial");

    // Port closed and the button not pure red (orange-red is not): only the caption.
    f.MSerial.set_PortOpen(false);
    f.Cmd_com_usb->set_back_color(colors::kOrangeRed);
    f.Cmd_reserve_2->set_caption("rx");
    QTest::mouseClick(f.Cmd_reserve_2, Qt::LeftButton);
    EXPECT_EQ(f.Cmd_reserve_2->caption(), "");
    EXPECT_EQ(f.Cmd_com_usb->back_color(), colors::kOrangeRed);
    EXPECT_EQ(port_.open_count, 2);
    // No opening was tried: the open count and the log are unchanged.
    EXPECT_EQ(log_lines().size(), 2);

    // Pure red painted by another command (no port at Initialize) opens as well; an opening
    // that fails takes its own failure path.
    f.Cmd_com_usb->set_back_color(colors::kRed);
    f.Text_com_number->setText("0");
    f.Cmd_reserve_2->set_caption("rx");
    QTest::mouseClick(f.Cmd_reserve_2, Qt::LeftButton);
    // The error message is not the last line this failed opening logs.
    EXPECT_EQ(log_lines()[log_lines().size() - 2], "Invalid COM port number!");
    // A failed opening paints the port button orange-red.
    EXPECT_EQ(f.Cmd_com_usb->back_color(), colors::kOrangeRed);
    EXPECT_EQ(f.Cmd_reserve_2->caption(), "rx");  // the opening path does not touch it
}

// Double-clicking the list empties it, but a half-received line goes on and is completed by the
// next bytes.
TEST_F(Aux_commands_test, DoubleClickEmptiesTheLogAndTheNextLineComesFirst) {
    Vimbo_form& f = make_form();
    open_port(3);
    from_board("one\rtwo\rth");
    // Two complete lines and the partial "th" shown as its own line.
    ASSERT_EQ(log_lines().size(), 3);
    QTest::mouseDClick(f.List_1->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_TRUE(log_lines().isEmpty());
    // No row is selected in an empty list.
    EXPECT_EQ(f.List_1->selected_index(), -1);
    from_board("ree\r");
    // The partial text kept across the clearing joins the new bytes.
    EXPECT_EQ(log_lines(), QStringList{"three"});
    EXPECT_EQ(f.List_1->selected_index(), 0);
    // A right double click is no double click.
    QTest::mouseDClick(f.List_1->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    EXPECT_EQ(log_lines().size(), 1);
}

// A right press shows the selected line in the hint line; the left button leaves the hint alone.
TEST_F(Aux_commands_test, RightMouseDownShowsTheSelectedLineInTheHintLine) {
    Vimbo_form& f = make_form();
    f.log("COMM:3 9600b/s.N.8.1...");
    f.log("+CSQ: 21,0");
    f.set_hint("old hint");
    // A press below the last row hits no item, so the line shown is the selected one rather than
    // one under the mouse.
    QTest::mousePress(f.List_1->viewport(), Qt::LeftButton, {},
                      QPoint(10, 5000));  // below the rows
    EXPECT_EQ(f.hint(), "old hint");
    QTest::mouseRelease(f.List_1->viewport(), Qt::LeftButton, {}, QPoint(10, 5000));
    QTest::mousePress(f.List_1->viewport(), Qt::RightButton, {}, QPoint(10, 5000));
    // The newest logged line is selected after logging, here index 1.
    EXPECT_EQ(f.hint(), "+CSQ: 21,0");
    f.List_1->set_selected_index(0);
    QTest::mousePress(f.List_1->viewport(), Qt::RightButton, {}, QPoint(10, 5000));
    EXPECT_EQ(f.hint(), "COMM:3 9600b/s.N.8.1...");
    EXPECT_EQ(f.List_1->selected_index(), 0);  // the selection does not change

    // After the log was emptied: an empty hint line.
    f.List_1->clear_items();
    QTest::mousePress(f.List_1->viewport(), Qt::RightButton, {}, QPoint(10, 5));
    // An empty list gives an empty hint.
    EXPECT_EQ(f.hint(), "");
}

// Read Infos starts a program to show the manual, picked from what is on PATH, and shows nothing
// else whatever happens.
TEST_F(Aux_commands_test, ReadInfosOpensTheManualBesideTheProgramInTheEditor) {
    Vimbo_form& f = make_form();
    ASSERT_TRUE(QFile::exists(info_file_in_build_tree()));
    const QString title = f.title();
#ifdef Q_OS_WIN
    {
        // Notepad, whatever PATH holds: the installed manual in C:\Vimbo\ when there is one,
        // else the one beside the program, with the backslashes Notepad expects.
        Fake_programs programs;
        Scoped_env path("PATH", programs.path());
        const QString manual = QFile::exists("C:/Vimbo/vimbo_info.txt")
                                   ? QStringLiteral("C:\\Vimbo\\vimbo_info.txt")
                                   : QDir::toNativeSeparators(info_file_in_build_tree());
        QTest::mouseClick(f.Cmd_read_infos, Qt::LeftButton);
        ASSERT_EQ(editor_.started.size(), 1u);
        EXPECT_EQ(editor_.started[0], (QStringList{"C:\\WINDOWS\\notepad.exe", manual}));

        // Notepad that cannot be started: nothing is shown.
        editor_.can_start = false;
        QTest::mouseClick(f.Cmd_read_infos, Qt::LeftButton);
        // The attempt is still recorded when starting fails.
        EXPECT_EQ(editor_.started.size(), 2u);
    }
#else
    {
        Fake_programs programs;
        // With xdg-open on PATH, it is given the manual's path.
        const QString xdg_open = programs.add("xdg-open");
        Scoped_env path("PATH", programs.path());
        QTest::mouseClick(f.Cmd_read_infos, Qt::LeftButton);
        ASSERT_EQ(editor_.started.size(), 1u);
        EXPECT_EQ(editor_.started[0], (QStringList{xdg_open, info_file_in_build_tree()}));

        // An editor that cannot be started: nothing is shown.
        editor_.can_start = false;
        QTest::mouseClick(f.Cmd_read_infos, Qt::LeftButton);
        EXPECT_EQ(editor_.started.size(), 2u);
    }
    {
        // No desktop handler: the user's editor in a terminal window.
        Fake_programs programs;
        // xterm is found on PATH and runs the program named in VISUAL through -e, with the manual
        // as its argument.
        const QString xterm = programs.add("xterm");
        Scoped_env path("PATH", programs.path());
        Scoped_env visual("VISUAL", "nano");
        editor_.can_start = true;
        QTest::mouseClick(f.Cmd_read_infos, Qt::LeftButton);
        ASSERT_EQ(editor_.started.size(), 3u);
        EXPECT_EQ(editor_.started[2],
                  (QStringList{xterm, "-e", "nano", info_file_in_build_tree()}));
    }
    {
        // Nothing to start with: nothing happens and nothing is shown.
        Fake_programs programs;
        Scoped_env path("PATH", programs.path());
        // VISUAL and EDITOR are both unset, and PATH holds neither xterm nor xdg-open.
        Scoped_env visual("VISUAL", QByteArray());
        Scoped_env editor("EDITOR", QByteArray());
        QTest::mouseClick(f.Cmd_read_infos, Qt::LeftButton);
        EXPECT_EQ(editor_.started.size(), 3u);
    }
#endif
    // None of the cases above showed a box or touched the title, hint or log.
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_EQ(f.title(), title);
    EXPECT_EQ(f.hint(), "");
    EXPECT_TRUE(log_lines().isEmpty());
}

// info_file_path takes the program folder and a test for whether a file exists; only(p) answers
// true for that one path.
TEST_F(Aux_commands_test, InfoFileIsFoundBesideTheProgramElseInShare) {
    const auto only = [](const QString& present) {
        return [present](const QString& p) { return p == present; };
    };
    EXPECT_EQ(info_file_path("/w/build/bin", only("/w/build/bin/vimbo_info.txt")),
              "/w/build/bin/vimbo_info.txt");
    // Next it looks in share/vimbo under the program folder's parent.
    EXPECT_EQ(info_file_path("/opt/vimbo/bin", only("/opt/vimbo/share/vimbo/vimbo_info.txt")),
              "/opt/vimbo/share/vimbo/vimbo_info.txt");
    // Neither: the installed place, and the editor tells that the file is missing.
    EXPECT_EQ(info_file_path("/usr/bin", only("")), "/usr/share/vimbo/vimbo_info.txt");
    // A trailing slash on the folder gives the same result.
    EXPECT_EQ(info_file_path("/usr/local/bin/", only("")), "/usr/local/share/vimbo/vimbo_info.txt");
}

// The manual must be printable ASCII with CRLF line ends only: every CR is followed by LF, every
// LF is preceded by CR, and the file ends with CRLF.
TEST_F(Aux_commands_test, TheManualIsPlainTextWithCrLfAndExplainsWhatTheProgramSays) {
    QFile file(info_file_in_build_tree());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    ASSERT_GT(text.size(), 2000);
    ASSERT_TRUE(text.endsWith("\r\n"));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << i;
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "CR without LF at " << i;
        }
        if (c == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "LF without CR at " << i;
        }
    }
    // Latin-1 decoding is exact here, since every byte was checked to be ASCII.
    const QStringList lines = QString::fromLatin1(text).split("\r\n");
    // The chapter the port opening's help box sends the user to.
    EXPECT_TRUE(lines.contains("4. USB Converter"));
    for (const char* topic : {"dialout", "/dev/ttyS<n-1>", "comN", "ln -s /dev/ttyUSB0 com3",
                              "vimbo.set", "Read EEP", "Write EEP", "UPDATE", "AT+", "CMD"}) {
        EXPECT_TRUE(text.contains(topic)) << topic;
    }
    // Each message the program shows must appear in the manual exactly, inside its quotes.
    for (const char* message :
         {"\"Invalid COM port number!\"", "\"No Comm Port selected! \"",
          "\"Error TX to Comm Port!\"", "\"Fail to write Comm/USB number to file!\"",
          "\"RQMxx do not responde with in delay\"", "\"ERROR, Hardware do not match File!\"",
          "\"#? RQMxx reply ERROR DATA Line Header!\"", "\"#! RQMxx reply Line CheckSum ERROR!\"",
          "\"#* RQMxx reply Line Chip Type ERROR!\"", "\"ERROR Uploading Software Update!\"",
          "\"ERROR Uploading EEPROM to RQMxx!\"",
          "\"RQMxx take to long to respond! Check the serial link.\""}) {
        EXPECT_TRUE(text.contains(message)) << message;
    }
}

TEST_F(Aux_commands_test, AboutBoxHasItsTwelveLines) {
    Vimbo_form& f = make_form();
    QTest::mouseClick(f.Cmd_Show_About, Qt::LeftButton);
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0], Aux_commands::about_text());
    const QStringList lines = dialogs_.boxes[0].split("\r\n");
    // Twelve CRLF-separated lines; those not named below are left unchecked.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "Copyright (C) 2026 the VIMBO project authors");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "Check our web site for manuals, update and infos.");
    EXPECT_EQ(lines[4], "Send command [Pw ?] and [Pw F] to the controller!");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "Manual: vimbo_info.txt, opened with [Read Infos]");
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "*** SMS CONTROLLER ***");
    EXPECT_EQ(lines[11], "Last compile: Augustus 2015");
    // No web or mail address, and no line break inside any line.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains("http") || line.contains("www.") || line.contains('@'))
            << line.toStdString();
        EXPECT_FALSE(line.contains('\r') || line.contains('\n'));
    }
    EXPECT_EQ(f.title(), "VIMBO");  // the box has the application's caption, set by the dialogs
}

// A right press and release on the separator button opens the record menu and adds no separator.
TEST_F(Aux_commands_test, RightClickOnTheSeparatorButtonOpensTheRecordMenu) {
    Vimbo_form& f = make_form();
    EXPECT_EQ(f.Cmd_reserve_1->toolTip(),
              "Click to add separator to list. Right: session record menu.");
    Record_menu& m = f.record_menu();
    QTest::mousePress(f.Cmd_reserve_1, Qt::RightButton);
    QTest::mouseRelease(f.Cmd_reserve_1, Qt::RightButton);
    EXPECT_TRUE(m.menu().isVisible());
    EXPECT_TRUE(log_lines().isEmpty());  // no separator from the right button
    EXPECT_EQ(f.title(), "VIMBO");
    QStringList items;
    // Separators in the menu are skipped, so only the three entries are compared.
    for (QAction* a : m.menu().actions()) {
        if (!a->isSeparator()) items << a->text();
    }
    EXPECT_EQ(items,
              (QStringList{"Open today's record", "Open the logs folder", "Session record on"}));
    EXPECT_TRUE(m.open_today()->isEnabled());
    // Recording starts on.
    EXPECT_TRUE(m.record_on()->isChecked());
    m.menu().hide();

    const QString today = path("logs/vimbo-2026-12-10.log");
#ifdef Q_OS_WIN
    {
        // Notepad and Explorer, whatever PATH holds, each given a name with backslashes.
        Fake_programs programs;
        Scoped_env env_path("PATH", programs.path());
        m.open_today()->trigger();
        m.open_folder()->trigger();
        ASSERT_EQ(editor_.started.size(), 2u);
        EXPECT_EQ(editor_.started[0],
                  (QStringList{"C:\\WINDOWS\\notepad.exe", QDir::toNativeSeparators(today)}));
        EXPECT_EQ(editor_.started[1],
                  (QStringList{"explorer.exe", QDir::toNativeSeparators(path("logs"))}));
    }
#else
    {
        Fake_programs programs;
        const QString xdg_open = programs.add("xdg-open");
        Scoped_env env_path("PATH", programs.path());
        m.open_today()->trigger();
        m.open_folder()->trigger();
        ASSERT_EQ(editor_.started.size(), 2u);
        // xdg-open is given both the record and the folder.
        EXPECT_EQ(editor_.started[0], (QStringList{xdg_open, today}));
        EXPECT_EQ(editor_.started[1], (QStringList{xdg_open, path("logs")}));
    }
    {
        // No file manager: nothing is started and nothing is shown.
        Fake_programs programs;
        Scoped_env env_path("PATH", programs.path());
        m.open_folder()->trigger();
        EXPECT_EQ(editor_.started.size(), 2u);
    }
#endif
    EXPECT_TRUE(dialogs_.boxes.empty());

    // Off: the menu says so at its next opening. Today's record is still there to open.
    m.record_on()->trigger();
    QTest::mousePress(f.Cmd_reserve_1, Qt::RightButton);
    EXPECT_FALSE(m.record_on()->isChecked());
    EXPECT_TRUE(m.open_today()->isEnabled());
    m.menu().hide();

    // The left click still adds the separator.
    QTest::mouseClick(f.Cmd_reserve_1, Qt::LeftButton);
    EXPECT_EQ(log_lines().size(), 1);
    EXPECT_FALSE(m.menu().isVisible());

    // A fresh folder without a record yet: nothing to open.
    QDir(path("logs")).removeRecursively();
    QTest::mousePress(f.Cmd_reserve_1, Qt::RightButton);
    EXPECT_FALSE(m.open_today()->isEnabled());
    EXPECT_FALSE(m.open_folder()->isEnabled());
    m.menu().hide();
}
