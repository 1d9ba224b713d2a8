#include <gtest/gtest.h>

#include <utility>

#include "gsm/gsm_decode.h"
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
           gsm::decode_cme(line) || gsm::decode_cops(line);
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
        {0, "not registered"}, {1, "registered (home)"},
        {2, "searching"},      {3, "registration denied"},
        {4, "unknown"},        {5, "registered (roaming)"},
        {7, "stat 7"},
    };
    for (const auto& [stat, text] : stats) {
        const QString line = QStringLiteral("+CREG: 0,%1").arg(stat);
        SCOPED_TRACE(line.toStdString());
        const auto r = gsm::decode_creg(line);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->stat, stat);
        EXPECT_EQ(gsm::registration_text(*r), text);
        EXPECT_EQ(r->registered(), stat == 1 || stat == 5);
    }

    // The unasked report, and the long forms with area, cell and perhaps the technology.
    EXPECT_EQ(gsm::decode_creg("+CREG: 5").value().stat, 5);
    EXPECT_EQ(gsm::decode_creg("+CREG: 2,1,\"00C3\",\"1A2B\"").value().stat, 1);
    EXPECT_EQ(gsm::decode_creg("+CREG: 2,5,\"00C3\",\"1A2B\",0").value().stat, 5);
    EXPECT_EQ(gsm::decode_creg("+CREG: 1,\"00C3\",\"1A2B\",7").value().stat, 1);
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
        "+CMS ERROR: 500",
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
        "+CREG: 0,1,2",
        "+CREG: 2,1,\"00C3\"",
        "+CREG: 2,1,00C3,1A2B",
        "+CREG: 2,1,\"00C3,1A2B",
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
    };
    for (const char* line : lines) {
        EXPECT_FALSE(anything_decodes(line)) << line;
    }
}
