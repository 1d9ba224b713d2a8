#include <QApplication>
#include <QScreen>
#include <QTest>

#include "app/backup_viewer.h"
#include "app/backup_window.h"
#include "app/gsm_check.h"
#include "app/line_list.h"
#include "app/port_chooser.h"
#include "app/window_placement.h"
#include "tests/support/form_fixture.h"

namespace {
// A 1024x768 screen with the main window (398x302) in its middle: its log and command line
// on the left, the button column from x 309 on, the command line from y 240.
const QRect kScreen(0, 0, 1024, 768);
const QRect kMain(313, 233, 398, 302);

Placement_room room(const QRect& main = kMain, const QRect& screen = kScreen) {
    return {screen, main,
            QRect(QPoint(main.left() + 309, main.top()), QPoint(main.right(), main.top() + 239))};
}
// What no window of ours may hide: the log (with the column's gap) and everything from the
// command line down.
QRect log_of(const QRect& main) {
    return {main.topLeft(), QSize(309, 240)};
}
QRect command_line_and_below(const QRect& main) {
    return {QPoint(main.left(), main.top() + 240), main.bottomRight()};
}
}  // namespace

TEST(Window_placement, BesideTheMainWindowRightThenLeftThenBelowElseOverTheColumnOnly) {
    const QSize small(300, 200);
    // Right of it, its top beside the main window's.
    EXPECT_EQ(place_beside(room(), small, small), QRect(QPoint(711, 233), small));
    // Held inside the screen at the bottom.
    EXPECT_EQ(place_beside(room(QRect(313, 600, 398, 160)), small, small),
              QRect(QPoint(711, 568), small));
    // The main window at the right edge: left of it.
    EXPECT_EQ(place_beside(room(QRect(620, 100, 398, 302)), small, small),
              QRect(QPoint(320, 100), small));
    // Neither side: below it, inside the screen.
    EXPECT_EQ(place_beside(room(QRect(0, 0, 1024, 302)), small, small),
              QRect(QPoint(0, 302), small));
    EXPECT_EQ(place_beside(room(QRect(900, 0, 124, 302), QRect(0, 0, 1100, 768)), QSize(1000, 200),
                           QSize(1000, 200)),
              QRect(QPoint(100, 302), QSize(1000, 200)));

    // No side takes it (the GSM check on a 1024x768 screen): right, reaching into the button
    // column and kept above the command line; the log and the command line stay in sight.
    const QSize gsm(380, 420);
    const QRect placed = place_beside(room(), gsm, QSize(360, 200));
    EXPECT_EQ(placed, QRect(QPoint(644, 53), gsm));
    EXPECT_FALSE(placed.intersects(log_of(kMain)));
    EXPECT_FALSE(placed.intersects(command_line_and_below(kMain)));
    // Wider than the margin and the column together: made narrower down to its minimum.
    EXPECT_EQ(place_beside(room(), QSize(500, 300), QSize(360, 120)),
              QRect(QPoint(622, 173), QSize(402, 300)));
    EXPECT_EQ(place_beside(room(), QSize(500, 300), QSize(450, 120)),
              QRect(QPoint(622, 173), QSize(450, 300)));  // past the screen's edge, not the log
    // Too tall to pass above the command line, even at its minimum: right of the main
    // window, no part of it covered.
    const QRect tall = place_beside(room(), QSize(380, 700), QSize(330, 500));
    EXPECT_EQ(tall, QRect(QPoint(711, 68), QSize(330, 700)));
    // Shorter where it may: just above the command line.
    EXPECT_EQ(place_beside(room(), QSize(380, 600), QSize(380, 300)),
              QRect(QPoint(644, 0), QSize(380, 473)));
    // The left has the most room: left of the main window, as narrow as the room there.
    const QRect main_right(650, 233, 360, 302);
    EXPECT_EQ(place_beside(room(main_right), QSize(800, 500), QSize(400, 100)),
              QRect(QPoint(0, 233), QSize(650, 500)));
    // Most room below (a narrow, tall screen): below, shortened to the room.
    const QRect narrow(0, 0, 500, 900);
    EXPECT_EQ(
        place_beside(room(QRect(51, 100, 398, 302), narrow), QSize(600, 600), QSize(600, 100)),
        QRect(QPoint(0, 402), QSize(600, 498)));
}

// Each window of our own opens beside the main window, which keeps its place and the keys;
// Escape closes it.
TEST_F(Form_test, OwnWindowsOpenBesideTheMainWindowWithoutTheKeysAndEscapeClosesThem) {
    Vimbo_form& f = make_form();
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    f.Text_Cmd->setFocus();
    const QPoint main_at = f.pos();
    const QRect log(f.mapToGlobal(f.List_1->geometry().topLeft()), f.List_1->size());
    const QRect command_line(f.mapToGlobal(f.Text_Cmd->geometry().topLeft()), f.Text_Cmd->size());
    const auto beside = [&](QWidget& w) {
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.frameGeometry().intersects(log))
            << testing::PrintToString(w.frameGeometry());
        EXPECT_FALSE(w.frameGeometry().intersects(command_line))
            << testing::PrintToString(w.frameGeometry());
        EXPECT_EQ(f.pos(), main_at);
    };

    open_port();
    Gsm_window& gsm = f.gsm_check().window();
    port_.on_write = [this](const QByteArray& bytes) {
        if (bytes.startsWith("AT"))
            board().deliver_after(10, "+CSQ: 18,99\r\n+CREG: 0,1\r\nOK\r\n");
    };
    f.gsm_check().start();
    beside(gsm);
    // The window system is asked not to activate it (the tests' offscreen platform activates
    // every window it shows all the same, once its events run; X11 and Windows do as asked).
    EXPECT_TRUE(gsm.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::focusWidget(), f.Text_Cmd);
    // The report makes it taller: still beside the main window.
    const int opened_height = gsm.height();
    clock_.advance(30'000);
    QApplication::processEvents();  // the layout's new size
    EXPECT_GT(gsm.height(), opened_height);
    beside(gsm);
    // A report wider and taller than the room the screen leaves (a network that sends a long
    // operator name): placed again, made smaller with its contents scrolling, kept on the
    // screen.
    Gsm_report report;
    report.engine_answered = true;
    report.lines = QStringList(12, QStringLiteral("GSM operator: +COPS: 0,0,\"") +
                                       QString(150, QLatin1Char('N')) + QStringLiteral("\""));
    gsm.show_report(report);
    QApplication::processEvents();
    beside(gsm);
    EXPECT_TRUE(f.screen()->availableGeometry().contains(gsm.frameGeometry()))
        << testing::PrintToString(gsm.frameGeometry());
    // Clicked into, it takes the keys; Escape closes it.
    QApplication::setActiveWindow(&gsm);
    QTest::keyClick(&gsm, Qt::Key_Escape);
    EXPECT_FALSE(gsm.isVisible());
    QApplication::setActiveWindow(&f);
    f.Text_Cmd->setFocus();

    write_file("2418.eep", "#00000000\r\n");
    f.state.Eeprom_file = "2418.eep";
    Backup_window& backup = f.backup_viewer().window();
    f.backup_viewer().Cmd_show_upd_file_MouseDown(Qt::RightButton);
    beside(backup);
    EXPECT_TRUE(backup.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::focusWidget(), f.Text_Cmd);
    // Moved by the user and opened again while open: it stays where it is.
    backup.move(backup.pos() + QPoint(5, 5));
    const QPoint moved = backup.pos();
    f.backup_viewer().Cmd_show_upd_file_MouseDown(Qt::RightButton);
    EXPECT_EQ(backup.pos(), moved);
    QApplication::setActiveWindow(&backup);
    QTest::keyClick(&backup, Qt::Key_Escape);
    EXPECT_FALSE(backup.isVisible());

    // The port chooser is a pick: it takes the keys.
    f.port_choosing().show_chooser();
    Port_chooser& chooser = *f.port_choosing().chooser();
    QApplication::processEvents();
    beside(chooser);
    EXPECT_FALSE(chooser.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(chooser.isActiveWindow());
    QTest::keyClick(&chooser, Qt::Key_Escape);
    EXPECT_FALSE(chooser.isVisible());
}
