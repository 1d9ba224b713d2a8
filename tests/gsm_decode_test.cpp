#include <gtest/gtest.h>

#include <utility>

#include "gsm/field_decode.h"
#include "gsm/gsm_decode.h"
#include "gsm/gsm_report.h"
#include "gsm/ussd_decode.h"
#include "tests/support/qt_printers.h"

namespace {

using Verdict = gsm::Signal::Verdict;

struct Signal_row {
    const char* line;
    int dbm;
    int bars;
    Verdict verdict;
    const char* text;
};

// True when any of the decoders takes the line.
bool anything_decodes(const QString& line) {
    return gsm::decode_csq(line) || gsm::decode_creg(line) || gsm::decode_cpin(line) ||
           gsm::decode_cme(line) || gsm::decode_cms(line) || gsm::decode_cops(line) ||
           gsm::decode_iccid(line) || gsm::decode_csca(line) || gsm::decode_cpms(line) ||
           gsm::decode_cbc(line) || gsm::decode_cscs(line) || gsm::decode_cusd(line);
}

}  // namespace

TEST(Gsm_decode, SignalAtEveryRssiBoundary) {
    const Signal_row rows[] = {
        {"+CSQ: 0,0", -113, 0, Verdict::too_weak,
         "-113 dBm or less, 0 of 5 bars, too weak for reliable SMS"},
        {"+CSQ: 1,0", -111, 0, Verdict::too_weak,
         "-111 dBm, 0 of 5 bars, too weak for reliable SMS"},
        {"+CSQ: 2,0", -109, 0, Verdict::too_weak,
         "-109 dBm, 0 of 5 bars, too weak for reliable SMS"},
        {"+CSQ: 3,0", -107, 1, Verdict::too_weak,
         "-107 dBm, 1 of 5 bars, too weak for reliable SMS"},
        {"+CSQ: 4,0", -105, 1, Verdict::too_weak,
         "-105 dBm, 1 of 5 bars, too weak for reliable SMS"},
        {"+CSQ: 5,0", -103, 2, Verdict::too_weak,
         "-103 dBm, 2 of 5 bars, too weak for reliable SMS"},
        {"+CSQ: 7,0", -99, 2, Verdict::too_weak, "-99 dBm, 2 of 5 bars, too weak for reliable SMS"},
        {"+CSQ: 8,0", -97, 3, Verdict::too_weak, "-97 dBm, 3 of 5 bars, too weak for reliable SMS"},
        {"+CSQ: 9,0", -95, 3, Verdict::too_weak, "-95 dBm, 3 of 5 bars, too weak for reliable SMS"},
        {"+CSQ: 10,0", -93, 3, Verdict::marginal, "-93 dBm, 3 of 5 bars, marginal"},
        {"+CSQ: 11,0", -91, 3, Verdict::marginal, "-91 dBm, 3 of 5 bars, marginal"},
        {"+CSQ: 12,0", -89, 4, Verdict::marginal, "-89 dBm, 4 of 5 bars, marginal"},
        {"+CSQ: 14,0", -85, 4, Verdict::marginal, "-85 dBm, 4 of 5 bars, marginal"},
        {"+CSQ: 15,0", -83, 4, Verdict::good, "-83 dBm, 4 of 5 bars, good"},
        {"+CSQ: 18,0", -77, 4, Verdict::good, "-77 dBm, 4 of 5 bars, good"},
        {"+CSQ: 31,0", -51, 4, Verdict::good, "-51 dBm or more, 4 of 5 bars, good"},
    };
    for (const Signal_row& row : rows) {
        SCOPED_TRACE(row.line);
        const auto s = gsm::decode_csq(row.line);
        ASSERT_TRUE(s.has_value());
        EXPECT_TRUE(s->known());
        EXPECT_EQ(s->dbm(), row.dbm);
        EXPECT_EQ(s->bars(), row.bars);
        EXPECT_EQ(s->verdict(), row.verdict);
        EXPECT_EQ(gsm::signal_text(*s), row.text);
    }

    const auto not_known = gsm::decode_csq("+CSQ: 99,99");
    ASSERT_TRUE(not_known.has_value());
    EXPECT_FALSE(not_known->known());
    EXPECT_EQ(not_known->bars(), 0);
    EXPECT_EQ(not_known->verdict(), Verdict::unknown);
    EXPECT_EQ(gsm::signal_text(*not_known), "not known");
    EXPECT_EQ(gsm::verdict_text(Verdict::unknown), "not known");

    // 32-98 and above 99 are no signal level.
    EXPECT_FALSE(gsm::decode_csq("+CSQ: 32,0"));
    EXPECT_FALSE(gsm::decode_csq("+CSQ: 98,0"));
    EXPECT_FALSE(gsm::decode_csq("+CSQ: 100,0"));

    // The bit error rate is RXQUAL 0-7 or 99; blanks around the line and its fields are allowed.
    EXPECT_EQ(gsm::decode_csq("+CSQ: 18,7").value().ber, 7);
    EXPECT_EQ(gsm::decode_csq("+CSQ: 18,99").value().ber, 99);
    EXPECT_FALSE(gsm::decode_csq("+CSQ: 18,8"));
    const auto blanks = gsm::decode_csq("  +CSQ:18, 3 \t");
    ASSERT_TRUE(blanks.has_value());
    EXPECT_EQ(blanks->rssi, 18);
    EXPECT_EQ(blanks->ber, 3);
}

TEST(Gsm_decode, RegistrationInEachStatAndEachForm) {
    const std::pair<int, const char*> stats[] = {
        {0, "not registered"},
        {1, "registered (home)"},
        {2, "searching"},
        {3, "registration denied"},
        {4, "unknown"},
        {5, "registered (roaming)"},
        {6, "registered for SMS only (home)"},
        {7, "registered for SMS only (roaming)"},
        {8, "emergency services only"},
        {9, "registered (home, CSFB not preferred)"},
        {10, "registered (roaming, CSFB not preferred)"},
        {11, "stat 11"},
    };
    for (const auto& [stat, text] : stats) {
        const QString line = QStringLiteral("+CREG: 0,%1").arg(stat);
        SCOPED_TRACE(line.toStdString());
        const auto r = gsm::decode_creg(line);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->stat, stat);
        EXPECT_EQ(gsm::registration_text(*r), text);
        EXPECT_EQ(r->registered(),
                  stat == 1 || stat == 5 || stat == 6 || stat == 7 || stat == 9 || stat == 10);
        EXPECT_FALSE(gsm::is_unsolicited(line));
    }

    // The long forms: whatever follows the state leaves it known.
    EXPECT_EQ(gsm::decode_creg("+CREG: 2,1,\"00C3\",\"1A2B\"").value().stat, 1);
    EXPECT_EQ(gsm::decode_creg("+CREG: 2,5,\"00C3\",\"1A2B\",0").value().stat, 5);
    EXPECT_EQ(gsm::decode_creg("+CREG: 2,5,,,").value().stat, 5);
    EXPECT_EQ(gsm::decode_creg("+CREG: 2,1,\"00C3,1A2B").value().stat, 1);  // a stray quote
    EXPECT_EQ(gsm::decode_creg("+CREG: 2,1,00C3").value().stat, 1);

    // The engine's own report is no answer to the query, and is set aside wherever it comes.
    for (const char* report :
         {"+CREG: 5", "+CREG: 1,\"00C3\",\"1A2B\",7", "+CREG: 2,,", "+CREG: 1,00C3,1A2B"}) {
        EXPECT_FALSE(gsm::decode_creg(report)) << report;
        EXPECT_TRUE(gsm::is_unsolicited(report)) << report;
    }
    // Only a missing or non-numeric state is not understood.
    EXPECT_FALSE(gsm::decode_creg("+CREG: 0,x"));
    EXPECT_FALSE(gsm::decode_creg("+CREG: 0,"));
    EXPECT_FALSE(gsm::is_unsolicited("+CREG: 0,x"));
}

TEST(Gsm_decode, SimStatesTheInstallerMeets) {
    const std::pair<const char*, const char*> codes[] = {
        {"READY", "ready"},
        {"SIM PIN", "PIN required"},
        {"SIM PUK", "PUK required"},
        {"PH-SIM PIN", "phone-to-SIM PIN required"},
        {"PH-NETSUB PIN", "network subset personalisation PIN required"},
        {"PH-NS PIN", "network subset personalisation PIN required"},  // the older spelling
        {"PH-NEW PIN", "PH-NEW PIN"},  // not known here: shown as the engine wrote it
    };
    for (const auto& [code, text] : codes) {
        SCOPED_TRACE(code);
        const auto s = gsm::decode_cpin(QStringLiteral(" +CPIN:  %1 ").arg(code));
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->code, code);
        EXPECT_EQ(gsm::sim_text(*s), text);
        EXPECT_EQ(s->ready(), QLatin1String(code) == QLatin1String("READY"));
    }
}

TEST(Gsm_decode, CmeErrorCodesAndTheTextForm) {
    const std::pair<int, const char*> codes[] = {
        {10, "SIM not inserted"},
        {11, "SIM PIN required"},
        {12, "SIM PUK required"},
        {13, "SIM failure"},
        {14, "SIM busy"},
        {15, "SIM wrong"},
        {30, "no network service"},
        {31, "network timeout"},
        {32, "emergency calls only"},
        {0, "error 0"},
        {16, "error 16"},
        {100, "error 100"},
    };
    for (const auto& [code, text] : codes) {
        const QString line = QStringLiteral("+CME ERROR: %1").arg(code);
        SCOPED_TRACE(line.toStdString());
        const auto e = gsm::decode_cme(line);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->code, code);
        EXPECT_TRUE(e->text.isEmpty());
        EXPECT_EQ(gsm::cme_text(*e), text);
    }

    const auto verbose = gsm::decode_cme("+CME ERROR: SIM not inserted");
    ASSERT_TRUE(verbose.has_value());
    EXPECT_EQ(verbose->code, -1);
    EXPECT_EQ(verbose->text, "SIM not inserted");
    EXPECT_EQ(gsm::cme_text(*verbose), "SIM not inserted");
}

TEST(Gsm_decode, OperatorWithAndWithoutAName) {
    const auto none = gsm::decode_cops("+COPS: 0");
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->mode, 0);
    EXPECT_TRUE(none->name.isEmpty());

    const auto named = gsm::decode_cops("+COPS: 1,0,\"Example Net, Ltd\",2");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->mode, 1);
    EXPECT_EQ(named->name, "Example Net, Ltd");

    // Without the technology, and in the numeric format.
    EXPECT_EQ(gsm::decode_cops("+COPS: 0,0,\"Example\"").value().name, "Example");
    EXPECT_EQ(gsm::decode_cops("+COPS: 0,2,\"26201\",7").value().name, "26201");
}

TEST(Gsm_decode, GarbledAndForeignLinesGiveNothing) {
    const char* lines[] = {
        "",
        "   ",
        "OK",
        "ERROR",
        "AT+CSQ",
        "+CMS ERROR:",
        "+CMS ERROR: -1",
        "x+CSQ: 18,0",
        "+csq: 18,0",
        "+CSQ 18,0",
        "+CSQ: 18",
        "+CSQ: 18,",
        "+CSQ: ,0",
        "+CSQ: 18;0",
        "+CSQ: 18,0,1",
        "+CSQ: ab,0",
        "+CSQ: 1a,0",
        "+CSQ: -1,0",
        "+CSQ: +5,0",
        "+CSQ: 99999999999999999999,0",
        "+CSQ: 4294967314,0",
        "+CSQ: 18,99999999999999999999",
        "+CREG:",
        "+CREG: 0,x",
        "+CREG: -1",
        "+CREG: 0,4294967297",
        "+CPIN:",
        "+CPIN:   ",
        "+CME ERROR:",
        "+CME ERROR: -5",
        "+CME ERROR: 99999999999999999999",
        "+COPS:",
        "+COPS: 7",
        "+COPS: 0,0",
        "+COPS: 0,3,\"Example\"",
        "+COPS: 0,0,Example",
        "+COPS: 0,0,\"Example",
        "+COPS: 0,0,\"Example\",x",
        "+COPS: (2,\"Example\",\"Ex\",\"26201\",7),,(0-4),(0-2)",
        "+CCID:",
        "+CCID: 12345",
        "+CCID: 8939103320004650065X",
        "123456789012345678901234",
        "350000112345679",  // an IMEI is no ICCID
        "+CSCA:",
        "+CSCA: +15550100000,145",
        "+CSCA: \"+1555\",x",
        "+CPMS:",
        "+CPMS: \"SM\",5",
        "+CPMS: \"SM\",31,30",
        "+CPMS: \"SM\",1,30,\"SM\",1",
        "+CPMS: 1,2,3",
        "+CBC:",
        "+CBC: 0",
        "+CBC: 0,101,4000",
        "+CBC: 0,50,x",
        "+CBC: xV",
        "+CSCS:",
        "+CSCS: IRA",
        "+CUSD:",
        "+CUSD: 9",
        "+CUSD: 0,text,15",
        "+CUSD: 0,\"text\",300",
    };
    for (const char* line : lines) {
        EXPECT_FALSE(anything_decodes(line)) << line;
    }
}

namespace {

// One query's answer as an engine sent it, the final result (if any) last.
Query_answer answer(const char* query, const QStringList& lines) {
    Query_answer a{query, lines, {}};
    if (!lines.isEmpty() && Gsm_queries::is_final_answer(lines.last())) {
        a.final_answer = lines.last();
    }
    return a;
}

struct Capture {
    const char* query;
    QStringList lines;
    const char* fact;  // the check's line for it
};

}  // namespace

// Answers captured from real engines, as other projects publish them, each with its source;
// the forms the 3GPP texts allow beside them. Every one must give the state the engine
// meant, never "not understood" for a known state.
TEST(Gsm_decode, RealEnginesAnswersFromPublishedCaptures) {
    const Capture captures[] = {
        // linux-mobile-broadband/ModemManager, src/tests/test-modem-helpers.c (the CREG
        // tests: Sierra Mercury, Sony Ericsson K850i, Huawei E160G, TM-506, Iridium,
        // u-blox Toby-L2, Samsung Wave S8500, Qualcomm Gobi 1000, Sony Ericsson MD400).
        {"AT+CREG?", {"+CREG: 1,3", "OK"}, "GSM network: +CREG: 1,3 = registration denied"},
        {"AT+CREG?",
         {"+CREG: 1,1,84CD,00D30173", "OK"},
         "GSM network: +CREG: 1,1,84CD,00D30173 = registered (home)"},
        {"AT+CREG?",
         {"+CREG: 2,1,\"CE00\",\"01CEAD8F\"", "OK"},
         "GSM network: +CREG: 2,1,\"CE00\",\"01CEAD8F\" = registered (home)"},
        {"AT+CREG?", {"+CREG: 2,0,00,0", "OK"}, "GSM network: +CREG: 2,0,00,0 = not registered"},
        {"AT+CREG?",
         {"+CREG: 2,1,8BE3,2BAF", "OK"},
         "GSM network: +CREG: 2,1,8BE3,2BAF = registered (home)"},
        {"AT+CREG?",
         {"+CREG: 2,1,\"8BE3\",\"00002BAF\"", "OK"},
         "GSM network: +CREG: 2,1,\"8BE3\",\"00002BAF\" = registered (home)"},
        {"AT+CREG?",
         {"+CREG:002,001,\"18d8\",\"ffff\"", "OK"},
         "GSM network: +CREG:002,001,\"18d8\",\"ffff\" = registered (home)"},
        {"AT+CREG?",
         {"+CREG:2,1,0001,0010", "OK"},
         "GSM network: +CREG:2,1,0001,0010 = registered (home)"},
        {"AT+CREG?",
         {"+CREG: 2,6,\"8B37\",\"0A265185\",7", "OK"},
         "GSM network: +CREG: 2,6,\"8B37\",\"0A265185\",7 = registered for SMS only (home)"},
        {"AT+CREG?",
         {"+CREG: 2,1,000B,2816, B, C2816", "OK"},
         "GSM network: +CREG: 2,1,000B,2816, B, C2816 = registered (home)"},
        {"AT+CREG?",
         {"+CREG: 2,1,  0 5, 2715", "OK"},
         "GSM network: +CREG: 2,1,  0 5, 2715 = registered (home)"},
        {"AT+CREG?",
         {"+CREG: 2,5,\"0502\",\"0404736D\"", "OK"},
         "GSM network: +CREG: 2,5,\"0502\",\"0404736D\" = registered (roaming)"},
        // The same file's unasked reports (Mercury, K850i, E160G, XU870, leading zeros)
        // arriving inside the answer: the answer is the line of the answer's form.
        {"AT+CREG?",
         {"+CREG: 1,84CD,00D30156", "+CREG: 2,1,8BE3,2BAF", "+CREG: 1,\"CE00\",\"00005449\"", "OK"},
         "GSM network: +CREG: 2,1,8BE3,2BAF = registered (home)"},
        {"AT+CREG?",
         {"+CREG: 2,,", "+CREG: 0,2", "+CREG: 001,\"0001\",\"0010\",000", "OK"},
         "GSM network: +CREG: 0,2 = searching"},
        {"AT+CREG?", {"+CREG: 1,8BE3,2BAF", "OK"}, "GSM network: no +CREG: line in the answer"},
        // The forms named for the query beside them: empty location fields.
        {"AT+CREG?", {"+CREG: 2,5,,,", "OK"}, "GSM network: +CREG: 2,5,,, = registered (roaming)"},
        // Linch1/SIM800L, README.md (SIM800L's answers: no blank after the colon, the ICCID
        // bare with its padding f).
        {"AT+CPIN?", {"+CPIN:READY", "OK"}, "GSM SIM: +CPIN:READY = ready"},
        {"AT+CREG?", {"+CREG: 0,1", "OK"}, "GSM network: +CREG: 0,1 = registered (home)"},
        {"AT+CCID",
         {"8939103320004650065f", "OK"},
         "GSM SIM identity: 8939103320004650065f = ICCID 8939103320004650065"},
        // https://github.com/openLuat/Luat_4G_RDA_8910/issues/1 (an Air720UG log: "+CPIN:
        // READY" and "RDY" arriving between the answers, the ICCID with letters).
        {"AT+CSQ",
         {"+CSQ: 31,0", "+CPIN: READY", "OK"},
         "GSM signal: +CSQ: 31,0 = -51 dBm or more, 4 of 5 bars, good"},
        {"AT+CCID",
         {"RDY", "+CPIN: READY", "+ICCID: 898600C6112051005816", "OK"},
         "GSM SIM identity: +ICCID: 898600C6112051005816 = ICCID 898600C6112051005816"},
        // https://github.com/Xinyuan-LilyGO/LilyGo-T-Call-SIM800/issues/33 (SIM800 with
        // verbose errors and no SIM).
        {"AT+CPIN?",
         {"+CME ERROR: SIM not inserted"},
         "GSM SIM: +CME ERROR: SIM not inserted = SIM not inserted"},
        // https://github.com/Seeed-Studio/GPRS_SIM900/issues/39 (SIM800L's start-up reports
        // "+CPIN: READY", "Call Ready", "SMS Ready", here inside the answer to ATI).
        {"ATI",
         {" SIM800 R14.18 ", "+CPIN: READY", "Call Ready", "SMS Ready", "OK"},
         "GSM identity: SIM800 R14.18"},
        // https://github.com/lkiuyu/DbusSmsForwardCPlus/issues/10 (a ZTE MF103 whose
        // receiving storage, the SIM's ten places, is full).
        {"AT+CPMS?",
         {"+CPMS: \"ME\",0,23,\"ME\",0,23,\"SM\",10,10", "OK"},
         "GSM SMS memory: +CPMS: \"ME\",0,23,\"ME\",0,23,\"SM\",10,10 = SMS memory full: new SMS "
         "commands cannot arrive (SM 10 of 10)"},
        // https://github.com/gammu/gammu/pull/1207 (Cinterion MC75i).
        {"AT+CPMS?",
         {"+CPMS: \"ME\",0,25,\"ME\",0,25,\"SM\",0,20", "OK"},
         "GSM SMS memory: +CPMS: \"ME\",0,25,\"ME\",0,25,\"SM\",0,20 = SM 0 of 20 used"},
        // https://github.com/gammu/gammu/issues/333 (Huawei E3131: the counts without the
        // storages' names).
        {"AT+CPMS?",
         {"+CPMS: 0,20,0,20,0,20", "OK"},
         "GSM SMS memory: +CPMS: 0,20,0,20,0,20 = 0 of 20 used"},
        // The forms 3GPP TS 27.005 and 27.007 give, as the engines of this board send them.
        {"AT+CPMS?",
         {"+CPMS: \"SM\",25,30", "OK"},
         "GSM SMS memory: +CPMS: \"SM\",25,30 = SM 25 of 30 used, nearly full"},
        {"AT+CPMS?", {"+CMS ERROR: 310"}, "GSM SMS memory: +CMS ERROR: 310 = SIM not inserted"},
        {"AT+CPMS?", {"ERROR"}, "GSM SMS memory: this engine does not tell"},
        {"AT+CSCA?",
         {"+CSCA: \"+15550100000\",145", "OK"},
         "GSM SMS centre: +CSCA: \"+15550100000\",145 = +15550100000"},
        {"AT+CSCA?",
         {"+CSCA: \"\",129", "OK"},
         "GSM SMS centre: +CSCA: \"\",129 = no SMS centre: the board cannot send SMS"},
        {"AT+CBC", {"+CBC: 0,85,4100", "OK"}, "GSM supply: +CBC: 0,85,4100 = 4100 mV"},
        {"AT+CBC",
         {"+CBC: 0,62,3420", "OK"},
         "GSM supply: +CBC: 0,62,3420 = 3420 mV, supply low: the engine may reset when it "
         "transmits"},
        {"AT+CBC", {"+CBC: 0,85", "OK"}, "GSM supply: +CBC: 0,85 = no voltage given (charge 85 %)"},
        {"AT+CBC", {"+CBC: 3.998V", "OK"}, "GSM supply: +CBC: 3.998V = 3998 mV"},
        {"AT+CSQ",
         {"+CSQ:4,0", "OK"},
         "GSM signal: +CSQ:4,0 = -105 dBm, 1 of 5 bars, too weak for reliable SMS"},
        {"AT+CSQ", {"+CSQ: 99,99", "OK"}, "GSM signal: +CSQ: 99,99 = not known"},
        {"AT+CPIN?", {"+CPIN: \"SIM PIN\"", "OK"}, "GSM SIM: +CPIN: \"SIM PIN\" = PIN required"},
        {"AT+CPIN?", {"+CPIN: SIM PUK2", "OK"}, "GSM SIM: +CPIN: SIM PUK2 = PUK2 required"},
        {"AT+CPIN?",
         {"+CPIN: PH-NET PIN", "OK"},
         "GSM SIM: +CPIN: PH-NET PIN = network personalisation PIN required"},
        {"AT+CPIN?", {"+CPIN: READY"}, "GSM SIM: +CPIN: READY = ready"},  // no OK after it
        {"AT+CREG?",
         {"+CME ERROR: no network service"},
         "GSM network: +CME ERROR: no network service = no network service"},
    };
    for (const Capture& c : captures) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        const Gsm_report r = gsm_report({answer(c.query, c.lines)});
        EXPECT_EQ(r.lines.value(0), c.fact);
    }
}

// The USSD answers as engines give them, plain and UCS2, with the state beside the text.
TEST(Gsm_decode, UssdAnswersPlainAndUcs2) {
    // https://www.generacodice.com/en/articolo/13212811/ussd-received-message-decoding (the
    // same engine answering one code in plain text and another in UCS2, dcs 72).
    const auto plain = gsm::decode_cusd("+CUSD: 0,\"Service not allowed.\",15");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->m, 0);
    EXPECT_EQ(gsm::ussd_text(*plain, "IRA"), "Service not allowed.");
    const auto arabic = gsm::decode_cusd(
        "+CUSD: "
        "0,\"0645063306280642002006270644062F06410639003A00200037002C003600320035002E00300030"
        "00200020000A06270644063506440627062D064A0629003A0030002E0030003000200020000A0020062706440"
        "6440627062D0642002006270644062F06410639003A0030002E003000300020\",72");
    ASSERT_TRUE(arabic.has_value());
    const QString text = gsm::ussd_text(*arabic, "IRA");
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("مسبق الدفع: 7,625.00")));
    // https://wiki.gubat.org/content/stackoverflow.com_en_all_2023-11/questions/24181109/
    // unable-to-read-at-command-response (a menu: the network asks for an answer).
    const auto menu = gsm::decode_cusd(
        "+CUSD: "
        "1,\"0062004B006100730068000A00310020004D0032004D0020005400720061006E0073006600650072"
        "000A0032002000440069007300620075007200730065000A00330020004D00790020"
        "0062004B006100730068000A0034002000480065006C0070006C0069006E0065000A\",72");
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->m, 1);
    EXPECT_EQ(gsm::ussd_text(*menu, "GSM"),
              "bKash\n1 M2M Transfer\n2 Disburse\n3 My bKash\n4 Helpline\n");
    EXPECT_EQ(gsm::ussd_state_text(1), "the network asks for an answer");
    // https://stackguides.com/questions/31638873/running-ussd-command-on-gsm-modem-wrong-
    // encoding-maybe (the network ending the session).
    EXPECT_EQ(gsm::decode_cusd("+CUSD: 2,\"Unexpected Data Value\",15").value().m, 2);
    EXPECT_EQ(gsm::ussd_state_text(2), "ended by the network");
    EXPECT_EQ(gsm::ussd_state_text(4), "not supported by the network");
    EXPECT_EQ(gsm::ussd_state_text(5), "the network did not answer in time");
    EXPECT_EQ(gsm::decode_cusd("+CUSD: 4").value().text, std::nullopt);

    // The engine's character set decides too; hexadecimal that is not UCS2 stays as it came.
    const gsm::Ussd hex{0, QStringLiteral("00410042"), std::nullopt};
    EXPECT_EQ(gsm::ussd_text(hex, "UCS2"), "AB");
    EXPECT_EQ(gsm::ussd_text(hex, "IRA"), "00410042");
    EXPECT_EQ(gsm::ussd_text({0, QStringLiteral("Balance 5.00"), 72}, "IRA"), "Balance 5.00");
    EXPECT_EQ(gsm::ussd_text({0, QStringLiteral("D800"), 72}, "IRA"), "D800");  // half a pair
    EXPECT_EQ(gsm::decode_cscs("+CSCS: \"UCS2\"").value(), "UCS2");
    EXPECT_TRUE(gsm::is_ucs2_scheme(72));
    EXPECT_TRUE(gsm::is_ucs2_scheme(0x11));
    EXPECT_FALSE(gsm::is_ucs2_scheme(15));
    EXPECT_FALSE(gsm::is_ucs2_scheme(0x44));  // 8-bit data

    // Codes that fit between the quotes of an AT line, and those that do not.
    for (const char* good : {"*100#", "#102#", "*111*2#", "+1"})
        EXPECT_TRUE(gsm::is_ussd_code(good));
    for (const char* bad : {"", "*100#\"", "*100#;", "*1 00#", "*100#\r", "ATD"}) {
        EXPECT_FALSE(gsm::is_ussd_code(bad)) << bad;
    }
}
