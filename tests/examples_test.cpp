/*
 * Drives the real form through the commands-list button and the list, checking how example files
 * are found, shown, taken apart and sent. Each test writes M35_cmd.txt into the current folder,
 * sets the engine id box and the command box colour, then clicks. The colour picks mode 1 or 2,
 * and the trimmed engine id names the file. A left click opens or closes the list and widens or
 * restores the window, while a right click starts the editor on the file of the last opening.
 * Clicks on rows fill the command box and hint, double-clicks can also write to the port, and the
 * fixture's dialogs_, editor_ and port_ are read back to see boxes, editor starts and writes.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/control_table.h"
#include "app/examples.h"
#include "app/shipped_files.h"
#include "tests/support/form_fixture.h"
#include "tests/support/list_clicks.h"

namespace {
// With 260 characters, any three-blank run after this command starts beyond the 255 limit, so its
// row splits to nothing.
const QString kLongCommand = QString(260, 'L');
}  // namespace

// Adds helpers over Form_test for writing the example file, reading the list back and clicking the
// show button.
class Examples_test : public Form_test {
  protected:
    // A file with every kind of line the rules have to cope with.
    void write_tricky_file(const QString& name = "M35_cmd.txt") {
        // Each line targets one rule: a note, line ends of every kind, a bare digit, a missing
        // separator, a blank run before character 12, a split beyond 255, and a mode-2 row
        // beginning with "A".
        write_file(name,
                   "; notes are never shown\r\n"
                   "1 * AT commands\r\n"
                   "1 AT+CSQ          Signal quality\r\n"
                   "1 AT+CREG?        Registration\r"  // CR only
                   "  1  \r\n"                         // the digit alone
                   "1AT+COPS?         Operator\n"      // no separator, LF only
                   "1 AT   X\r\n"                      // three blanks before 12
                   "1 " +
                       kLongCommand.toLatin1() +
                       "   far\r\n"  // split beyond 255
                       "1 ! note line\r\n"
                       "2 * PC commands\r\n"
                       "2 6157 s          Status\r\n"
                       "2 6157 v          Version\r\n"
                       "2 Alarm  x        begins with A\r\n"
                       "2\r\n");
    }
    // Reads the list back in display order, so comparing it with at_rows or pc_rows checks both
    // content and order.
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < form().List_cmd_list->count(); ++i)
            out << form().List_cmd_list->item(i);
        return out;
    }
    // A left click on the show button, which toggles the list only when a mode colour is set.
    void show_cmds() { QTest::mouseClick(form().Cmd_show_cmd_list, Qt::LeftButton); }
    // The folder that the form is expected to name in hints and in the not-found box, with native
    // separators.
    QString folder() const { return QDir::toNativeSeparators(QDir::currentPath()); }
    // Form_test::form() is non-const, so the const helpers cast the constness away to reach it.
    Vimbo_form& form() const { return const_cast<Examples_test*>(this)->Form_test::form(); }

    // The mode-1 rows as list_rows leaves them. The bare "  1  " line shows as an empty row, and
    // "1AT+COPS?" loses its "A".
    const QStringList at_rows{"* AT commands",
                              "AT+CSQ          Signal quality",
                              "AT+CREG?        Registration",
                              "",
                              "T+COPS?         Operator",
                              "AT   X",
                              kLongCommand + "   far",
                              "! note line"};
    // The mode-2 rows, where the final bare "2" line gives the last, empty row.
    const QStringList pc_rows{"* PC commands", "6157 s          Status", "6157 v          Version",
                              "Alarm  x        begins with A", ""};
};

// Without red or blue, the left click records the trimmed engine id and names the file in the
// hint. It opens nothing, shows no box and leaves the window at its normal width.
TEST_F(Examples_test, WithoutAModeShowCmdsOnlyTakesTheEngineId) {
    Vimbo_form& f = make_form();
    f.show();
    write_tricky_file();
    f.Text_module_Id->setText("  M35 ");
    const QColor start = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(f.Text_Cmd->back_color(), start);
    show_cmds();
    EXPECT_EQ(f.hint(), "Commands file; M35_cmd.txt");
    EXPECT_EQ(f.state.Module_id, "M35");
    EXPECT_TRUE(f.List_cmd_list->isHidden());
    EXPECT_EQ(f.List_cmd_list->count(), 0);
    EXPECT_EQ(f.width(), f.normal_width());
    EXPECT_TRUE(dialogs_.boxes.empty());
    // A files count of zero means the click left no tracked file open behind it.
    EXPECT_EQ(f.files.count(), 0u);
    // A colour close to red is no mode either.
    f.Text_Cmd->set_back_color(QColor(255, 0, 1));
    // (255, 0, 1) misses red by one in blue, so the list stays closed.
    show_cmds();
    EXPECT_TRUE(f.List_cmd_list->isHidden());
    EXPECT_EQ(f.width(), f.normal_width());
}

// Three open and close rounds check that each opening fills the list, and that each closing
// empties it and gives back exactly the list's width.
TEST_F(Examples_test, TheListOpensWithTheModesRowsAndTheWindowReturnsToItsWidth) {
    Vimbo_form& f = make_form();
    f.show();
    write_tricky_file();
    f.Text_module_Id->setText("M35");
    const int normal = f.normal_width();
    ASSERT_EQ(f.width(), normal);
    const int list_width = f.List_cmd_list->width();
    ASSERT_GT(list_width, 0);

    f.Text_Cmd->set_back_color(colors::kRed);
    for (int round = 0; round < 3; ++round) {
        show_cmds();
        EXPECT_FALSE(f.List_cmd_list->isHidden());
        // While the list is open, the window grows by the list's own width.
        EXPECT_EQ(f.width(), normal + list_width);
        EXPECT_EQ(rows(), at_rows);
        EXPECT_EQ(f.hint(), "Commands file; M35_cmd.txt");
        show_cmds();
        EXPECT_TRUE(f.List_cmd_list->isHidden());
        EXPECT_EQ(f.List_cmd_list->count(), 0);
        EXPECT_EQ(f.width(), normal);
        // Closing leaves the hint of the mouse-down.
        EXPECT_EQ(f.hint(), folder() + QDir::separator() +
                                "M35_cmd.txt   *** Make a backup before editing! ***");
    }
    // Switching to blue while the list is closed opens the mode-2 rows from the same file.
    f.Text_Cmd->set_back_color(colors::kBlue);
    show_cmds();
    EXPECT_EQ(rows(), pc_rows);
    EXPECT_EQ(f.width(), normal + list_width);
    // Edits to the file show at the next opening.
    show_cmds();
    // The file is rewritten while the list is closed, and the next opening shows only the new row.
    // This shows the file is read again at each opening.
    write_file("M35_cmd.txt", "2 6157 i          Inputs\r\n");
    show_cmds();
    EXPECT_EQ(rows(), QStringList{"6157 i          Inputs"});
    show_cmds();
    EXPECT_EQ(f.width(), normal);
    EXPECT_EQ(f.files.count(), 0u);
}

// A click hands the selected row to split_list_row and acts on its kind.
TEST_F(Examples_test, AClickTakesTheRowApartIntoCommandLineAndHint) {
    Vimbo_form& f = make_form();
    f.show();
    write_tricky_file();
    f.Text_module_Id->setText("M35");
    f.Text_Cmd->set_back_color(colors::kRed);
    show_cmds();
    ASSERT_EQ(rows(), at_rows);
    auto click = [&](int row) {
        f.Text_Cmd->setText("before");
        f.set_hint("hint before");
        click_row(f.List_cmd_list, row);
        EXPECT_EQ(f.List_cmd_list->selected_index(), row);
    };
    // Row 1 is an example: its command goes into the command box and its description into the
    // hint.
    click(1);
    EXPECT_EQ(f.Text_Cmd->text(), "AT+CSQ");
    EXPECT_EQ(f.hint(), "Signal quality");
    click(0);  // heading
    EXPECT_EQ(f.Text_Cmd->text(), "before");
    EXPECT_EQ(f.hint(), "* AT commands");
    click(7);  // note
    EXPECT_EQ(f.Text_Cmd->text(), "before");
    EXPECT_EQ(f.hint(), "! note line");
    for (int unchanged : {3, 5, 6}) {  // empty, three blanks too early, split beyond 255
        SCOPED_TRACE(unchanged);
        click(unchanged);
        EXPECT_EQ(f.Text_Cmd->text(), "before");
        EXPECT_EQ(f.hint(), "hint before");
    }
    // Row 4 "T+COPS?         Operator" still splits as an example, because the lost "A" leaves
    // index 11 inside the blank run.
    click(4);
    EXPECT_EQ(f.Text_Cmd->text(), "T+COPS?");
    EXPECT_EQ(f.hint(), "Operator");
    // Moving the selection with the arrow keys counts as a click.
    QTest::keyClick(f.List_cmd_list, Qt::Key_Up);
    // Starting from row 4, two Up presses select row 2, which fills the box just as a click would.
    QTest::keyClick(f.List_cmd_list, Qt::Key_Up);
    EXPECT_EQ(f.List_cmd_list->selected_index(), 2);
    EXPECT_EQ(f.Text_Cmd->text(), "AT+CREG?");
    EXPECT_EQ(f.hint(), "Registration");
    // No click or key press in this test writes to the port.
    EXPECT_TRUE(port_.writes.empty());
}

// In mode 2 a double-click sends the row's command, except for headings, empty rows and rows
// beginning with "A". Enter sends the command box instead.
TEST_F(Examples_test, DoubleClickSendsControllerCommandsAndEnterSendsTheCommandLine) {
    Vimbo_form& f = make_form();
    f.show();
    write_tricky_file();
    f.Text_module_Id->setText("M35");
    f.Text_Cmd->set_back_color(colors::kBlue);
    show_cmds();
    ASSERT_EQ(rows(), pc_rows);

    // Port closed: the click part runs, nothing is sent and nothing more shown.
    f.set_title("before");
    // With the port closed, row 3's click part still puts "Alarm  x" in the command box, and that
    // text is checked below.
    double_click_row(f.List_cmd_list, 1);
    double_click_row(f.List_cmd_list, 3);
    QTest::keyClick(f.List_cmd_list, Qt::Key_Return);
    EXPECT_EQ(f.Text_Cmd->text(), "Alarm  x");
    EXPECT_EQ(f.title(), "before");
    EXPECT_TRUE(port_.writes.empty());

    open_port(3);
    // Called once, so that only writes from the double-clicks below are compared.
    take_written();
    f.set_title("before");
    double_click_row(f.List_cmd_list, 1);
    ASSERT_EQ(port_.writes.size(), 1u);
    // The command goes out followed by a single CR, and its description shows in the hint.
    EXPECT_EQ(take_written(), "6157 s\r");
    EXPECT_EQ(f.hint(), "Status");
    double_click_row(f.List_cmd_list, 2);
    EXPECT_EQ(take_written(), "6157 v\r");
    // A heading shows in the hint and is never sent.
    double_click_row(f.List_cmd_list, 0);
    EXPECT_EQ(take_written(), "");
    EXPECT_EQ(f.hint(), "* PC commands");
    // The empty row does nothing.
    f.set_hint("x");
    // Row 4 is empty, so the port, the hint and the title all stay as they were.
    double_click_row(f.List_cmd_list, 4);
    EXPECT_EQ(take_written(), "");
    EXPECT_EQ(f.hint(), "x");
    EXPECT_EQ(f.title(), "before");
    // A row beginning with "A" only sets the title, after the click took it apart...
    double_click_row(f.List_cmd_list, 3);
    EXPECT_EQ(take_written(), "");
    EXPECT_EQ(f.Text_Cmd->text(), "Alarm  x");
    EXPECT_EQ(f.title(), "Use command [Send] for At codes....");
    // ...and Enter sends the command line whatever the row.
    QTest::keyClick(f.List_cmd_list, Qt::Key_Return);
    // Enter sends whatever the command box holds plus CR, here "Alarm  x" left by row 3's click.
    EXPECT_EQ(take_written(), "Alarm  x\r");
    // A heading click leaves the box alone, so the typed text is what Enter sends next.
    click_row(f.List_cmd_list, 0);
    f.Text_Cmd->setText("typed");
    QTest::keyClick(f.List_cmd_list, Qt::Key_Return);
    EXPECT_EQ(take_written(), "typed\r");
    // Other keys send nothing.
    QTest::keyClick(f.List_cmd_list, Qt::Key_A);
    EXPECT_EQ(take_written(), "");
}

// The path comes from state.Module_id, which only a left-click opening sets. So a right click
// before any opening builds "_cmd.txt" in the current folder and hands that to the editor.
TEST_F(Examples_test, MouseDownBuildsThePathAndTheRightClickOpensTheEditor) {
#ifdef Q_OS_WIN
    // Notepad, whatever this machine has.
    const QString editor = QStringLiteral("C:\\WINDOWS\\notepad.exe");
#else
    // A stand-in xdg-open, so that the command is known whatever this machine has.
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    const QString xdg_open = tools.filePath("xdg-open");
    {
        QFile script(xdg_open);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray old_path = qgetenv("PATH");
    // Putting the temporary folder first in PATH makes that script the xdg-open that gets found.
    qputenv("PATH", QFile::encodeName(tools.path()) + ":" + old_path);
    const QString editor = xdg_open;
#endif

    Vimbo_form& f = make_form();
    f.show();
    write_tricky_file();
    // The engine id of the last opening counts, not the box: at first there is none.
    f.Text_module_Id->setText("M35");
    QTest::mouseClick(f.Cmd_show_cmd_list, Qt::RightButton);
    const QString none_yet = folder() + QDir::separator() + "_cmd.txt";
    EXPECT_EQ(f.state.Cmd_file_path, none_yet);
    EXPECT_EQ(f.hint(), none_yet + "   *** Make a backup before editing! ***");
    // editor_.started records each start as the program followed by its arguments.
    ASSERT_EQ(editor_.started.size(), 1u);
    EXPECT_EQ(editor_.started[0], (QStringList{editor, none_yet}));
    EXPECT_TRUE(f.List_cmd_list->isHidden());

    f.Text_Cmd->set_back_color(colors::kRed);
    show_cmds();
    ASSERT_FALSE(f.List_cmd_list->isHidden());
    const QString m35 = folder() + QDir::separator() + "M35_cmd.txt";
    // With the list open, the right click keeps the list open and the window wide.
    QTest::mouseClick(f.Cmd_show_cmd_list, Qt::RightButton);
    EXPECT_EQ(f.hint(), m35 + "   *** Make a backup before editing! ***");
    ASSERT_EQ(editor_.started.size(), 2u);
    EXPECT_EQ(editor_.started[1], (QStringList{editor, m35}));
    EXPECT_FALSE(f.List_cmd_list->isHidden());
    EXPECT_EQ(f.width(), f.normal_width() + f.List_cmd_list->width());

    // Other buttons build the path too, without the editor; a failed start changes nothing.
    f.Text_module_Id->setText("MC39");
    // Typing MC39 without an opening leaves the path at M35. The middle button rewrites the hint
    // but starts no editor.
    QTest::mouseClick(f.Cmd_show_cmd_list, Qt::MiddleButton);
    EXPECT_EQ(f.hint(), m35 + "   *** Make a backup before editing! ***");
    EXPECT_EQ(editor_.started.size(), 2u);
    editor_.can_start = false;
    // With can_start false the start is still attempted and recorded, yet no box appears and the
    // list stays open.
    QTest::mouseClick(f.Cmd_show_cmd_list, Qt::RightButton);
    EXPECT_EQ(editor_.started.size(), 3u);
    EXPECT_FALSE(f.List_cmd_list->isHidden());
    EXPECT_TRUE(dialogs_.boxes.empty());
#ifndef Q_OS_WIN
    // Puts PATH back for the tests that run later in this process.
    qputenv("PATH", old_path);
#endif
}

TEST_F(Examples_test, AMissingFileShowsTheBoxAndLeavesTheListHidden) {
    Vimbo_form& f = make_form();
    f.show();
    f.Text_module_Id->setText(" W218 ");
    const QString box =
        "File;  ' W218_cmd.txt ' Not found...\r\n\r\nThe file should be in " + folder() +
        " Folder!\r\n\r\nAsk us if you can't find the cmd file\r\nand we will mail you (a "
        "new) one.";
    // The box quotes the name between "' " and " '", uses CR LF between its lines, and names the
    // current folder.
    EXPECT_EQ(Examples::not_found_text("W218_cmd.txt", folder()), box);
    // Reported with or without a mode.
    for (const QColor& mode :
         {QApplication::palette().color(QPalette::Base), colors::kRed, colors::kBlue}) {
        f.Text_Cmd->set_back_color(mode);
        show_cmds();
        ASSERT_FALSE(dialogs_.boxes.empty());
        EXPECT_EQ(dialogs_.boxes.back(), box);
        EXPECT_EQ(f.hint(), "Commands file; W218_cmd.txt");
        EXPECT_TRUE(f.List_cmd_list->isHidden());
        EXPECT_EQ(f.width(), f.normal_width());
    }
    EXPECT_EQ(dialogs_.boxes.size(), 3u);
    // A folder of that name is no file either.
    QDir().mkdir("W218_cmd.txt");
    // The folder named W218_cmd.txt is still reported as not found, and the list stays hidden.
    show_cmds();
    EXPECT_EQ(dialogs_.boxes.size(), 4u);
    EXPECT_TRUE(f.List_cmd_list->isHidden());
    EXPECT_EQ(f.files.count(), 0u);
}

// Tracked_file registers itself in f.files. Loading the list must close only the file it opened
// itself.
TEST_F(Examples_test, LoadingTheListLeavesOtherOpenFilesOpen) {
    Vimbo_form& f = make_form();
    f.show();
    write_tricky_file();
    Tracked_file other(f.files, path("partial.eep"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Opening, the no-mode path, the missing file and closing.
    f.Text_module_Id->setText("M35");
    show_cmds();
    f.Text_Cmd->set_back_color(colors::kRed);
    show_cmds();
    show_cmds();
    f.Text_module_Id->setText("W218");
    show_cmds();
    EXPECT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_TRUE(other.isOpen());
    EXPECT_EQ(f.files.count(), 1u);
    // 14 is the length of "still writable", so the other file still takes a whole write.
    EXPECT_EQ(other.write("still writable"), 14);
}

// examples_file_to_read takes the file name, the program folder and an exists predicate, and
// only() builds a predicate that is true just for the listed paths.
TEST_F(Examples_test, TheShippedExamplesAreUsedWhenTheFolderHasNoOwnCopy) {
    const auto only = [](const QStringList& present) {
        return [present](const QString& p) { return present.contains(p); };
    };
    // The technician's own copy in the current folder wins over both shipped places.
    EXPECT_EQ(examples_file_to_read("M35_cmd.txt", "/w/build/bin",
                                    only({"M35_cmd.txt", "/w/build/bin/M35_cmd.txt"})),
              "M35_cmd.txt");
    EXPECT_EQ(
        examples_file_to_read("M35_cmd.txt", "/w/build/bin", only({"/w/build/bin/M35_cmd.txt"})),
        "/w/build/bin/M35_cmd.txt");
    // With the program in "/usr/bin", a shared examples folder under "/usr/share" is tried as the
    // third place.
    EXPECT_EQ(examples_file_to_read("M35_cmd.txt", "/usr/bin",
                                    only({"/usr/share/vimbo/examples/M35_cmd.txt"})),
              "/usr/share/vimbo/examples/M35_cmd.txt");
    // Nowhere: the bare name, which the "not found" box names.
    EXPECT_EQ(examples_file_to_read("W218_cmd.txt", "/usr/bin", only({})), "W218_cmd.txt");

    // The window, in a folder without examples, lists the copy beside the test program.
    Vimbo_form& f = make_form();
    f.show();
    // The current folder has no copy of its own, so the list has to come from the copy beside the
    // test program, with no box.
    ASSERT_FALSE(QFile::exists("M35_cmd.txt"));
    ASSERT_TRUE(QFile::exists(QCoreApplication::applicationDirPath() + "/M35_cmd.txt"));
    f.Text_module_Id->setText("M35");
    f.Text_Cmd->set_back_color(colors::kRed);
    show_cmds();
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_FALSE(f.List_cmd_list->isHidden());
    EXPECT_GT(f.List_cmd_list->count(), 0);
}
