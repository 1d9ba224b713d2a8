/*
 * Turns the answers of the GSM check into a Gsm_report. gsm_check_queries() is the list sent,
 * gsm_check_skips() drops the fallback SIM identity queries, and gsm_report() reads the answers in
 * order, keeping each decoded fact and one log line per figure. reply(), no_figure(), figure() and
 * decoded() share one rule for finding a query's reply line and for saying why none was found.
 * gsm_problems() ranks what is wrong, and the word, text, verdict and summary functions put it
 * into words for scripts and readers.
 */
#include "gsm/gsm_report.h"

#include <algorithm>

namespace {
const QString kNoAnswer = QStringLiteral("no answer within 3 s");
const QString kDoesNotTell = QStringLiteral("this engine does not tell");

// The SIM identity queries in the order the check sends them; gsm_check_skips() and gsm_report()
// both treat them as one group.
const QStringList kIdentityQueries{"AT+CCID", "AT+QCCID", "AT^SCID"};

// The lines of an answer before its final result.
QStringList body(const Query_answer& a) {
    QStringList lines = a.lines;
    // The final answer was appended as the last line, so it is dropped here; after a timeout
    // final_answer is empty and every line stays.
    if (!a.final_answer.isEmpty() && !lines.isEmpty()) lines.removeLast();
    return lines;
}

// The line of the query's own reply: of the lines its decoder takes, the last before the
// final result. When none fits, the last line with the reply's prefix that is not one the
// engine sends on its own, to be shown as not understood.
struct Reply {
    QString line;
    bool understood = false;
};
template <typename Decode>
std::optional<Reply> reply(const Query_answer& a, const QString& prefix, Decode decode) {
    const QStringList lines = body(a);
    // First pass, newest line first: a line the decoder accepts wins even when an unsolicited or
    // garbled line came after it.
    for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
        if (decode(*l)) return Reply{l->trimmed(), true};
    }
    // Second pass only with a prefix: the ICCID lookups pass an empty one, so for them only
    // decodable lines count.
    for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
        const QString t = l->trimmed();
        if (!prefix.isEmpty() && t.startsWith(prefix) && !gsm::is_unsolicited(t)) {
            return Reply{t, false};
        }
    }
    return std::nullopt;
}

bool refused(const Query_answer& a) {
    return a.final_answer == QLatin1String("ERROR");
}

// Why an answer gave no figure: no answer, a refusal (with its meaning), or no line of the
// expected kind. A plain ERROR to a query the engine may not know says that it does not tell.
QString no_figure(const Query_answer& a, const QString& prefix, bool may_not_know = false) {
    // Reasons are tried in order: not sent, no final answer, +CME then +CMS errors with their
    // meanings, a plain ERROR on a may-not-know query, any other non-OK result, and last an OK
    // without the expected line, e.g. "no +CSQ: line in the answer".
    if (!a.sent) return QStringLiteral("not sent, the port refused the write");
    if (a.final_answer.isEmpty()) return kNoAnswer;
    if (const auto cme = gsm::decode_cme(a.final_answer)) {
        return a.final_answer + QStringLiteral(" = ") + gsm::cme_text(*cme);
    }
    if (const auto cms = gsm::decode_cms(a.final_answer)) {
        return a.final_answer + QStringLiteral(" = ") + gsm::cms_text(*cms);
    }
    if (may_not_know && refused(a)) return kDoesNotTell;
    if (a.final_answer != QLatin1String("OK")) return a.final_answer;
    return QStringLiteral("no ") + prefix.trimmed() + QStringLiteral(" line in the answer");
}

// "label: +XXX: ... = meaning", or why there is none.
template <typename T>
QString figure(const QString& label, const Query_answer& a, const QString& prefix,
               std::optional<T> (*decode)(const QString&), QString (*text)(const T&),
               bool may_not_know = false) {
    const auto r = reply(a, prefix, decode);
    if (!r) return label + QStringLiteral(": ") + no_figure(a, prefix, may_not_know);
    // The line is decoded again for its value; a line found only by its prefix fails here and is
    // shown as not understood.
    const auto value = decode(r->line);
    return label + QStringLiteral(": ") + r->line + QStringLiteral(" = ") +
           (value ? text(*value) : QStringLiteral("not understood"));
}

template <typename T>
std::optional<T> decoded(const Query_answer& a, const QString& prefix,
                         std::optional<T> (*decode)(const QString&)) {
    const auto r = reply(a, prefix, decode);
    // Unlike figure(), a prefix-only line gives no value, so a garbled reply leaves the report's
    // field empty.
    return r && r->understood ? decode(r->line) : std::nullopt;
}

QString operator_text(const gsm::Operator& o) {
    return o.name.isEmpty() ? QStringLiteral("none") : o.name;
}
QString centre_text(const gsm::Sms_centre& c) {
    return c.known() ? c.number : QStringLiteral("no SMS centre: the board cannot send SMS");
}
QString iccid_text(const QString& iccid) {
    return QStringLiteral("ICCID ") + iccid;
}

// The three ways of asking for the SIM's number, said in one line: the one that answered,
// or why none did.
QString identity_line(const std::vector<const Query_answer*>& asked,
                      std::optional<QString>& iccid) {
    const QString label = QStringLiteral("GSM SIM identity: ");
    // The first query whose answer holds an ICCID line wins, whatever came after it.
    const auto told = std::find_if(asked.begin(), asked.end(), [](const Query_answer* a) {
        return reply(*a, {}, gsm::decode_iccid).has_value();
    });
    if (told == asked.end()) {
        // asked is never empty here, since gsm_report() calls this only after pushing an answer;
        // the reason comes from the last query tried, so a plain ERROR there reads as this engine
        // does not tell.
        return label + no_figure(*asked.back(), QStringLiteral("ICCID"), true);
    }
    const QString line = reply(**told, {}, gsm::decode_iccid)->line;
    // iccid is set only when one of the queries gave the number.
    iccid = gsm::decode_iccid(line);
    return label + line + QStringLiteral(" = ") + iccid_text(*iccid);
}
}  // namespace

bool Gsm_report::sim_absent() const {
    // Only a +CME ERROR to AT+CPIN? can say so: code 10 or the text "SIM not inserted" in any
    // letter case; a decoded +CPIN: state never counts.
    if (sim_error) {
        return sim_error->code == 10 ||
               sim_error->text.compare(QLatin1String("SIM not inserted"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

const QStringList& gsm_check_queries() {
    static const QStringList queries{"AT",       "ATI",      "AT+CPIN?", "AT+CSQ",
                                     "AT+CREG?", "AT+COPS?", "AT+CCID",  "AT+QCCID",
                                     "AT^SCID",  "AT+CSCA?", "AT+CPMS?", "AT+CBC"};
    return queries;
}

bool gsm_check_skips(const QString& query, const std::vector<Query_answer>& so_far) {
    // Only the two fallback identity queries are ever left out.
    if (query != QLatin1String("AT+QCCID") && query != QLatin1String("AT^SCID")) return false;
    if (so_far.empty() || !kIdentityQueries.contains(so_far.back().query)) return true;
    const Query_answer& before = so_far.back();
    // Example: AT+CCID gives its ICCID line and OK, so there is no refusal and AT+QCCID is
    // skipped; skipped queries get no answer, so so_far.back() is still AT+CCID and AT^SCID is
    // skipped too. AT+CCID ending on ERROR without an ICCID sends AT+QCCID, and AT^SCID follows
    // only if that is refused as well. A timeout is no refusal.
    const bool refusal = refused(before) || gsm::decode_cme(before.final_answer);
    return !refusal || reply(before, {}, gsm::decode_iccid).has_value();
}

QString signal_line(const Query_answer& a) {
    return figure(QStringLiteral("GSM signal"), a, QStringLiteral("+CSQ:"), gsm::decode_csq,
                  gsm::signal_text);
}

Gsm_report gsm_report(const std::vector<Query_answer>& answers) {
    Gsm_report r;
    std::vector<const Query_answer*> identity_asked;
    // Answers are matched by their query text, so their order matters only for the identity group.
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Query_answer& a = answers[i];
        if (a.query == QLatin1String("AT")) {
            r.engine_answered = a.final_answer == QLatin1String("OK");
            r.lines << QStringLiteral("GSM engine: ") +
                           (r.engine_answered ? QStringLiteral("answers (OK)") : no_figure(a, {}));
        } else if (a.query == QLatin1String("ATI")) {
            // Identity lines come only from an OK answer, trimmed, with empty and unsolicited
            // lines dropped.
            if (a.final_answer == QLatin1String("OK")) {
                for (const QString& line : body(a)) {
                    const QString t = line.trimmed();
                    if (!t.isEmpty() && !gsm::is_unsolicited(t)) r.identity << t;
                }
            }
            r.lines << QStringLiteral("GSM identity: ") +
                           (r.identity.isEmpty() ? no_figure(a, QStringLiteral("identity"))
                                                 : r.identity.join(QStringLiteral(", ")));
        } else if (a.query == QLatin1String("AT+CPIN?")) {
            r.sim = decoded(a, QStringLiteral("+CPIN:"), gsm::decode_cpin);
            // Read from the final answer, so a +CME ERROR is kept even though no +CPIN: line came.
            r.sim_error = gsm::decode_cme(a.final_answer);
            r.lines << figure(QStringLiteral("GSM SIM"), a, QStringLiteral("+CPIN:"),
                              gsm::decode_cpin, gsm::sim_text);
        } else if (a.query == QLatin1String("AT+CSQ")) {
            r.signal = decoded(a, QStringLiteral("+CSQ:"), gsm::decode_csq);
            r.lines << signal_line(a);
        } else if (a.query == QLatin1String("AT+CREG?")) {
            r.registration = decoded(a, QStringLiteral("+CREG:"), gsm::decode_creg);
            r.lines << figure(QStringLiteral("GSM network"), a, QStringLiteral("+CREG:"),
                              gsm::decode_creg, gsm::registration_text);
        } else if (a.query == QLatin1String("AT+COPS?")) {
            r.network_operator = decoded(a, QStringLiteral("+COPS:"), gsm::decode_cops);
            r.lines << figure(QStringLiteral("GSM operator"), a, QStringLiteral("+COPS:"),
                              gsm::decode_cops, operator_text);
        } else if (kIdentityQueries.contains(a.query)) {
            // Collected here and reported by identity_line() below, after the group's last answer.
            identity_asked.push_back(&a);
        } else if (a.query == QLatin1String("AT+CSCA?")) {
            r.sms_centre = decoded(a, QStringLiteral("+CSCA:"), gsm::decode_csca);
            r.lines << figure(QStringLiteral("GSM SMS centre"), a, QStringLiteral("+CSCA:"),
                              gsm::decode_csca, centre_text, true);
        } else if (a.query == QLatin1String("AT+CPMS?")) {
            r.sms_memory = decoded(a, QStringLiteral("+CPMS:"), gsm::decode_cpms);
            r.lines << figure(QStringLiteral("GSM SMS memory"), a, QStringLiteral("+CPMS:"),
                              gsm::decode_cpms, gsm::sms_memory_text, true);
        } else if (a.query == QLatin1String("AT+CBC")) {
            r.supply = decoded(a, QStringLiteral("+CBC:"), gsm::decode_cbc);
            r.lines << figure(QStringLiteral("GSM supply"), a, QStringLiteral("+CBC:"),
                              gsm::decode_cbc, gsm::supply_text, true);
        }
        // Checked for every answer whatever its query, so a SIM fault reported to any SMS query
        // sets the flag.
        if (const auto cms = gsm::decode_cms(a.final_answer); cms && cms->sim_fault()) {
            r.sms_sim_fault = true;
        }
        // The SIM identity is one line, after the last of its queries.
        if (kIdentityQueries.contains(a.query) &&
            (i + 1 == answers.size() || !kIdentityQueries.contains(answers[i + 1].query))) {
            r.lines << identity_line(identity_asked, r.iccid);
        }
    }
    return r;
}

std::vector<Gsm_problem> gsm_problems(const Gsm_report& r) {
    std::vector<Gsm_problem> out;
    // An engine that did not answer AT yields no problems; the verdict and summary say so on their
    // own.
    if (!r.engine_answered) return out;
    if (r.sms_memory && r.sms_memory->receiving().full())
        out.push_back(Gsm_problem::sms_memory_full);
    // SIM and registration count as problems also when unknown; the centre, signal, supply and
    // memory count only when decoded.
    if (!r.sim_ready()) out.push_back(Gsm_problem::sim);
    if (!r.registered()) out.push_back(Gsm_problem::registration);
    if (r.sms_centre && !r.sms_centre->known()) out.push_back(Gsm_problem::no_sms_centre);
    if (r.signal && r.signal->verdict() == gsm::Signal::Verdict::too_weak) {
        out.push_back(Gsm_problem::signal);
    }
    if (r.supply && r.supply->low()) out.push_back(Gsm_problem::supply_low);
    return out;
}

QString problem_word(Gsm_problem p) {
    switch (p) {
        case Gsm_problem::sms_memory_full:
            return QStringLiteral("sms-memory-full");
        case Gsm_problem::sim:
            return QStringLiteral("sim");
        case Gsm_problem::registration:
            return QStringLiteral("registration");
        case Gsm_problem::no_sms_centre:
            return QStringLiteral("no-sms-centre");
        case Gsm_problem::signal:
            return QStringLiteral("signal");
        case Gsm_problem::supply_low:
            // supply_low breaks out so the return after the switch also covers any value outside
            // the enum.
            break;
    }
    return QStringLiteral("supply-low");
}

QString problem_text(Gsm_problem p, const Gsm_report& r) {
    switch (p) {
        case Gsm_problem::sms_memory_full:
            return QStringLiteral("SMS memory full");
        case Gsm_problem::sim:
            return r.sim_absent() ? QStringLiteral("no SIM") : QStringLiteral("SIM not ready");
        case Gsm_problem::registration:
            return QStringLiteral("not registered");
        case Gsm_problem::no_sms_centre:
            return QStringLiteral("no SMS centre");
        case Gsm_problem::signal:
            return QStringLiteral("signal too weak");
        case Gsm_problem::supply_low:
            break;
    }
    return QStringLiteral("supply low");
}

// Only signal and supply_low are threats; every other problem stops the board.
bool stops_the_board(Gsm_problem p) {
    return p != Gsm_problem::signal && p != Gsm_problem::supply_low;
}

QString gsm_verdict(const Gsm_report& r) {
    if (!r.engine_answered) return QStringLiteral("the GSM engine did not answer");
    QStringList parts;
    bool weak = false;
    for (const Gsm_problem p : gsm_problems(r)) {
        parts << problem_text(p, r);
        weak = weak || p == Gsm_problem::signal;
    }
    // A listed weak signal already gives the verdict, so the signal's own verdict is added only
    // otherwise, e.g. a SIM problem with a known signal gives "no SIM; " followed by that signal's
    // verdict text.
    if (!weak) {
        parts << (r.signal && r.signal->known() ? gsm::verdict_text(r.signal->verdict())
                                                : QStringLiteral("signal not known"));
    }
    return parts.join(QStringLiteral("; "));
}

QString gsm_summary(const Gsm_report& r) {
    if (!r.engine_answered) return QStringLiteral("the GSM engine did not answer");
    QStringList parts;
    // The SIM part falls back from the decoded state to the +CME ERROR's meaning, then to not
    // known.
    parts << (r.sim         ? QStringLiteral("SIM ") + gsm::sim_text(*r.sim)
              : r.sim_error ? gsm::cme_text(*r.sim_error)
                            : QStringLiteral("SIM state not known"));
    parts << (r.registration ? gsm::registration_text(*r.registration)
                             : QStringLiteral("registration not known"));
    // An operator without a name adds nothing here, while figure() prints "none" for it.
    if (r.network_operator && !r.network_operator->name.isEmpty()) {
        parts << QStringLiteral("operator ") + r.network_operator->name;
    }
    parts << QStringLiteral("signal ") +
                 (r.signal ? gsm::signal_text(*r.signal) : QStringLiteral("not known"));
    QStringList problems;
    for (const Gsm_problem p : gsm_problems(r)) problems << problem_word(p);
    // Example: problems sim and signal give "problems: sim signal".
    if (!problems.isEmpty()) parts << QStringLiteral("problems: ") + problems.join(u' ');
    return parts.join(QStringLiteral(", "));
}
