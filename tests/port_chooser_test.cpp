#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/port_chooser.h"
#include "serial/com_links.h"
#include "serial/port_messages.h"
#include "serial/port_names.h"
#include "tests/support/form_fixture.h"

// A right click on "Com/usb" lists the serial ports; a pick links one to a COM number and
// opens it (on Windows it opens the picked COMn). The machine here: two identical converters
// that differ only in serial number, a built-in port, and (not on Windows) comN entries in
// the working folder.
class Port_chooser_test : public Form_test {
  protected:
    void SetUp() override {
        Form_test::SetUp();
#ifdef Q_OS_WIN
        a_ = {"COM3", "USB Serial Port (COM3)", "FTDI", "0403:6001", "A1", ""};
        b_ = {"COM4", "USB Serial Port (COM4)", "FTDI", "0403:6001", "B2", ""};
        port_list_.list = {a_, b_, { "COM1", "Communications Port (COM1)", "", "", "", "" }};
#else
        QDir().mkpath(path("by-id"));
        a_ = converter("ttyUSB0", "A1");
        b_ = converter("ttyUSB1", "B2");
        port_list_.list = {a_, b_, {"/dev/ttyS0", "ttyS0", "", "", "", ""}};
        write_file("pts7", "");
        ASSERT_TRUE(QFile::link(a_.stable_name, path("com1")));
        ASSERT_TRUE(QFile::link(path("pts7"), path("com3")));
        ASSERT_TRUE(QFile::link(path("ttyUSB9"), path("com4")));  // unplugged
        write_file("com6", "not a link");
#endif
    }
    Port_info converter(const QString& device, const QString& serial) {
        write_file(device, "");
        const QString real = QFileInfo(path(device)).canonicalFilePath();
        const QString stable = path("by-id/usb-FTDI_FT232R_USB_UART_" + serial + "-if00-port0");
        EXPECT_TRUE(QFile::link(real, stable));
        port_.devices.insert(real);
        return {real, "FT232R USB UART", "FTDI", "0403:6001", serial, stable};
    }
    Port_chooser& right_click() {
        QTest::mouseClick(form().Cmd_com_usb, Qt::RightButton);
        Port_chooser* chooser = form().port_choosing().chooser();
        EXPECT_NE(chooser, nullptr);
        return *chooser;
    }
    QStringList row(int r) const {
        QStringList texts;
        const QTableWidget* table = form_chooser()->table();
        for (int c = 0; c < table->columnCount(); ++c) texts << table->item(r, c)->text();
        return texts;
    }
    Port_chooser* form_chooser() const {
        return const_cast<Port_chooser_test*>(this)->form().port_choosing().chooser();
    }
    // Picks row r with COM number n, as a user does: select, choose the number, [Use].
    void pick(int r, int n) {
        Port_chooser& c = *form_chooser();
        c.select_row(r);
        c.set_com_number(n);
        QTest::mouseClick(c.use_button(), Qt::LeftButton);
    }
    QString real(const QString& name) const {
        return QFileInfo(path(name)).canonicalFilePath();
    }

    Port_info a_, b_;
};

TEST_F(Port_chooser_test, RightClickListsEveryPortAndFollowsPluggingWhileShown) {
    Vimbo_form& f = make_form();
    // The left click keeps its behaviour and opens no chooser.
    QTest::mouseClick(f.Cmd_com_usb, Qt::LeftButton);
    EXPECT_EQ(f.port_choosing().chooser(), nullptr);
    EXPECT_EQ(log_lines().first(), "Invalid COM port number!");
    const auto logged = log_lines().size();
    EXPECT_TRUE(f.Cmd_com_usb->toolTip().contains("Right click: choose the USB converter"));

    Port_chooser& c = right_click();
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(log_lines().size(), logged);  // nothing opened, nothing logged
    EXPECT_EQ(port_.open_count, 0);
#ifdef Q_OS_WIN
    // Each port under the number Windows gave it.
    ASSERT_EQ(c.table()->rowCount(), 3);
    EXPECT_EQ(row(0), QStringList({"3", "COM3", "USB Serial Port (COM3)", "FTDI", "0403:6001", "A1",
                                   "", ""}));
    EXPECT_EQ(row(1), QStringList({"4", "COM4", "USB Serial Port (COM4)", "FTDI", "0403:6001", "B2",
                                   "", ""}));
    EXPECT_EQ(row(2), QStringList({"1", "COM1", "Communications Port (COM1)", "", "", "", "", ""}));
    const QString many = "COM%1";
    const int many_from = 20;
    const QString fifth = "COM22";
    const int a_com = 3;
#else
    ASSERT_EQ(c.table()->rowCount(), 6);
    EXPECT_EQ(row(0), QStringList({"1", a_.device, "FT232R USB UART", "FTDI", "0403:6001", "A1",
                                   a_.stable_name, ""}));
    EXPECT_EQ(row(1), QStringList({"", b_.device, "FT232R USB UART", "FTDI", "0403:6001", "B2",
                                   b_.stable_name, ""}));
    EXPECT_EQ(row(2), QStringList({"", "/dev/ttyS0", "ttyS0", "", "", "", "", ""}));
    EXPECT_EQ(row(3), QStringList({"3", real("pts7"), "", "", "", "", "", ""}));
    EXPECT_EQ(row(4), QStringList({"4", path("ttyUSB9"), "not plugged in", "", "", "", "", ""}));
    EXPECT_EQ(row(5),
              QStringList({"6", real("com6"), "a file in the working folder", "", "", "", "", ""}));
    // An empty box: the first COM number with no comN in the folder.
    EXPECT_EQ(c.com_number(), 2);
    const QString many = "/dev/ttyUSB%1";
    const int many_from = 10;
    const QString fifth = "/dev/ttyUSB12";
    const int a_com = 1;
#endif
    const int rows = c.table()->rowCount();

    // B unplugged: gone at the next look, a second after the last, not before. The selected
    // converter stays selected.
    c.select_row(0);
    clock_.advance(10);
    port_list_.list.erase(port_list_.list.begin() + 1);
    clock_.advance(Port_choosing::kRefreshMs - 11);
    EXPECT_EQ(c.table()->rowCount(), rows);
    clock_.advance(1);
    EXPECT_EQ(c.table()->rowCount(), rows - 1);
    EXPECT_EQ(c.selected_row(), 0);

    // Forty converters at once.
    for (int i = 0; i < 40; ++i) {
        port_list_.list.push_back({many.arg(many_from + i), "CP2102", "Silicon Labs", "10c4:ea60",
                                   QString("S%1").arg(i), ""});
    }
    clock_.advance(Port_choosing::kRefreshMs);
    EXPECT_EQ(c.table()->rowCount(), rows - 1 + 40);
    EXPECT_EQ(row(4)[1], fifth);

    // Closed: no more looks at the ports.
    c.hide();
    const int calls = port_list_.calls;
    clock_.advance(10 * Port_choosing::kRefreshMs);
    EXPECT_EQ(port_list_.calls, calls);
    EXPECT_EQ(clock_.timers_enabled(), 0);

    // Opened again with a number in the box: that number; the port this window has open is
    // "in use here".
    f.Text_baud_rate->setText("9600");
    open_port(a_com);
    Port_chooser& again = right_click();
    EXPECT_EQ(&again, &c);
    EXPECT_EQ(again.com_number(), a_com);
    EXPECT_EQ(row(0)[7], "in use here");
}

TEST_F(Port_chooser_test, APickLinksTheComNumberPutsItInTheBoxAndOpensThePort) {
    Vimbo_form& f = make_form();
    f.Text_baud_rate->setText("19200");
    right_click();
    pick(1, 2);
#ifdef Q_OS_WIN
    // Nothing to link: the picked port's own number goes in the box.
    EXPECT_EQ(f.Text_com_number->text(), "4");
    ASSERT_TRUE(f.MSerial.PortOpen());
    EXPECT_EQ(port_.opened_device, "COM4");
    EXPECT_EQ(port_.opened_baud, 19200);
    EXPECT_EQ(log_lines(), QStringList({"COMM:4 19200b/s.N.8.1..."}));
    EXPECT_FALSE(form_chooser()->isVisible());
    EXPECT_EQ(take_written(), QByteArray());

    QTest::mouseClick(f.Cmd_save_settings, Qt::LeftButton);
    EXPECT_TRUE(read_file("vimbo.set").startsWith("4    Last selected CommPort Number.\r\n"));

    right_click();
    pick(0, 2);
    EXPECT_EQ(f.Text_com_number->text(), "3");
    EXPECT_EQ(port_.opened_device, "COM3");
    EXPECT_EQ(port_.open_count, 3);  // the pick, the save's reopening, this pick
#else
    const QFileInfo com2(path("com2"));
    ASSERT_TRUE(com2.isSymLink());
    EXPECT_EQ(com2.symLinkTarget(), b_.stable_name);  // the stable name, not ttyUSB1
    EXPECT_EQ(f.Text_com_number->text(), "2");
    ASSERT_TRUE(f.MSerial.PortOpen());
    EXPECT_EQ(port_.opened_device, b_.device);
    EXPECT_EQ(port_.opened_baud, 19200);
    EXPECT_EQ(log_lines().mid(log_lines().size() - 2),
              QStringList({"COM 2 = com2 -> " + b_.stable_name, "COMM:2 19200b/s.N.8.1..."}));
    EXPECT_FALSE(form_chooser()->isVisible());
    EXPECT_EQ(take_written(), QByteArray());

    // "Save Set," keeps the number in its three-line file.
    QTest::mouseClick(f.Cmd_save_settings, Qt::LeftButton);
    EXPECT_TRUE(read_file("vimbo.set").startsWith("2    Last selected CommPort Number.\r\n"));

    // Another pick for COM 2 replaces that older link.
    right_click();
    pick(0, 2);
    EXPECT_EQ(QFileInfo(path("com2")).symLinkTarget(), a_.stable_name);
    EXPECT_EQ(port_.opened_device, a_.device);
    EXPECT_EQ(port_.open_count, 3);  // the pick, the save's reopening, this pick
#endif
}

// A new user's first pick, with the rate box still empty: the board's usual 9600, said in
// the log, and the port opens.
TEST_F(Port_chooser_test, APickWithNoRateTakesTheBoardsUsualRate) {
    Vimbo_form& f = make_form();
    ASSERT_EQ(f.Text_baud_rate->text(), "");
    right_click();
    pick(0, 2);
    EXPECT_EQ(f.Text_baud_rate->text(), "9600");
    ASSERT_TRUE(f.MSerial.PortOpen());
    EXPECT_EQ(port_.opened_baud, 9600);
#ifdef Q_OS_WIN
    EXPECT_EQ(port_.opened_device, "COM3");
    EXPECT_EQ(log_lines(), QStringList({"No baud rate given: 9600, the board's usual rate.",
                                        "COMM:3 9600b/s.N.8.1..."}));
#else
    EXPECT_EQ(log_lines().mid(log_lines().size() - 3),
              QStringList({"COM 2 = com2 -> " + a_.stable_name,
                           "No baud rate given: 9600, the board's usual rate.",
                           "COMM:2 9600b/s.N.8.1..."}));
#endif
    EXPECT_FALSE(form_chooser()->isVisible());
}

TEST_F(Port_chooser_test, BadPicksSayWhyAndChangeNothing) {
#ifdef Q_OS_WIN
    // A converter Windows numbered beyond what the board's tool can use.
    port_list_.list.push_back({"COM20", "USB Serial Port (COM20)", "FTDI", "0403:6001", "C3", ""});
#endif
    Vimbo_form& f = make_form();
    f.Text_baud_rate->setText("9600");
    Port_chooser& c = right_click();
    auto expect_refused = [&](const QString& line) {
        EXPECT_EQ(log_lines().last(), line);
        EXPECT_EQ(c.message(), line);
        EXPECT_TRUE(c.isVisible());
        EXPECT_FALSE(f.MSerial.PortOpen());
        EXPECT_EQ(f.Text_com_number->text(), "");
    };

    c.select_row(-1);
    QTest::mouseClick(c.use_button(), Qt::LeftButton);
    expect_refused("Pick a port in the list first.");

#ifdef Q_OS_WIN
    // COM 5's port file is somebody's notes: a pick of the converter above COM 16 for COM 5
    // leaves it as it is.
    write_file("com5-port.txt", "my notes");
    pick(3, 5);
    expect_refused(path("com5-port.txt") +
                   " names no port: left as it is. Choose another COM number or move the file "
                   "away.");
    EXPECT_EQ(read_file("com5-port.txt"), "my notes");
#else
    // com6 is somebody's file.
    pick(1, 6);
    expect_refused(path("com6") +
                   " is a file, not a link: left as it is. Choose another COM "
                   "number or move the file away.");
    EXPECT_EQ(read_file("com6"), "not a link");

    // The row of an unplugged converter's link.
    pick(4, 5);
    expect_refused(path("ttyUSB9") + " is not plugged in: nothing changed.");

    // The device went away between the listing and the pick.
    ASSERT_TRUE(QFile::remove(b_.stable_name));
    ASSERT_TRUE(QFile::remove(b_.device));
    pick(1, 5);
    expect_refused(b_.stable_name + " is gone (unplugged?). com5 not changed.");
    EXPECT_FALSE(QFileInfo(path("com5")).isSymLink());

    // A stable name that points nowhere.
    ASSERT_TRUE(QFile::remove(a_.device));
    pick(0, 5);
    expect_refused(a_.stable_name + " points nowhere: the converter has gone. com5 not changed.");
    EXPECT_FALSE(QFileInfo(path("com5")).isSymLink());
    EXPECT_EQ(QFileInfo(path("com1")).symLinkTarget(), a_.stable_name);
#endif
    EXPECT_EQ(port_.open_count, 0);
}

TEST_F(Port_chooser_test, LinkMakingKeepsToTheWorkingFolderAndItsOwnLinks) {
    // No links on Windows: only the reading of its port names, at the end, applies there.
#ifndef Q_OS_WIN
    const QDir here(QDir::currentPath());
    // A folder that is not there (or not writable) gets no link.
    EXPECT_EQ(make_com_link(QDir(path("gone")), 5, a_.device),
              "The working folder " + path("gone") + " is not writable: com5 not made.");
    EXPECT_EQ(make_com_link(here, 17, a_.device), "COM 17: choose a number 1 to 16.");
    EXPECT_EQ(make_com_link(here, 0, a_.device), "COM 0: choose a number 1 to 16.");
    // A link to the same target already: nothing to do.
    EXPECT_EQ(make_com_link(here, 1, a_.stable_name), "");
    EXPECT_EQ(QFileInfo(path("com1")).symLinkTarget(), a_.stable_name);
    // A dangling older link is replaced.
    EXPECT_EQ(make_com_link(here, 4, b_.device), "");
    EXPECT_EQ(QFileInfo(path("com4")).symLinkTarget(), b_.device);

    EXPECT_EQ(default_com_number(" 7 ", com_links(here)), 7);
    EXPECT_EQ(default_com_number("17", com_links(here)), 2);
    for (int n = 1; n <= 16; ++n) make_com_link(here, n, a_.device);
    EXPECT_EQ(default_com_number("", com_links(here)), 1);  // com6 stays a file
    EXPECT_EQ(read_file("com6"), "not a link");
#endif

    EXPECT_EQ(windows_com_number("COM7"), 7);
    EXPECT_EQ(windows_com_number("com12"), 12);
    EXPECT_EQ(windows_com_number("COM"), 0);
    EXPECT_EQ(windows_com_number("/dev/ttyS0"), 0);
}

// Windows keeps the names COM1 to COM9 for its ports: COM n stands for another port through a
// text file comN-port.txt naming it. The files' rules are plain and hold on every system.
TEST_F(Port_chooser_test, PortFilesNameThePortAComNumberStandsFor) {
    const QDir here(QDir::currentPath());
    EXPECT_EQ(port_file_name(3), "com3-port.txt");
    EXPECT_EQ(port_named_in("COM23\r\n"), "COM23");
    EXPECT_EQ(port_named_in("  com7 \nmore lines"), "COM7");
    for (const char* none : {"", "COM", "COM0", "COM23x", "COM023", "/dev/ttyUSB0", "\nCOM5"}) {
        EXPECT_EQ(port_named_in(none), "") << none;
    }

    EXPECT_EQ(make_port_file(here, 5, "COM23"), "");
    EXPECT_EQ(read_file("com5-port.txt"), "COM23\r\n");
    const Com_link five = port_file(here, 5);
    EXPECT_EQ(five.n, 5);
    EXPECT_EQ(five.device, "COM23");
    EXPECT_TRUE(five.is_link);
    // Replaced by a later pick; a file that names no port is left alone.
    EXPECT_EQ(make_port_file(here, 5, "COM31"), "");
    EXPECT_EQ(read_file("com5-port.txt"), "COM31\r\n");
    write_file("com9-port.txt", "my notes");
    EXPECT_EQ(make_port_file(here, 9, "COM23"),
              path("com9-port.txt") +
                  " names no port: left as it is. Choose another COM number or move the file "
                  "away.");
    EXPECT_EQ(read_file("com9-port.txt"), "my notes");
    EXPECT_EQ(make_port_file(here, 17, "COM23"), "COM 17: choose a number 1 to 16.");
    EXPECT_TRUE(make_port_file(QDir(path("gone")), 4, "COM23")
                    .startsWith(path("gone") + "/com4-port.txt cannot be made: "));
    const std::vector<Com_link> files = port_files(here);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].n, 9);
    EXPECT_FALSE(files[1].is_link);
    EXPECT_EQ(files[1].device, path("com9-port.txt"));

    // What a refused opening says about them.
    Refused_opening gone;
    gone.com = "5";
    gone.device = "COM31";
    gone.error = {Open_error::Kind::no_device, "The system cannot find the file specified."};
    note_port_file(gone, five);
    EXPECT_EQ(refusal_line(gone),
              "COM 5 = com5-port.txt -> COM23: not plugged in. Right-click [Com/usb] to choose "
              "the converter.");
    Refused_opening notes;
    notes.com = "9";
    notes.error = {Open_error::Kind::other, "Invalid name."};
    note_port_file(notes, files[1]);
    EXPECT_EQ(refusal_line(notes),
              "COM 9 = com9-port.txt: names no port. Write the port's name in it (COM23, say), "
              "or right-click [Com/usb] to choose the converter.");
    Refused_opening busy;
    busy.com = "5";
    busy.device = "COM23";
    busy.error = {Open_error::Kind::busy, "Access is denied."};
    note_port_file(busy, five);
    EXPECT_EQ(refusal_line(busy),
              "COM 5 = COM23: in use by another program. Close it and click [Com/usb] again.");

#ifdef Q_OS_WIN
    // COM n opens the port its file names, and a file that names none opens nothing.
    EXPECT_EQ(device_for_com_port(5), "COM31");
    EXPECT_TRUE(com_port_link_present(5));
    EXPECT_EQ(device_for_com_port(9), path("com9-port.txt"));
    EXPECT_EQ(device_for_com_port(4), "COM4");
    EXPECT_FALSE(com_port_link_present(4));

    // A converter numbered above 16 is picked: a port file for the number in the box (else
    // the first free one) and the port opens. Its row shows the file's number.
    QFile::remove(path("com5-port.txt"));
    QFile::remove(path("com9-port.txt"));
    port_list_.list.push_back({"COM23", "USB Serial Port (COM23)", "FTDI", "0403:6001", "C3", ""});
    port_.devices.insert("COM23");
    Vimbo_form& f = make_form();
    f.Text_baud_rate->setText("9600");
    f.Text_com_number->setText("12");
    Port_chooser& c = right_click();
    EXPECT_TRUE(c.table()->isColumnHidden(Port_chooser::kStableNameColumn));
    ASSERT_EQ(c.table()->rowCount(), 4);
    EXPECT_EQ(row(3)[1], "COM23");
    EXPECT_EQ(c.com_number(), 12);
    c.select_row(3);
    QTest::mouseClick(c.use_button(), Qt::LeftButton);
    EXPECT_EQ(read_file("com12-port.txt"), "COM23\r\n");
    EXPECT_EQ(f.Text_com_number->text(), "12");
    ASSERT_TRUE(f.MSerial.PortOpen());
    EXPECT_EQ(port_.opened_device, "COM23");
    EXPECT_EQ(log_lines().mid(log_lines().size() - 2),
              QStringList({"COM 12 = com12-port.txt -> COM23", "COMM:12 9600b/s.N.8.1..."}));
    Port_chooser& again = right_click();
    EXPECT_EQ(row(3)[0], "23, 12");
    // Picked again: COM 12 leads there already, no file is written.
    QFile::remove(path("com12-port.txt"));
    write_file("com12-port.txt", "COM23");
    f.Text_com_number->setText("");
    again.select_row(3);
    again.set_com_number(1);
    QTest::mouseClick(again.use_button(), Qt::LeftButton);
    EXPECT_EQ(read_file("com12-port.txt"), "COM23");
    EXPECT_FALSE(QFileInfo::exists(path("com1-port.txt")));
    EXPECT_EQ(port_.opened_device, "COM23");
    // The converter unplugged: its file's row says so.
    f.MSerial.set_PortOpen(false);
    port_list_.list.pop_back();
    Port_chooser& third = right_click();
    clock_.advance(Port_choosing::kRefreshMs);
    ASSERT_EQ(third.table()->rowCount(), 4);
    EXPECT_EQ(row(3), QStringList({"12", "COM23", "not plugged in", "", "", "", "", ""}));
#else
    Q_UNUSED(five);
#endif
}
