#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app/gsm_check.h"
#include "app/user_prefs.h"
#include "app/vimbo_form.h"
#include "base/colors.h"
#include "tests/support/form_fixture.h"
#include "transfer/transfer_buttons.h"

// The GSM check and the signal meter against a scripted engine on the virtual clock.
class Gsm_check_test : public Form_test {
  protected:
    // An engine that answers each query after delay_ms; silent ones answer nothing.
    void engine(int delay_ms, const QSet<QByteArray>& silent = {}) {
        port_.on_write = [this, delay_ms, silent](const QByteArray& bytes) {
            const QByteArray q = bytes.trimmed();
            if (silent.contains(q) || !answers_.contains(q)) return;
            board().deliver_after(delay_ms, answers_.value(q));
        };
    }
    // What went out, one write each, after the port was opened (or since mark()).
    QList<QByteArray> sent() const {
        QList<QByteArray> all;
        for (qsizetype i = mark_; i < port_.writes.size(); ++i) all << port_.writes[i].bytes;
        return all;
    }
    void mark() { mark_ = port_.writes.size(); }
    qsizetype mark_ = 0;
    QMap<QByteArray, QByteArray> answers_{
        {"AT", "OK\r\n"},
        {"ATI", "DEMO ENGINE\r\nOK\r\n"},
        {"AT+CPIN?", "+CPIN: READY\r\n\r\nOK\r\n"},
        {"AT+CSQ", "+CSQ: 18,99\r\nOK\r\n"},
        {"AT+CREG?", "+CREG: 0,1\r\nOK\r\n"},
        {"AT+COPS?", "+COPS: 0,0,\"DEMO NET\"\r\nOK\r\n"},
        {"AT+CCID", "8944500102198304826F\r\nOK\r\n"},
        {"AT+CSCA?", "+CSCA: \"+15550100000\",145\r\nOK\r\n"},
        {"AT+CPMS?", "+CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30\r\nOK\r\n"},
        {"AT+CBC", "+CBC: 0,85,4100\r\nOK\r\n"}};
    // Nothing the check writes changes a setting or touches a message.
    static bool only_queries(const QList<QByteArray>& written) {
        return std::none_of(written.begin(), written.end(), [](const QByteArray& w) {
            return w.contains('=') || w.startsWith("AT+CMG") || w.contains("CUSD");
        });
    }
};

TEST_F(Gsm_check_test, QueriesOnlyOneAtATimeAndTheFactsInTheLog) {
    Vimbo_form& f = make_form();
    open_port();
    take_written();
    engine(200);
    f.gsm_check().start();
    // AT mode as AT+ writes it, then only the first query until its answer has come.
    EXPECT_EQ(sent(), (QList<QByteArray>{"}\r", "AT\r"}));
    EXPECT_EQ(f.Text_Cmd->text(), "AT");
    EXPECT_EQ(f.Text_Cmd->back_color(), colors::kRed);
    EXPECT_TRUE(f.List_cmd_list->isHidden());
    clock_.advance(199);
    EXPECT_EQ(sent().size(), 2);
    clock_.advance(5000);
    EXPECT_EQ(sent(), (QList<QByteArray>{"}\r", "AT\r", "ATI\r", "AT+CPIN?\r", "AT+CSQ\r",
                                         "AT+CREG?\r", "AT+COPS?\r", "AT+CCID\r", "AT+CSCA?\r",
                                         "AT+CPMS?\r", "AT+CBC\r"}));
    EXPECT_TRUE(only_queries(sent()));
    const QStringList log = log_lines();
    EXPECT_TRUE(log.contains("GSM signal: +CSQ: 18,99 = -77 dBm, 4 of 5 bars, good"));
    EXPECT_TRUE(log.contains("GSM network: +CREG: 0,1 = registered (home)"));
    EXPECT_TRUE(log.contains("GSM SIM: +CPIN: READY = ready"));
    EXPECT_TRUE(log.contains("GSM operator: +COPS: 0,0,\"DEMO NET\" = DEMO NET"));
    EXPECT_TRUE(log.contains("GSM identity: DEMO ENGINE"));
    EXPECT_EQ(log.mid(log.size() - 4),
              (QStringList{"GSM SIM identity: 8944500102198304826F = ICCID 8944500102198304826",
                           "GSM SMS centre: +CSCA: \"+15550100000\",145 = +15550100000",
                           "GSM SMS memory: +CPMS: \"SM\",3,30,\"SM\",3,30,\"SM\",3,30 = SM 3 "
                           "of 30 used",
                           "GSM supply: +CBC: 0,85,4100 = 4100 mV"}));
    EXPECT_EQ(f.gsm_check().window().verdict->text(), "good");
    EXPECT_EQ(f.gsm_check().window().verdict->palette().color(QPalette::Window),
              QColor(colors::kGreen));
}

// The SIM identity through whichever of the three commands the engine knows; the faults in
// the verdict, worst first, and a refusal said once as "does not tell", never as a fault.
TEST_F(Gsm_check_test, SimIdentityFallbackAndTheVerdictNamesTheWorstFaultFirst) {
    Vimbo_form& f = make_form();
    open_port();
    take_written();
    answers_["AT+CCID"] = "ERROR\r\n";
    answers_["AT+QCCID"] = "+CME ERROR: 100\r\n";
    answers_["AT^SCID"] = "^SCID: 89860012345678901234\r\nOK\r\n";
    // The command echoed twice, and CR alone ending the lines.
    answers_["AT+CSQ"] = "AT+CSQ\r\nAT+CSQ\r\n+CSQ: 5,0\r\nOK\r\n";
    answers_["AT+CSCA?"] = "+CSCA: \"\",129\rOK\r";
    answers_["AT+CPMS?"] = "+CPMS: \"SM\",30,30,\"SM\",30,30,\"SM\",30,30\r\nOK\r\n";
    answers_["AT+CBC"] = "+CBC: 0,10,3400\r\nOK\r\n";
    answers_["AT+CREG?"] = "+CREG: 1,\"00C3\",\"1A2B\"\r\n+CREG: 2,3,\"00C3\",\"1A2B\"\r\nOK\r\n";
    engine(10);
    f.gsm_check().start();
    clock_.advance(1000);
    const QList<QByteArray> written = sent();
    EXPECT_EQ(written.mid(7, 3), (QList<QByteArray>{"AT+CCID\r", "AT+QCCID\r", "AT^SCID\r"}));
    EXPECT_TRUE(only_queries(written));
    QStringList log = log_lines();
    EXPECT_TRUE(
        log.contains("GSM SIM identity: ^SCID: 89860012345678901234 = ICCID "
                     "89860012345678901234"));
    EXPECT_TRUE(log.contains("GSM network: +CREG: 2,3,\"00C3\",\"1A2B\" = registration denied"));
    EXPECT_TRUE(
        log.contains("GSM signal: +CSQ: 5,0 = -103 dBm, 2 of 5 bars, too weak for reliable SMS"));
    EXPECT_TRUE(
        log.contains("GSM SMS centre: +CSCA: \"\",129 = no SMS centre: the board cannot send SMS"));
    EXPECT_TRUE(
        log.contains("GSM SMS memory: +CPMS: \"SM\",30,30,\"SM\",30,30,\"SM\",30,30 = "
                     "SMS memory full: new SMS commands cannot arrive (SM 30 of 30)"));
    EXPECT_TRUE(log.contains(
        "GSM supply: +CBC: 0,10,3400 = 3400 mV, supply low: the engine may reset when it "
        "transmits"));
    Gsm_window& w = f.gsm_check().window();
    EXPECT_EQ(w.verdict->text(),
              "SMS memory full; not registered; no SMS centre; signal too weak; supply low");
    EXPECT_EQ(w.verdict->palette().color(QPalette::Window), QColor(colors::kRed));

    // An engine that knows none of the new questions: said once each, no fault, and the
    // identity queries end after the third refusal.
    for (const char* q : {"AT+CCID", "AT+QCCID", "AT^SCID", "AT+CSCA?", "AT+CPMS?", "AT+CBC"}) {
        answers_[q] = "ERROR\r\n";
    }
    answers_["AT+CSQ"] = "+CSQ: 18,0\r\nOK\r\n";
    answers_["AT+CREG?"] = "+CREG: 0,5\r\nOK\r\n";
    f.gsm_check().start();
    clock_.advance(1000);
    log = log_lines();
    EXPECT_EQ(log.mid(log.size() - 4), (QStringList{"GSM SIM identity: this engine does not tell",
                                                    "GSM SMS centre: this engine does not tell",
                                                    "GSM SMS memory: this engine does not tell",
                                                    "GSM supply: this engine does not tell"}));
    EXPECT_EQ(w.verdict->text(), "good");

    // Without a SIM the SMS questions end on +CMS ERROR; the verdict says there is none.
    answers_["AT+CPIN?"] = "+CME ERROR: 10\r\n";
    answers_["AT+CPMS?"] = "+CMS ERROR: 310\r\n";
    f.gsm_check().start();
    clock_.advance(1000);
    EXPECT_TRUE(log_lines().contains("GSM SMS memory: +CMS ERROR: 310 = SIM not inserted"));
    EXPECT_EQ(w.verdict->text(), "no SIM; good");
}

// The credit: only from its own button, only after the user's yes, with the code kept; the
// network's UCS2 answer shown readable; a menu ended with AT+CUSD=2 and nothing else.
TEST_F(Gsm_check_test, CreditOnlyAfterTheQuestionNeverFromTheCheck) {
    Vimbo_form& f = make_form();
    open_port();
    Gsm_check& g = f.gsm_check();
    answers_["AT+CSCS?"] = "+CSCS: \"IRA\"\r\nOK\r\n";
    answers_["AT+CUSD=1,\"*101#\",15"] =
        "OK\r\n\r\n+CUSD: 0,\"04110430043B0430043D0441003A00200035\",72\r\n";
    answers_["AT+CUSD=2"] = "OK\r\n";
    engine(100);
    QStringList questions;
    bool yes = false;
    g.confirm = [&](const QString& q) {
        questions << q;
        return yes;
    };
    mark();
    dialogs_.answer("*101#");
    g.window().ask_credit->click();
    EXPECT_EQ(dialogs_.inputs.back().default_answer, "*100#");
    EXPECT_EQ(questions, QStringList{"This sends a request to the network (USSD). Some operators "
                                     "charge for it; the engine reports network messages until it "
                                     "restarts. Send *101#?"});
    clock_.advance(5000);
    EXPECT_TRUE(sent().isEmpty());  // "no": nothing sent

    dialogs_.answer("*101#\";AT+CMGD=1");
    g.window().ask_credit->click();
    EXPECT_EQ(questions.size(), 1);  // refused before the question
    EXPECT_TRUE(dialogs_.boxes.back().startsWith("The code *101#\";AT+CMGD=1 was not sent"));
    EXPECT_TRUE(sent().isEmpty());

    yes = true;
    dialogs_.answer("*101#");
    g.window().ask_credit->click();
    EXPECT_EQ(dialogs_.inputs.back().default_answer, "*101#");  // kept from the last time
    clock_.advance(1000);
    EXPECT_EQ(sent(), (QList<QByteArray>{"}\r", "AT+CSCS?\r", "AT+CUSD=1,\"*101#\",15\r"}));
    // The log is 8-bit: what it cannot show stands as "?", the hexadecimal beside it.
    EXPECT_TRUE(log_lines().contains("GSM credit: asking *101#"));
    EXPECT_EQ(log_lines().last(),
              "GSM credit: +CUSD: 0,\"04110430043B0430043D0441003A00200035\",72 = ??????: 5");
    EXPECT_EQ(g.window().credit->text(), "Баланс: 5");

    // A menu: the session is ended, nothing else is sent.
    answers_["AT+CUSD=1,\"*101#\",15"] = "OK\r\n+CUSD: 1,\"1 Balance\",15\r\n";
    mark();
    dialogs_.answer("*101#");
    g.window().ask_credit->click();
    clock_.advance(1000);
    EXPECT_EQ(sent(),
              (QList<QByteArray>{"}\r", "AT+CSCS?\r", "AT+CUSD=1,\"*101#\",15\r", "AT+CUSD=2\r"}));
    EXPECT_TRUE(log_lines().contains(
        "GSM credit: +CUSD: 1,\"1 Balance\",15 = 1 Balance; the network asks for an answer"));
    EXPECT_EQ(log_lines().last(), "GSM credit: session ended (AT+CUSD=2: OK)");

    // A network that never answers costs 20 s, no less.
    answers_["AT+CUSD=1,\"*101#\",15"] = "OK\r\n";
    dialogs_.answer("*101#");
    g.window().ask_credit->click();
    const QString silent = "GSM credit: no answer from the network within 20 s";
    clock_.advance(200 + 20000 - 1);
    EXPECT_FALSE(log_lines().contains(silent));
    EXPECT_EQ(g.pause_reason(), "the credit request waits for its answer");
    clock_.advance(1);
    EXPECT_EQ(log_lines().last(), silent);

    // Ctrl+G never asks for it.
    mark();
    g.start();
    clock_.advance(5000);
    EXPECT_TRUE(only_queries(sent()));
}

// A silent query costs its 3 s and the check goes on; a refusal and a slow engine are told
// as they are. Nothing is claimed that did not come.
TEST_F(Gsm_check_test, SilentRefusingAndSlowEnginesNeverHangTheCheck) {
    Vimbo_form& f = make_form();
    open_port();
    answers_["AT+CPIN?"] = "+CME ERROR: 10\r\n";
    answers_["AT+COPS?"] = "+COPS: 0,0\r\nOK\r\n";
    answers_["AT+CPMS?"] = "+CMS ERROR: 310\r\n";
    engine(1500, {"AT+CSQ", "AT+CCID"});
    f.gsm_check().start();
    // Ten queries (a silent AT+CCID brings no second way of asking), two of them silent.
    clock_.advance(1500 * 8 + 3000 * 2 - 1);
    EXPECT_EQ(sent().last(), "AT+CBC\r");
    EXPECT_FALSE(log_lines().contains("GSM operator: +COPS: 0,0 = not understood"));
    clock_.advance(1);
    QStringList log = log_lines();
    EXPECT_TRUE(log.contains("GSM signal: no answer within 3 s"));
    EXPECT_TRUE(log.contains("GSM SIM: +CME ERROR: 10 = SIM not inserted"));
    EXPECT_TRUE(log.contains("GSM operator: +COPS: 0,0 = not understood"));
    EXPECT_TRUE(log.contains("GSM SIM identity: no answer within 3 s"));
    EXPECT_TRUE(log.contains("GSM SMS memory: +CMS ERROR: 310 = SIM not inserted"));
    EXPECT_EQ(f.gsm_check().window().verdict->text(), "no SIM; signal not known");

    // A port that refuses every write ends the check at once, no query sent.
    port_.fail_writes = true;
    f.gsm_check().start();
    log = log_lines();
    EXPECT_EQ(log.last(), "GSM supply: not sent, the port refused the write");
    EXPECT_TRUE(log.contains("GSM engine: not sent, the port refused the write"));
}

// The meter asks every interval, but never during a transfer, in PC command mode or while
// the user's own line waits; each reading goes to the record.
TEST_F(Gsm_check_test, MeterPollsAndPausesForTransfersPcModeAndTheUsersLine) {
    Vimbo_form& f = make_form();
    open_port();
    engine(50);
    Gsm_check& g = f.gsm_check();
    g.start();
    clock_.advance(2000);
    const auto csq_count = [this] {
        return int(std::count_if(port_.writes.begin(), port_.writes.end(),
                                 [](const auto& w) { return w.bytes == "AT+CSQ\r"; }));
    };
    const int before = csq_count();
    g.window().follow->setChecked(true);
    clock_.advance(4100);  // at once, then at 2 s and 4 s
    EXPECT_EQ(csq_count() - before, 3);
    EXPECT_EQ(g.readings().size(), 3u);
    EXPECT_EQ(g.window().dbm->text(), "-77 dBm");

    transfer_buttons::make_busy(f.transfer_view(), Transfer_button::update, colors::kRed);
    clock_.advance(4000);
    EXPECT_EQ(csq_count() - before, 3);
    EXPECT_EQ(g.window().meter_status->text(), "Paused: a transfer is running.");
    transfer_buttons::make_idle(f.transfer_view(), Transfer_button::update);

    f.Text_Cmd->set_back_color(colors::kBlue);
    clock_.advance(2000);
    EXPECT_EQ(g.window().meter_status->text(), "Paused: the console is in PC command mode.");
    f.Text_Cmd->set_back_color(colors::kRed);

    f.MSerial.Output("AT+CMGL\r");  // the user's own line, not yet answered
    clock_.advance(2000);
    EXPECT_EQ(csq_count() - before, 3);
    board().deliver("OK\r\n");
    clock_.advance(2000);
    EXPECT_EQ(csq_count() - before, 4);

    // The readings as a survey: time, rssi, dBm; written whole.
    g.ask_csv_name = [this](const QString&) { return path("survey.csv"); };
    g.window().save_csv->click();
    const QList<QByteArray> rows = read_file("survey.csv").split('\n');
    EXPECT_EQ(rows.value(0), "time,rssi,dBm\r");
    EXPECT_EQ(rows.value(1), "2026-12-10 09:30:02.050,18,-77\r");
    EXPECT_EQ(rows.size(), 6);  // four readings and the last line end

    g.window().close();
    clock_.advance(10000);
    EXPECT_EQ(csq_count() - before, 4);
}
