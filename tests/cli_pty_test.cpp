#include <gtest/gtest.h>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

#include "eeprom/backup_file.h"
#include "tests/backup_images.h"
#include "tests/support/sim_process.h"

// vimbo-cli as a script runs it: the real program against the board simulator over a pty.
class Cli_pty_test : public ::testing::Test {
  protected:
    struct Run {
        int code = -1;
        QString out;
        QString err;
        QByteArray raw;  // stdout and stderr as the terminal would get them
    };

    // Runs vimbo-cli in the test's folder until it ends; during() runs once it has started.
    Run cli(const QStringList& args, const std::function<void(QProcess&)>& during = {}) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.start(QStringLiteral(VIMBO_CLI_PATH), args);
        EXPECT_TRUE(p.waitForStarted());
        if (during) during(p);
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(90000, &loop, &QEventLoop::quit);  // a hang guard only
        if (p.state() != QProcess::NotRunning) loop.exec();
        EXPECT_EQ(p.state(), QProcess::NotRunning);
        const QByteArray out = p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        return {p.exitCode(), QString::fromLocal8Bit(out), QString::fromLocal8Bit(err), out + err};
    }
    QJsonArray json_of(const Run& run) { return QJsonDocument::fromJson(run.out.toUtf8()).array(); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes_of(const QString& name) {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    Sim_process sim_;
    Sim_process sim2_;
};

// Each command once, as a workshop would chain them: back up, restore another backup and
// verify it, verify again as its own command, update, and one AT line.
TEST_F(Cli_pty_test, ReadWriteVerifyUpdateAndSendEndToEnd) {
    ASSERT_TRUE(sim_.start(dir_.path(), 1, {"--upload-out", path("received.txt")}));

    const Run read = cli({"read", "--port", "com1", "--out", "2418.eep"});
    EXPECT_EQ(read.code, 0) << read.out.toStdString();
    const Backup_file backup = load_backup(path("2418.eep"));
    ASSERT_TRUE(backup.sound());
    EXPECT_TRUE(backup.image.bytes.startsWith("SIM BOARD"));
    EXPECT_EQ(quint8(backup.image.bytes[100]), (100 * 7 + 3) & 0xFF);
    EXPECT_TRUE(read.out.contains("com1: ok: Done and saved to; 2418.eep (1024 bytes"));
    // Initialize's three writes, then the dump.
    EXPECT_TRUE(sim_.saw("event signon"));
    EXPECT_TRUE(sim_.saw("event eeprom-done"));

    put("2418new.eep", backup_images::backup("2418new.eep", backup_images::pattern(1024, 5)));
    const Run write = cli({"write", "--port", "com1", "2418new.eep", "--json"});
    EXPECT_EQ(write.code, 0) << write.out.toStdString();
    const QJsonObject w = json_of(write).at(0).toObject();
    EXPECT_EQ(w["result"].toString(), "ok");
    EXPECT_EQ(w["hardware_id"].toString(), "2418");
    EXPECT_EQ(w["bytes"].toInt(), 1024);
    EXPECT_EQ(w["message"].toString(), "Board matches 2418new.eep: 1024 bytes identical.");

    const Run verify = cli({"verify", "--port", "com1", "2418.eep", "--json"});
    EXPECT_EQ(verify.code, 1);
    const QJsonObject v = json_of(verify).at(0).toObject();
    EXPECT_EQ(v["result"].toString(), "differences");
    const QJsonArray d = v["differences"].toArray();
    EXPECT_GT(d.size(), 900);
    EXPECT_EQ(d.at(0).toObject()["address"].toInt(), 0);
    EXPECT_EQ(d.at(0).toObject()["file"].toInt(), 'S');
    EXPECT_EQ(d.at(0).toObject()["board"].toInt(), quint8(backup_images::pattern(1024, 5)[0]));

    put("2418.upd", ":1000000001\r\n#00000001FF\r\n");
    const Run update = cli({"update", "--port", "com1", "2418.upd"});
    EXPECT_EQ(update.code, 0) << update.out.toStdString();
    EXPECT_TRUE(bytes_of("received.txt").endsWith("#00000001FF\n:1000000001\n#00000001FF\n"));

    const Run send = cli({"send", "--port", "com1", "--at", "AT+CSQ"});
    EXPECT_EQ(send.code, 0);
    EXPECT_TRUE(send.out.contains("+CSQ: "));
    EXPECT_TRUE(send.out.contains("com1: ok: OK"));

    const Run status = cli({"status", "--port", "com1"});
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(status.out.contains(
        "com1: ok: SIM ready, registered (home), operator DEMO NET, signal -71 dBm"));

    // Every board's transfer is in the session record.
    const QByteArray record =
        bytes_of("logs/vimbo-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log");
    EXPECT_TRUE(record.contains("* Transfer start: EEPROM read, file 2418.eep"));
    EXPECT_TRUE(record.contains("> AT+CSQ<0D>"));
    EXPECT_TRUE(record.contains("* GSM network: +CREG: 0,1 = registered (home)"));
}

// Every exit code from a real cause; nothing is claimed that did not happen.
TEST_F(Cli_pty_test, EachFailureHasItsOwnExitCode) {
    ASSERT_TRUE(sim_.start(dir_.path(), 1, {"--hwid", "2400"}));
    const QByteArray sound = backup_images::backup("2418.eep", backup_images::pattern(1024, 1));
    put("2418.eep", sound);

    EXPECT_EQ(cli({"read", "--port", "com1"}).code, 2);
    EXPECT_EQ(cli({"read", "--port", "com1", "--out", "9918.eep"}).code, 2);
    const Run missing = cli({"verify", "--port", "com9", "2418.eep"});
    EXPECT_EQ(missing.code, 3);
    EXPECT_TRUE(missing.out.contains("com9: no such device.")) << missing.out.toStdString();

    QByteArray damaged = sound;
    damaged[20] = damaged[20] == 'A' ? 'B' : 'A';
    put("damaged.eep", damaged);
    const Run refused = cli({"write", "--port", "com1", "damaged.eep"});
    EXPECT_EQ(refused.code, 6);
    EXPECT_TRUE(refused.out.contains("EEPROM write refused: ")) << refused.out.toStdString();
    EXPECT_FALSE(sim_.saw("event signon"));  // nothing was sent

    const Run mismatch = cli({"write", "--port", "com1", "2418.eep", "--json"});
    EXPECT_EQ(mismatch.code, 5);
    EXPECT_EQ(json_of(mismatch).at(0).toObject()["hardware_id"].toString(), "2400");

    EXPECT_EQ(cli({"read", "--port", "com1", "--out", "no/such/folder/2418.eep"}).code, 7);

    ASSERT_TRUE(sim_.command("silent on"));
    const Run silent = cli({"read", "--port", "com1", "--out", "2418.eep"});
    EXPECT_EQ(silent.code, 4);
    EXPECT_TRUE(silent.out.contains("did not sign on within 10 s"));
    EXPECT_EQ(bytes_of("2418.eep"), sound);
}

TEST_F(Cli_pty_test, LoaderErrorCtrlCAndASilentBoardKeepTheOlderBackup) {
    ASSERT_TRUE(sim_.start(dir_.path(), 1, {"--fault", "loader-reply=3,#!"}));
    const QByteArray older = backup_images::backup("2418.eep", backup_images::pattern(1024, 2));
    put("2418.eep", older);
    EXPECT_EQ(cli({"write", "--port", "com1", "2418.eep"}).code, 5);

    const Run stopped = cli({"read", "--port", "com1", "--out", "2418.eep"}, [&](QProcess& p) {
        ASSERT_TRUE(sim_.wait_for_line("event eeprom-line 10"));
        ::kill(pid_t(p.processId()), SIGINT);
    });
    EXPECT_EQ(stopped.code, 130);
    EXPECT_TRUE(stopped.out.contains("interrupted"));
    EXPECT_TRUE(sim_.wait_for_line("event eeprom-cancel"));  // told as the busy button tells it
    EXPECT_EQ(bytes_of("2418.eep"), older);

    // A board that stops answering in the middle: one reply timeout, then the read stops.
    ASSERT_TRUE(sim_.command("fault eeprom-silent 12"));
    const Run silent = cli({"read", "--port", "com1", "--out", "2418.eep"});
    EXPECT_EQ(silent.code, 4);
    EXPECT_TRUE(silent.out.contains("board-silent")) << silent.out.toStdString();
    EXPECT_EQ(bytes_of("2418.eep"), older);
}

// Two boards at once; one unplugged in the middle spoils nothing of the other.
TEST_F(Cli_pty_test, TwoBoardsAtOnceOneUnpluggedMidWrite) {
    ASSERT_TRUE(sim_.start(dir_.path(), 1, {"--fault", "loader-unplug=20"}));
    ASSERT_TRUE(sim2_.start(dir_.path(), 2));
    put("2418.eep", backup_images::backup("2418.eep", backup_images::pattern(1024, 3)));
    const Run both = cli({"write", "--port", "com1", "--port", "com2", "2418.eep", "--json"});
    EXPECT_EQ(both.code, 4);
    const QJsonArray results = json_of(both);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.at(0).toObject()["port"].toString(), "com1");
    EXPECT_EQ(results.at(0).toObject()["result"].toString(), "board-silent");
    EXPECT_EQ(results.at(1).toObject()["result"].toString(), "ok");
    EXPECT_TRUE(QFile::exists(
        path("logs/vimbo-" + QDate::currentDate().toString("yyyy-MM-dd") + "-com2.log")));

    const Run text = cli({"verify", "--port", "com2", "--port", "com1", "2418.eep"});
    EXPECT_EQ(text.code, 3);
    EXPECT_TRUE(text.out.contains("com2: ok: Board matches 2418.eep"));
    EXPECT_TRUE(text.out.contains("1 of 2 boards failed: com1 (port-not-opened)"));
}

// The SIM or the network not ready has its own exit code, and the facts say why.
TEST_F(Cli_pty_test, StatusTellsASimOrNetworkThatIsNotReady) {
    ASSERT_TRUE(
        sim_.start(dir_.path(), 1, {"--sim", "absent", "--reg", "denied", "--signal", "7"}));
    const Run status = cli({"status", "--port", "com1", "--json"});
    EXPECT_EQ(status.code, 9);
    const QJsonObject s = json_of(status).at(0).toObject();
    EXPECT_EQ(s["result"].toString(), "gsm-not-ready");
    EXPECT_EQ(s["gsm"].toObject()["sim_error"].toInt(), 10);
    EXPECT_EQ(s["gsm"].toObject()["dbm"].toInt(), -99);
    EXPECT_EQ(s["message"].toString(),
              "SIM not inserted, registration denied, signal -99 dBm, 2 of 5 bars, "
              "too weak for reliable SMS, problems: sim registration signal");
    EXPECT_EQ(s["gsm"].toObject()["problems"].toArray(),
              (QJsonArray{"sim", "registration", "signal"}));
    // Queries only: nothing that changes the engine's settings went out.
    EXPECT_FALSE(sim_.saw("event console ATE"));
    EXPECT_FALSE(sim_.saw("event console AT+CMEE"));
    EXPECT_FALSE(sim_.saw("event console AT+CUSD"));

    // A registered board that still cannot do its job: a full SMS memory, no SMS centre, a
    // low supply, answered as real engines write; the credit only because it was asked for.
    ASSERT_TRUE(sim2_.start(
        dir_.path(), 2,
        {"--sms-memory", "30/30", "--sms-centre", "none", "--supply", "3400", "--real-forms",
         "--iccid", "89860012345678901234@qccid", "--ussd-reply", "ucs2:Balance 5.00"}));
    const Run full = cli({"status", "--port", "com2", "--json", "--ussd", "*100#"});
    EXPECT_EQ(full.code, 9);
    const QJsonObject g = json_of(full).at(0).toObject()["gsm"].toObject();
    EXPECT_TRUE(g["registered"].toBool());
    EXPECT_EQ(g["verdict"].toString(), "good");
    EXPECT_EQ(g["problems"].toArray(),
              (QJsonArray{"sms-memory-full", "no-sms-centre", "supply-low"}));
    EXPECT_EQ(g["sms_memory"].toObject(), (QJsonObject{{"used", 30}, {"total", 30}}));
    EXPECT_EQ(g["sms_centre"].toString(), "");
    EXPECT_EQ(g["supply_mv"].toInt(), 3400);
    EXPECT_EQ(g["iccid"].toString(), "89860012345678901234");
    EXPECT_EQ(g["ussd"].toObject(),
              (QJsonObject{{"code", "*100#"}, {"m", 0}, {"text", "Balance 5.00"}, {"dcs", 72}}));
    EXPECT_TRUE(sim2_.saw("event console AT+CUSD=1,\"*100#\",15"));
}

// An SMS and an operator's name are anyone's text: what they hold reaches the terminal and the
// record as <HH>, never as the escape sequences themselves (a new title, a cleared screen, a
// CSI in C1); the JSON keeps the exact text, escaped as JSON escapes it.
TEST_F(Cli_pty_test, EscapeSequencesFromTheEngineNeverReachTheTerminalOrTheRecord) {
    ASSERT_TRUE(sim_.start(dir_.path(), 1,
                           {"--sms", R"(\x1B]2;owned\x07\x1B[2J\x9B31mPAY NOW\x1B[8m)",
                            "--operator", R"(\x1B]0;NET\x07\x9B2J\x1B[1A)"}));
    const auto obeyed = [](const Run& run) {
        QString found;
        for (QChar c : QString::fromUtf8(run.raw)) {
            if (c.unicode() == 0x1B || c.unicode() == 0x07 ||
                (c.unicode() >= 0x80 && c.unicode() < 0xA0)) {
                found += c;
            }
        }
        return found.toUtf8().toHex().toStdString();
    };
    const Run send = cli({"send", "--port", "com1", "--at", "AT+CMGR=1"});
    EXPECT_EQ(send.code, 0);
    EXPECT_EQ(obeyed(send), "");
    EXPECT_TRUE(send.out.contains("\n<1B>]2;owned<07><1B>[2J<9B>31mPAY NOW<1B>[8m\n"))
        << send.out.toStdString();

    const Run status = cli({"status", "--port", "com1"});
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(obeyed(status), "");
    EXPECT_TRUE(status.out.contains("operator <1B>]0;NET<07><9B>2J<1B>[1A, signal"))
        << status.out.toStdString();

    const Run json = cli({"send", "--port", "com1", "--at", "AT+CMGR=1", "--json"});
    EXPECT_TRUE(json.out.contains(R"(\u001b]2;owned\u0007\u001b[2J)")) << json.out.toStdString();
    EXPECT_EQ(json_of(json).at(0).toObject()["received"].toArray().at(1).toString(),
              QString::fromLatin1("\x1B]2;owned\x07\x1B[2J\x9B"
                                  "31mPAY NOW\x1B[8m"));

    const QByteArray record =
        bytes_of("logs/vimbo-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log");
    EXPECT_TRUE(record.contains("< <1B>]2;owned<07><1B>[2J<9B>31mPAY NOW<1B>[8m\r\n"));
    EXPECT_TRUE(record.contains("* GSM operator: +COPS: 0,0,\"<1B>]0;NET<07><9B>2J<1B>[1A\" = "));
    EXPECT_FALSE(record.contains('\x1B'));
    EXPECT_FALSE(record.contains('\x07'));
    EXPECT_FALSE(record.contains('\x9B'));
}

namespace {
// A firmware update as a large controller's toolchain writes it, with "#" for the colon: an
// extended linear address (0x10000, beyond any EEPROM), data records, the end record.
QByteArray firmware_update(int records) {
    QByteArray file = "#020000040001F9\r\n";
    for (int r = 0; r < records; ++r) {
        QByteArray bytes;
        for (int i = 0; i < 16; ++i) bytes.append(char((r * 31 + i * 7) & 0xFF));
        const int address = r * 16;
        int sum = 16 + (address >> 8) + (address & 0xFF);
        for (char b : bytes) sum += quint8(b);
        file +=
            "#10" + QByteArray::number(address, 16).rightJustified(4, '0').toUpper() + "00" +
            bytes.toHex().toUpper() +
            QByteArray::number((256 - (sum & 0xFF)) & 0xFF, 16).rightJustified(2, '0').toUpper() +
            "\r\n";
    }
    return file + "#00000001FF\r\n";
}
}  // namespace

// A damaged update file never reaches the board; an update cut off leaves the board in its
// loader, which the read and the compare name (exit 8), and the next complete update brings
// it back.
TEST_F(Cli_pty_test, ADamagedUpdateIsRefusedACutOffOneLeavesTheLoaderNamedUntilUpdated) {
    ASSERT_TRUE(sim_.start(dir_.path(), 1, {"--fault", "loader-reply=12,#!"}));
    QByteArray damaged = firmware_update(20);
    damaged.chop(13);  // the end record is gone: cut off after line 21
    put("2418.upd", damaged);
    const Run refused = cli({"update", "--port", "com1", "2418.upd"});
    EXPECT_EQ(refused.code, 6);
    EXPECT_TRUE(refused.out.contains(
        "com1: file-refused: Update refused: 2418.upd ends at line 21 without its end record: "
        "the file is cut off"))
        << refused.out.toStdString();
    EXPECT_FALSE(sim_.saw("event signon"));  // nothing was sent

    put("2418.upd", firmware_update(20));
    EXPECT_EQ(cli({"update", "--port", "com1", "2418.upd"}).code, 5);  // "#!" at line 12
    ASSERT_TRUE(sim_.saw("event firmware-incomplete"));
    const QString loader =
        "The board signed on from its loader (0xD0), not its firmware: was an update cut off? "
        "Press UPDATE with the board's update file.";
    const Run read = cli({"read", "--port", "com1", "--out", "2418.eep", "--json"});
    EXPECT_EQ(read.code, 8);
    EXPECT_EQ(json_of(read).at(0).toObject()["result"].toString(), "board-in-loader");
    EXPECT_EQ(json_of(read).at(0).toObject()["message"].toString(), loader);
    EXPECT_FALSE(QFile::exists(path("2418.eep")));
    put("2418.eep", backup_images::backup("2418.eep", backup_images::pattern(1024, 1)));
    const Run verify = cli({"verify", "--port", "com1", "2418.eep"});
    EXPECT_EQ(verify.code, 8);
    EXPECT_TRUE(verify.out.contains("com1: board-in-loader: " + loader))
        << verify.out.toStdString();
    const QByteArray record =
        bytes_of("logs/vimbo-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log");
    EXPECT_TRUE(record.contains(loader.toLatin1()));

    ASSERT_TRUE(sim_.command("fault clear"));
    EXPECT_EQ(cli({"update", "--port", "com1", "2418.upd"}).code, 0);
    EXPECT_TRUE(sim_.saw("event firmware-complete"));
    EXPECT_EQ(cli({"read", "--port", "com1", "--out", "2418.eep"}).code, 0);
}

// --retries starts the whole update again after an unplug at 60 % (once the port is back)
// and after a loader that went silent; a refused line is never tried again. One board that
// needs a retry does not hold another back.
TEST_F(Cli_pty_test, RetriesAfterAnUnplugOrASilentLoaderButNotAfterARefusedLine) {
    ASSERT_TRUE(sim_.start(dir_.path(), 1, {"--fault", "loader-unplug=25"}));
    put("2418.upd", firmware_update(40));  // 42 lines: line 25 is 60 %
    const Run unplugged =
        cli({"update", "--port", "com1", "--retries", "2", "2418.upd", "--json"}, [&](QProcess&) {
            ASSERT_TRUE(sim_.wait_for_line("event unplug"));
            ASSERT_TRUE(sim_.command("fault clear"));
            ASSERT_TRUE(sim_.command("replug"));
        });
    EXPECT_EQ(unplugged.code, 0) << unplugged.err.toStdString();
    EXPECT_EQ(json_of(unplugged).at(0).toObject()["tries"].toInt(), 2);
    EXPECT_TRUE(
        unplugged.err.contains("com1: try 1 of 3 failed: Upload stopped after line 25 of "
                               "42: the port was lost."))
        << unplugged.err.toStdString();
    // The port came back while the try waited for its answer: no wait for it after.
    EXPECT_TRUE(unplugged.err.contains("com1: try 2 of 3: resetting the board and starting again"));

    // Unplugged and never back: the wait ends at --wait-port.
    ASSERT_TRUE(sim_.command("fault loader-unplug 5"));
    const Run gone = cli(
        {"update", "--port", "com1", "--retries", "1", "--wait-port", "2", "2418.upd", "--json"});
    EXPECT_EQ(gone.code, 4);
    EXPECT_EQ(json_of(gone).at(0).toObject()["tries"].toInt(), 1);
    EXPECT_TRUE(gone.err.contains("com1: the port did not come back within 2 s; no further try"))
        << gone.err.toStdString();
    ASSERT_TRUE(sim_.command("fault clear"));
    ASSERT_TRUE(sim_.command("replug"));

    // A refused line ("#?") would be refused again: one try only.
    ASSERT_TRUE(sim_.command("fault loader-reply 3 #?"));
    const Run header = cli({"update", "--port", "com1", "--retries", "3", "2418.upd", "--json"});
    EXPECT_EQ(header.code, 5);
    EXPECT_EQ(json_of(header).at(0).toObject()["tries"].toInt(), 1);
    ASSERT_TRUE(sim_.command("fault clear"));

    // The loader goes silent on board 1; board 2 is not held back by its retry.
    ASSERT_TRUE(sim2_.start(dir_.path(), 2));
    ASSERT_TRUE(sim_.command("fault loader-silent 10"));
    const Run both =
        cli({"update", "--port", "com1", "--port", "com2", "--retries", "1", "2418.upd", "--json"},
            [&](QProcess&) {
                ASSERT_TRUE(sim_.wait_for_line("event loader-line 10", 20000));
                ASSERT_TRUE(sim_.command("fault clear"));
            });
    EXPECT_EQ(both.code, 0) << both.err.toStdString();
    const QJsonArray results = json_of(both);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.at(0).toObject()["tries"].toInt(), 2);
    EXPECT_EQ(results.at(1).toObject()["tries"].toInt(), 1);
    EXPECT_LT(results.at(1).toObject()["seconds"].toDouble() + 4,
              results.at(0).toObject()["seconds"].toDouble());
    EXPECT_TRUE(
        both.err.contains("com1: try 1 of 2 failed: Upload stopped after line 10 of 42: "
                          "no reply from the board."))
        << both.err.toStdString();
}

// --backup: the EEPROM read before the update and again after it; what the update changed
// is listed with how to put it back, and the update still counts as done.
TEST_F(Cli_pty_test, BackupBeforeAnUpdateListsTheParametersItChanged) {
    ASSERT_TRUE(sim_.start(dir_.path(), 1, {"--fault", "update-sets=0010,5A"}));
    put("2418.upd", firmware_update(8));
    const Run update =
        cli({"update", "--port", "com1", "--backup", "2418before.eep", "2418.upd", "--json"});
    EXPECT_EQ(update.code, 0) << update.out.toStdString();
    const QJsonObject u = json_of(update).at(0).toObject();
    EXPECT_EQ(u["result"].toString(), "ok");
    EXPECT_EQ(u["backup"].toString(), "2418before.eep");
    const QJsonArray changed = u["parameters_changed"].toArray();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).toObject()["address"].toInt(), 0x10);
    EXPECT_EQ(changed.at(0).toObject()["file"].toInt(), (0x10 * 7 + 3) & 0xFF);
    EXPECT_EQ(changed.at(0).toObject()["board"].toInt(), 0x5A);
    EXPECT_EQ(u["message"].toString(),
              "#@ Software Update to RQMxx succesfull! The update changed 1 parameter bytes: "
              "0010: 73 -> 5A. To put them back: vimbo-cli write --port com1 2418before.eep");
    const Backup_file before = load_backup(path("2418before.eep"));
    ASSERT_TRUE(before.sound());
    EXPECT_EQ(quint8(before.image.bytes[0x10]), 0x73);

    // The backup's name says the board's size.
    EXPECT_EQ(cli({"update", "--port", "com1", "--backup", "7718.eep", "2418.upd"}).code, 2);
}
