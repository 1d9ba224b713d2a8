/*
 * Drives the file-pick button, the file list and the three transfer buttons through real mouse
 * events on a fixture whose scripted loader answers on a virtual clock. The helpers find list rows
 * by exact text and click at their centres. The first test follows the list's show, pick and
 * clear, with the caption, hint and title each step leaves. The other two start uploads and check
 * what reaches the port and the log, and that a button whose caption reads BUSY! keeps the other
 * transfer commands from starting.
 */
#include <QDir>

#include "tests/backup_images.h"
#include "tests/upload_fixture.h"
#include "upload/update_check.h"

// Adds list helpers that look rows up by their exact text, so each test can act on a file by its
// name.
class Upload_commands_test : public Upload_test {
  protected:
    QListWidgetItem* item(Vimbo_form& f, const QString& name) {
        const auto found = f.File_list_1->findItems(name, Qt::MatchExactly);
        // Gives null when no row matches; a duplicate name gives the first row.
        return found.isEmpty() ? nullptr : found.first();
    }
    QPoint centre_of(Vimbo_form& f, const QString& name) {
        QListWidgetItem* it = item(f, name);
        // A missing row yields a null QPoint, so a click then lands at the viewport's corner.
        return it ? f.File_list_1->visualItemRect(it).center() : QPoint();
    }
    void double_click(Vimbo_form& f, const QString& name) {
        const QPoint at = centre_of(f, name);
        // A single click comes before the double click, as it does when a user double-clicks a
        // row.
        QTest::mouseClick(f.File_list_1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.File_list_1->viewport(), Qt::LeftButton, {}, at);
    }
    QStringList names(Vimbo_form& f) {
        QStringList out;
        // Rows are read in display order, so the comparisons below also check the order.
        for (int i = 0; i < f.File_list_1->count(); ++i) out << f.File_list_1->item(i)->text();
        return out;
    }
};

TEST_F(Upload_commands_test, ShowPickAndClearWithTheirCaptionsAndTitles) {
    write_file("8002abc.upd", "x\r\n");
    write_file("2418.eep", "y\r\n");
    Vimbo_form& f = ready();
    // The list stays hidden until the button is clicked, and the button's start-up caption differs
    // from the "Upd file ?" it shows later.
    EXPECT_TRUE(f.File_list_1->isHidden());
    EXPECT_EQ(f.Cmd_show_upd_file->caption(), "UPD File?");
    write_file("6418.upd", "z\r\n");  // made after start-up: the show refreshes the list

    click(f.Cmd_show_upd_file);
    EXPECT_FALSE(f.File_list_1->isHidden());
    // The list holds every file in the directory, .eep included, in name order.
    EXPECT_EQ(names(f), (QStringList{"2418.eep", "6418.upd", "8002abc.upd"}));
    EXPECT_EQ(f.Cmd_show_upd_file->caption(), "Upd file ?");
    EXPECT_EQ(f.hint(), " Double Click on the Update.file ( eg: 24xx.Upd )");
    EXPECT_EQ(f.title(), " Double Click on the Update.file to load");

    // A left press alone does nothing; the double click picks.
    QTest::mousePress(f.File_list_1->viewport(), Qt::LeftButton, {}, centre_of(f, "8002abc.upd"));
    QTest::mouseRelease(f.File_list_1->viewport(), Qt::LeftButton, {}, centre_of(f, "8002abc.upd"));
    EXPECT_FALSE(f.File_list_1->isHidden());
    EXPECT_EQ(f.title(), " Double Click on the Update.file to load");
    double_click(f, "8002abc.upd");
    // The pick is stored as the full native path of the file in the current directory, not as the
    // bare name shown in the list.
    const QString chosen =
        QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator() + "8002abc.upd";
    EXPECT_EQ(f.state.Chosen_file, chosen);
    EXPECT_TRUE(QFile::exists(f.state.Chosen_file));
    EXPECT_EQ(f.title(), chosen);
    EXPECT_EQ(f.Cmd_show_upd_file->caption(), "8002abc.upd");
    EXPECT_TRUE(f.File_list_1->isHidden());
    EXPECT_EQ(f.hint(), " Double Click on the Update.file ( eg: 24xx.Upd )");

    // A right press on the list clears the pick.
    click(f.Cmd_show_upd_file);
    QTest::mousePress(f.File_list_1->viewport(), Qt::RightButton, {}, centre_of(f, "2418.eep"));
    // A right press clears the pick and sets a third caption spelling, "Upd File ?".
    EXPECT_EQ(f.state.Chosen_file, "");
    EXPECT_EQ(f.Cmd_show_upd_file->caption(), "Upd File ?");
    EXPECT_EQ(f.title(), "");
    EXPECT_EQ(f.hint(), "");
    EXPECT_TRUE(f.File_list_1->isHidden());

    // A short name is its own id.
    write_file("ab", "");
    click(f.Cmd_show_upd_file);
    double_click(f, "ab");
    EXPECT_EQ(f.Cmd_show_upd_file->caption(), "ab");
    // Showing, picking and clearing never touch the log or the port.
    EXPECT_TRUE(log_lines().isEmpty());
    EXPECT_TRUE(port_.writes.empty());
}

// In the update use the file is opened once the board has signed on: a pick made before
// that is the one sent.
TEST_F(Upload_commands_test, APickDuringTheSignOnWaitIsTheFileSent) {
    write_file("8800.upd", "default\r\n");
    write_file("2418 new.upd", "N1\r\n");
    Vimbo_form& f = ready();
    // The loader answers "#@" to the first line, which ends the update as a success after that one
    // line.
    replies_ = {{1, "#@"}};
    // This virtual time of 50 ms falls before the sign-on at 100 ms, while the update is still
    // waiting for the board.
    clock_.at(50, [&] {
        click(f.Cmd_show_upd_file);
        double_click(f, "2418 new.upd");
    });
    sign_on_at(100);
    // The click returns only when the transfer has ended, because the clock runs the scheduled
    // events inside it.
    click(f.Cmd_update_vimbo);
    const QString chosen =
        QDir::toNativeSeparators(QDir::currentPath()) + QDir::separator() + "2418 new.upd";
    // The start byte leaves at the sign-on time, 100, and the one line leaves at 191.
    EXPECT_EQ(sent(), (std::vector<Sent>{{100, kStartByte}, {191, "N1\r"}}));
    EXPECT_EQ(log_lines(),
              (QStringList{"Don't click on BUSY to escape but wait!", "Hardware responding...",
                           chosen, unchecked_update_note(chosen), "Hardware Id = #2418",
                           "WRITING; " + chosen, "#@ Software Update to RQMxx succesfull!"}));
    EXPECT_EQ(f.state.Chosen_file, chosen);
    EXPECT_EQ(f.Cmd_show_upd_file->caption(), "2418 new.upd");
    expect_ended(f);

    // Once Eeprom_file holds a name, a pick does not change what Write EEP sends.
    const QByteArray backup = backup_images::backup("2418.eep", backup_images::pattern(1024, 1));
    write_file("2418.eep", backup);
    // Set by hand, so Write EEP sends this backup and not the picked .upd file.
    f.state.Eeprom_file = "2418.eep";
    const std::int64_t t = clock_.now_ms() + 100;
    sign_on_at(t);
    click(f.Cmd_write_eeprom);
    EXPECT_EQ(sent(), (std::vector<Sent>{{t, kStartByte}, {t + 91, backup.left(43) + "\r"}}));
    EXPECT_EQ(f.state.Eeprom_file, "2418.eep");
}

// The three transfer buttons lock each other out through their busy captions.
TEST_F(Upload_commands_test, EachStartCommandRefusesWhileAnotherTransferButtonIsBusy) {
    write_file("8800.upd", "L1\r\n");
    write_file("2418.eep", "E1\r\n");
    Vimbo_form& f = ready();
    f.state.Eeprom_file = "2418.eep";
    // Left in place to show that a refused command does not clear this reply.
    f.state.Rx_reply = "#$";
    f.set_title("before");

    // Read EEP busy (an EEPROM read running): neither command starts.
    f.Cmd_read_eeprom->setText("BUSY!");
    // The caption together with the red face is what marks Read EEP as busy.
    f.Cmd_read_eeprom->set_back_color(colors::kRed);
    click(f.Cmd_update_vimbo);
    click(f.Cmd_write_eeprom);
    EXPECT_EQ(f.Cmd_update_vimbo->caption(), "UPDATE");
    EXPECT_EQ(f.Cmd_write_eeprom->caption(), "Write EEP");
    EXPECT_TRUE(f.Cmd_write_eeprom->has_normal_face());
    EXPECT_EQ(f.Cmd_read_eeprom->caption(), "BUSY!");
    EXPECT_EQ(f.state.Rx_reply, "#$");
    EXPECT_FALSE(f.state.Abort_request);
    EXPECT_EQ(f.title(), "before");
    EXPECT_TRUE(log_lines().isEmpty());
    EXPECT_EQ(f.hint(), "");
    f.Cmd_read_eeprom->setText("Read EEP");
    f.Cmd_read_eeprom->set_back_color(colors::kNormalFace);

    // Write EEP busy: UPDATE refuses, and leaves the mailbox alone.
    f.Cmd_write_eeprom->setText("BUSY!");
    click(f.Cmd_update_vimbo);
    EXPECT_EQ(f.Cmd_update_vimbo->caption(), "UPDATE");
    EXPECT_EQ(f.state.Rx_reply, "#$");
    EXPECT_FALSE(f.state.Abort_request);
    f.Cmd_write_eeprom->setText("Write EEP");

    // UPDATE busy: Write EEP refuses.
    f.Cmd_update_vimbo->setText("BUSY!");
    click(f.Cmd_write_eeprom);
    EXPECT_EQ(f.Cmd_write_eeprom->caption(), "Write EEP");
    EXPECT_TRUE(f.Cmd_write_eeprom->has_normal_face());
    EXPECT_FALSE(f.state.Abort_request);
    f.Cmd_update_vimbo->setText("UPDATE");

    // A running update: Write EEP refuses in every state, and so does a second update.
    replies_ = {{1, "#@"}};
    bool refused_in_sign_on_wait = false;
    bool refused_while_sending = false;
    // A refusal leaves Write EEP idle, raises no abort, and leaves UPDATE still showing BUSY!.
    auto refused = [&] {
        click(f.Cmd_write_eeprom);
        return f.Cmd_write_eeprom->caption() == "Write EEP" &&
               f.Cmd_write_eeprom->has_normal_face() && !f.state.Abort_request &&
               f.Cmd_update_vimbo->caption() == "BUSY!";
    };
    clock_.at(50, [&] { refused_in_sign_on_wait = refused(); });
    // By 170 ms the start byte has gone out (at 100) but the line has not (it leaves at 191).
    clock_.at(170, [&] { refused_while_sending = refused(); });
    sign_on_at(100);
    click(f.Cmd_update_vimbo);
    EXPECT_TRUE(refused_in_sign_on_wait);
    EXPECT_TRUE(refused_while_sending);
    // Neither refused click added any byte to the update's traffic.
    EXPECT_EQ(sent(), (std::vector<Sent>{{100, kStartByte}, {191, "L1\r"}}));
    EXPECT_EQ(log_lines().last(), "#@ Software Update to RQMxx succesfull!");
    expect_ended(f);
}
