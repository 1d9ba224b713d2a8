#include <QLabel>
#include <QPushButton>

#include "app/gsm_check.h"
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
    // What went out, one write each, after the port was opened.
    QList<QByteArray> sent() const {
        QList<QByteArray> all;
        for (const auto& w : port_.writes) all << w.bytes;
        return all;
    }
    QMap<QByteArray, QByteArray> answers_{{"AT", "OK\r\n"},
                                          {"ATI", "DEMO ENGINE\r\nOK\r\n"},
                                          {"AT+CPIN?", "+CPIN: READY\r\n\r\nOK\r\n"},
                                          {"AT+CSQ", "+CSQ: 18,99\r\nOK\r\n"},
                                          {"AT+CREG?", "+CREG: 0,1\r\nOK\r\n"},
                                          {"AT+COPS?", "+COPS: 0,0,\"DEMO NET\"\r\nOK\r\n"}};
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
                                         "AT+CREG?\r", "AT+COPS?\r"}));
    const QStringList log = log_lines();
    EXPECT_TRUE(log.contains("GSM signal: +CSQ: 18,99 = -77 dBm, 4 of 5 bars, good"));
    EXPECT_TRUE(log.contains("GSM network: +CREG: 0,1 = registered (home)"));
    EXPECT_TRUE(log.contains("GSM SIM: +CPIN: READY = ready"));
    EXPECT_TRUE(log.contains("GSM operator: +COPS: 0,0,\"DEMO NET\" = DEMO NET"));
    EXPECT_TRUE(log.contains("GSM identity: DEMO ENGINE"));
    EXPECT_EQ(f.gsm_check().window().verdict->text(), "good");
}

// A silent query costs its 3 s and the check goes on; a refusal and a slow engine are told
// as they are. Nothing is claimed that did not come.
TEST_F(Gsm_check_test, SilentRefusingAndSlowEnginesNeverHangTheCheck) {
    Vimbo_form& f = make_form();
    open_port();
    answers_["AT+CPIN?"] = "+CME ERROR: 10\r\n";
    answers_["AT+COPS?"] = "+COPS: 0,0\r\nOK\r\n";
    engine(1500, {"AT+CSQ"});
    f.gsm_check().start();
    clock_.advance(1500 * 5 + 3000 - 1);
    EXPECT_EQ(sent().last(), "AT+COPS?\r");
    EXPECT_FALSE(log_lines().contains("GSM operator: +COPS: 0,0 = not understood"));
    clock_.advance(1);
    QStringList log = log_lines();
    EXPECT_TRUE(log.contains("GSM signal: no answer within 3 s"));
    EXPECT_TRUE(log.contains("GSM SIM: +CME ERROR: 10 = SIM not inserted"));
    EXPECT_TRUE(log.contains("GSM operator: +COPS: 0,0 = not understood"));
    EXPECT_EQ(f.gsm_check().window().verdict->text(), "SIM not ready; signal not known");

    // A port that refuses every write ends the check at once, no query sent.
    port_.fail_writes = true;
    f.gsm_check().start();
    log = log_lines();
    EXPECT_EQ(log.last(), "GSM operator: not sent, the port refused the write");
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
