/*
 * Checks the AT engine's replies string for string. Each test feeds command lines through
 * answer_at_command(), or answer_sms_sent(), with an At_session and a Gsm_network. The session
 * carries the state that changes from call to call: echo, message format, query counts and message
 * references. The network sets what the engine reports.
 */
#include "at_engine.h"

#include <gtest/gtest.h>

#include <set>

namespace sim {
namespace {

// Only the reply text is compared. A default-built network gives the engine's stock answers.
std::string answer(std::string_view line, At_session& session, const Gsm_network& network = {}) {
    return answer_at_command(line, session, network).text;
}

TEST(AtEngine, BasicAnswersEndWithOkAndCrLf) {
    At_session s;
    EXPECT_EQ(answer("AT", s), "OK\r\n");
    EXPECT_EQ(answer("at", s), "OK\r\n");
    EXPECT_EQ(answer("ATI", s), "DEMO GSM ENGINE\r\nRevision: SIM01\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CSQ", s), "+CSQ: 21,0\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CREG?", s), "+CREG: 0,1\r\nOK\r\n");
    EXPECT_EQ(answer("AT+COPS?", s), "+COPS: 0,0,\"DEMO NET\"\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CPIN?", s), "+CPIN: READY\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CBC", s), "+CBC: 0,85,4100\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CCLK?", s), "+CCLK: \"26/12/09,12:00:00+04\"\r\nOK\r\n");
}

TEST(AtEngine, SignalAtItsLimitsAndLostEveryNthQuery) {
    At_session s;
    Gsm_network n;
    std::string answers;
    // Both ends of the range and 99 are shown. Only 99 also gives 99 as the second field; the
    // others give 0.
    for (const int rssi : {0, 31, 99}) {
        n.signal = Fixed_signal{rssi};
        answers += answer("AT+CSQ", s, n);
    }
    EXPECT_EQ(answers, "+CSQ: 0,0\r\nOK\r\n+CSQ: 31,0\r\nOK\r\n+CSQ: 99,99\r\nOK\r\n");
    At_session fresh;  // queries count from the board's start
    // With {18, 3}, every third query on the session comes back as 99,99, here the third and the
    // sixth.
    n.signal = Dropping_signal{18, 3};
    answers.clear();
    for (int i = 0; i < 6; ++i) answers += answer("AT+CSQ", fresh, n);
    const std::string good = "+CSQ: 18,0\r\nOK\r\n";
    const std::string lost = "+CSQ: 99,99\r\nOK\r\n";
    EXPECT_EQ(answers, good + good + lost + good + good + lost);
}

TEST(AtEngine, NoiseCoversItsWidthClippedAtZeroAndRepeats) {
    Gsm_network n;
    n.signal = Noisy_signal{2, 5};
    At_session first;
    At_session second;
    std::set<int> seen;
    // Two sessions asked in step give the same values, so the noise follows each session's query
    // count. Over 200 queries every value from 0 to 7 appears, and no other.
    for (int i = 0; i < 200; ++i) {
        const std::string text = answer("AT+CSQ", first, n);
        EXPECT_EQ(text, answer("AT+CSQ", second, n));
        // substr(6) skips "+CSQ: ", and stoi stops at the comma.
        seen.insert(std::stoi(text.substr(6)));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(AtEngine, AbsentSimAndNoOperatorUnlessRegistered) {
    At_session s;
    Gsm_network n;
    n.sim = Sim_card::absent;
    n.operator_name = "FAR AWAY";
    EXPECT_EQ(answer("AT+CPIN?", s, n), "+CME ERROR: 10\r\n");
    // An absent SIM does not change the operator answer while the network is registered.
    EXPECT_EQ(answer("AT+COPS?", s, n), "+COPS: 0,0,\"FAR AWAY\"\r\nOK\r\n");
    n.registration = {Registration::denied};
    EXPECT_EQ(answer("AT+CREG?", s, n), "+CREG: 0,3\r\nOK\r\n");
    // Once registration is denied, the operator name is left out of the answer.
    EXPECT_EQ(answer("AT+COPS?", s, n), "+COPS: 0\r\nOK\r\n");
}

TEST(AtEngine, ReadsTheStoredMessagesByIndex) {
    At_session s;
    Gsm_network n;
    n.first_sms = "\x1B[2JALARM";
    // The stored text comes back byte for byte, control bytes included.
    EXPECT_EQ(answer("AT+CMGR=1", s, n),
              "+CMGR: \"REC READ\",\"+15550100001\",,\"26/12/08,09:15:00+04\"\r\n"
              "\x1B[2JALARM\r\nOK\r\n");
    EXPECT_EQ(answer("at+cmgr=2", s, n).find("6157 s\r\nOK\r\n"), 60U);
    // An index beyond the stored messages gives +CMS ERROR, not plain ERROR.
    EXPECT_EQ(answer("AT+CMGR=3", s, n), "+CMS ERROR: 321\r\n");
}

TEST(AtEngine, IdentitiesAreFifteenDigits) {
    At_session s;
    for (const char* command : {"AT+CGSN", "AT+GSN", "AT+CIMI"}) {
        const std::string text = answer(command, s);
        // 15 digits, then CRLF, then OK and CRLF: 21 bytes in all.
        ASSERT_EQ(text.size(), 15U + 2 + 4) << command;
        EXPECT_EQ(text.find_first_not_of("0123456789"), 15U) << command;
        EXPECT_EQ(text.substr(15), "\r\nOK\r\n");
    }
    EXPECT_EQ(answer("AT+CGSN", s), answer("AT+GSN", s));
}

TEST(AtEngine, MessageFormatIsRemembered) {
    At_session s;
    EXPECT_EQ(answer("AT+CMGF?", s), "+CMGF: 0\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CMGF=1", s), "OK\r\n");
    EXPECT_EQ(answer("AT+CMGF?", s), "+CMGF: 1\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CMGF=0", s), "OK\r\n");
    EXPECT_EQ(answer("AT+CMGF?", s), "+CMGF: 0\r\nOK\r\n");
    // A value outside 0 and 1 is refused with ERROR.
    EXPECT_EQ(answer("AT+CMGF=7", s), "ERROR\r\n");
}

TEST(AtEngine, EchoSwitches) {
    At_session s;
    // A new session starts with echo off.
    EXPECT_FALSE(s.echo);
    EXPECT_EQ(answer("ATE1", s), "OK\r\n");
    EXPECT_TRUE(s.echo);
    EXPECT_EQ(answer("ATE0", s), "OK\r\n");
    EXPECT_FALSE(s.echo);
}

TEST(AtEngine, SendMessagePromptsAndAnswersWithReference) {
    At_session s;
    // The prompt comes with wants_sms set and the address without its quotes. answer_sms_sent()
    // then numbers the references per session, from 1.
    const At_answer prompt = answer_at_command("AT+CMGS=\"+15550100009\"", s);
    EXPECT_EQ(prompt.text, "> ");
    EXPECT_TRUE(prompt.wants_sms);
    EXPECT_EQ(prompt.sms_address, "+15550100009");
    EXPECT_EQ(answer_sms_sent(s), "+CMGS: 1\r\nOK\r\n");
    EXPECT_EQ(answer_sms_sent(s), "+CMGS: 2\r\nOK\r\n");
    // An empty address is refused with ERROR.
    EXPECT_EQ(answer("AT+CMGS=", s), "ERROR\r\n");
}

TEST(AtEngine, StoredMessagesAndServiceCentre) {
    At_session s;
    const std::string list = answer("AT+CMGL=\"ALL\"", s);
    EXPECT_EQ(list.find("+CMGL: 1,"), 0U);
    EXPECT_NE(list.find("\r\n+CMGL: 2,"), std::string::npos);
    EXPECT_TRUE(list.ends_with("\r\nOK\r\n"));
    EXPECT_TRUE(answer("AT+CSCA?", s).starts_with("+CSCA: \""));
}

// The field check's queries: SIM identity through the one command the engine knows, SMS
// memory and centre (+CMS ERROR without a SIM), supply, and the credit in both forms.
TEST(AtEngine, FieldQueriesAndTheCredit) {
    At_session s;
    Gsm_network n;
    EXPECT_EQ(answer("AT+CCID", s, n), "8944500102198304826F\r\nOK\r\n");
    // Only the ICCID command that iccid_command selects is answered; the others give ERROR.
    EXPECT_EQ(answer("AT+QCCID", s, n), "ERROR\r\n");
    n.iccid = "89860012345678901234";
    n.iccid_command = Iccid_command::scid;
    EXPECT_EQ(answer("AT+CCID", s, n), "ERROR\r\n");
    EXPECT_EQ(answer("AT^SCID", s, n), "^SCID: 89860012345678901234\r\nOK\r\n");
    n.iccid_command = Iccid_command::qccid;
    EXPECT_EQ(answer("AT+QCCID", s, n), "+QCCID: 89860012345678901234\r\nOK\r\n");

    n.sms_used = 30;
    n.sms_centre.clear();
    n.supply_mv = 3400;
    EXPECT_EQ(answer("AT+CPMS?", s, n), "+CPMS: \"SM\",30,30,\"SM\",30,30,\"SM\",30,30\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CSCA?", s, n), "+CSCA: \"\",129\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CBC", s, n), "+CBC: 0,0,3400\r\nOK\r\n");
    n.sim = Sim_card::absent;
    EXPECT_EQ(answer("AT+CPMS?", s, n), "+CMS ERROR: 310\r\n");
    EXPECT_EQ(answer("AT+CSCA?", s, n), "+CMS ERROR: 310\r\n");
    // Without a SIM, even the selected ICCID command gives plain ERROR.
    EXPECT_EQ(answer("AT+QCCID", s, n), "ERROR\r\n");
    n.sim = Sim_card::pin;
    // A SIM that wants its PIN gets a different code than an absent one.
    EXPECT_EQ(answer("AT+CPMS?", s, n), "+CMS ERROR: 311\r\n");

    Gsm_network credit;
    EXPECT_EQ(answer("AT+CSCS?", s, credit), "+CSCS: \"IRA\"\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CUSD=1,\"*100#\",15", s, credit),
              "OK\r\n\r\n+CUSD: 0,\"Your balance is 5.00 DEMO\",15\r\n");
    credit.ussd = {"Б 5", true, true};
    EXPECT_EQ(answer("AT+CUSD=1,\"*100#\",15", s, credit),
              "OK\r\n\r\n+CUSD: 1,\"041100200035\",72\r\n");
    // A cancel is answered with a plain OK.
    EXPECT_EQ(answer("AT+CUSD=2", s, credit), "OK\r\n");

    // As real engines write: no blank after the colon, the engine's own reports inside.
    Gsm_network real;
    real.real_forms = true;
    EXPECT_EQ(answer("AT+CSQ", s, real), "+CSQ:21,0\r\nOK\r\n");
    EXPECT_EQ(answer("AT+CPIN?", s, real), "+CPIN:READY\r\nOK\r\n");
    // In the real forms, an extra +CREG report comes before the answer.
    EXPECT_EQ(answer("AT+CREG?", s, real), "+CREG: 1,8BE3,2BAF\r\n+CREG: 2,1,8BE3,2BAF\r\nOK\r\n");
    EXPECT_EQ(answer("ATI", s, real),
              "DEMO GSM ENGINE\r\nCall Ready\r\nRevision: SIM01\r\nSMS Ready\r\nOK\r\n");
}

TEST(AtEngine, UnknownAtIsErrorAndOtherLinesGetNothing) {
    At_session s;
    EXPECT_EQ(answer("AT+FROB", s), "ERROR\r\n");
    EXPECT_EQ(answer("atx9", s), "ERROR\r\n");
    // Lines that are not AT commands get an empty reply, not ERROR.
    EXPECT_EQ(answer("hello", s), "");
    EXPECT_EQ(answer("", s), "");
}

}  // namespace
}  // namespace sim
