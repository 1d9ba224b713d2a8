// The GSM engine's answers: every decoder on every line, and the check's report, verdict
// and summary on a whole answer, as the engine could send it (8-bit text, any line ends).
//
// Input: a query byte (which of the check's queries, or the credit request, the lines
// answer), then the received text; CR and LF end lines as the receive handler ends them.
// Properties: each decoder takes only lines of its own form (its prefix after blanks; the
// ICCID also bare), gives values in their ranges and the same value with blanks around the
// line; the query's answer and the engine's own +CREG report are never the same line; a
// value written back in the answer's form decodes to itself; the report has one line per
// query, none with a line end, its problems in order without repeats and matching its
// facts; the USSD text decoded from UCS2 has one character per four digits, any other text
// comes back as it was.
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <set>

#include "fuzz/fuzz_check.h"
#include "gsm/field_decode.h"
#include "gsm/gsm_decode.h"
#include "gsm/gsm_report.h"
#include "gsm/ussd_decode.h"

namespace {

bool starts_with(const QString& line, const char* prefix) {
    return line.trimmed().startsWith(QLatin1String(prefix));
}

void check_line(const QString& line) {
    const QString padded = QStringLiteral("  ") + line + QStringLiteral(" \t");
    if (const auto s = gsm::decode_csq(line)) {
        FUZZ_CHECK(starts_with(line, "+CSQ:"));
        FUZZ_CHECK((s->rssi >= 0 && s->rssi <= 31) || s->rssi == 99);
        FUZZ_CHECK((s->ber >= 0 && s->ber <= 7) || s->ber == 99);
        FUZZ_CHECK(s->bars() >= 0 && s->bars() <= 4);
        FUZZ_CHECK(!gsm::signal_text(*s).isEmpty());
        const auto again = gsm::decode_csq(QStringLiteral("+CSQ: %1,%2").arg(s->rssi).arg(s->ber));
        FUZZ_CHECK(again && again->rssi == s->rssi && again->ber == s->ber);
        FUZZ_CHECK(gsm::decode_csq(padded)->rssi == s->rssi);
    }
    if (const auto r = gsm::decode_creg(line)) {
        FUZZ_CHECK(starts_with(line, "+CREG:"));
        FUZZ_CHECK(r->stat >= 0 && r->stat <= 999);
        FUZZ_CHECK(!gsm::is_unsolicited(line));
        FUZZ_CHECK(gsm::decode_creg(QStringLiteral("+CREG: 2,%1,8BE3,2BAF").arg(r->stat))->stat ==
                   r->stat);
        FUZZ_CHECK(gsm::decode_creg(padded)->stat == r->stat);
        FUZZ_CHECK(!gsm::registration_text(*r).isEmpty());
    }
    if (const auto p = gsm::decode_cpin(line)) {
        FUZZ_CHECK(starts_with(line, "+CPIN:"));
        FUZZ_CHECK(!p->code.isEmpty() && p->code == p->code.trimmed() && !p->code.contains(u'"'));
        FUZZ_CHECK(!gsm::sim_text(*p).isEmpty());
    }
    if (const auto e = gsm::decode_cme(line)) {
        FUZZ_CHECK(starts_with(line, "+CME ERROR:"));
        FUZZ_CHECK(e->code >= 0 || !e->text.isEmpty());
        FUZZ_CHECK(!gsm::cme_text(*e).isEmpty());
    }
    if (const auto e = gsm::decode_cms(line)) {
        FUZZ_CHECK(starts_with(line, "+CMS ERROR:"));
        FUZZ_CHECK(e->code >= 0 || !e->text.isEmpty());
        FUZZ_CHECK(!gsm::cms_text(*e).isEmpty());
    }
    if (const auto o = gsm::decode_cops(line)) {
        FUZZ_CHECK(starts_with(line, "+COPS:"));
        FUZZ_CHECK(o->mode >= 0 && o->mode <= 4);
    }
    if (const auto iccid = gsm::decode_iccid(line)) {
        FUZZ_CHECK(iccid->size() >= 18 && iccid->size() <= 22);
        FUZZ_CHECK(iccid->startsWith(QLatin1String("89")) && !iccid->endsWith(u'F'));
        FUZZ_CHECK(gsm::decode_iccid(*iccid) == iccid);
        FUZZ_CHECK(gsm::decode_iccid(padded) == iccid);
    }
    if (const auto c = gsm::decode_csca(line)) {
        FUZZ_CHECK(starts_with(line, "+CSCA:"));
        FUZZ_CHECK(c->type >= 0 && c->type <= 255 && !c->number.contains(u'"'));
        FUZZ_CHECK(c->number == c->number.trimmed());
    }
    if (const auto m = gsm::decode_cpms(line)) {
        FUZZ_CHECK(starts_with(line, "+CPMS:"));
        FUZZ_CHECK(!m->storages.empty() && m->storages.size() <= 3);
        QStringList fields;
        for (const gsm::Sms_storage& s : m->storages) {
            FUZZ_CHECK(s.used >= 0 && s.used <= s.total);
            fields << QStringLiteral("\"SM\",%1,%2").arg(s.used).arg(s.total);
        }
        const auto again = gsm::decode_cpms(QStringLiteral("+CPMS: ") + fields.join(u','));
        FUZZ_CHECK(again && again->storages.size() == m->storages.size());
        FUZZ_CHECK(again->receiving().used == m->receiving().used &&
                   again->receiving().total == m->receiving().total);
        FUZZ_CHECK(gsm::sms_memory_text(*m).contains(QLatin1String("SMS memory full")) ==
                   m->receiving().full());
    }
    if (const auto b = gsm::decode_cbc(line)) {
        FUZZ_CHECK(starts_with(line, "+CBC:"));
        FUZZ_CHECK(b->charge_percent >= -1 && b->charge_percent <= 100);
        FUZZ_CHECK(!b->mv || (*b->mv >= 0 && *b->mv <= 20000));
        FUZZ_CHECK(gsm::supply_text(*b).contains(QLatin1String("supply low")) == b->low());
    }
    if (const auto u = gsm::decode_cusd(line)) {
        FUZZ_CHECK(starts_with(line, "+CUSD:"));
        FUZZ_CHECK(u->m >= 0 && u->m <= 5);
        FUZZ_CHECK(!u->dcs || (*u->dcs >= 0 && *u->dcs <= 255));
        FUZZ_CHECK(gsm::is_unsolicited(line));
        for (const char* charset : {"IRA", "UCS2"}) {
            const QString text = gsm::ussd_text(*u, QLatin1String(charset));
            FUZZ_CHECK(u->text || text.isEmpty());
            if (u->text && text != *u->text) FUZZ_CHECK(text.size() * 4 == u->text->size());
        }
    }
    if (gsm::decode_cscs(line)) FUZZ_CHECK(starts_with(line, "+CSCS:"));
}

void check_report(const QString& query, const QStringList& lines) {
    Query_answer a{query, lines, {}};
    if (!lines.isEmpty() && Gsm_queries::is_final_answer(lines.last())) {
        a.final_answer = lines.last();
    }
    const std::vector<Query_answer> answers{Query_answer{QStringLiteral("AT"), {"OK"}, "OK"}, a};
    const Gsm_report r = gsm_report(answers);
    FUZZ_CHECK(r.lines.size() == 2);
    for (const QString& line : r.lines) {
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
    }
    for (const QString& part : r.identity) {
        FUZZ_CHECK(!part.isEmpty() && part == part.trimmed() && !gsm::is_unsolicited(part));
    }
    const std::vector<Gsm_problem> problems = gsm_problems(r);
    std::set<int> seen;
    int last = -1;
    for (const Gsm_problem p : problems) {
        FUZZ_CHECK(int(p) > last);
        last = int(p);
        FUZZ_CHECK(seen.insert(int(p)).second);
        FUZZ_CHECK(gsm_verdict(r).contains(problem_text(p, r)));
    }
    const auto has = [&](Gsm_problem p) {
        return std::find(problems.begin(), problems.end(), p) != problems.end();
    };
    FUZZ_CHECK(has(Gsm_problem::sim) == !r.sim_ready());
    FUZZ_CHECK(has(Gsm_problem::registration) == !r.registered());
    FUZZ_CHECK(has(Gsm_problem::sms_memory_full) ==
               (r.sms_memory && r.sms_memory->receiving().full()));
    FUZZ_CHECK(has(Gsm_problem::no_sms_centre) == (r.sms_centre && !r.sms_centre->known()));
    FUZZ_CHECK(has(Gsm_problem::supply_low) == (r.supply && r.supply->low()));
    FUZZ_CHECK(!gsm_summary(r).isEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QStringList& queries = gsm_check_queries();
    // After an "AT" answered OK, so that the facts are weighed: any query but that one.
    const QString query = queries.at(1 + data[0] % (queries.size() - 1));
    const QString text = fuzz_latin1(data + 1, size - 1);
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        if (!line.isEmpty()) lines << line;
    }
    for (const QString& line : lines) check_line(line);
    check_report(query, lines);
    return 0;
}
