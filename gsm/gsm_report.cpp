#include "gsm/gsm_report.h"

#include <algorithm>

namespace {
const QString kNoAnswer = QStringLiteral("no answer within 3 s");

// The line of the answer that begins with prefix; empty when there is none.
QString answer_line(const Query_answer& a, const QString& prefix) {
    const auto line = std::find_if(a.lines.begin(), a.lines.end(),
                                   [&](const QString& l) { return l.startsWith(prefix); });
    return line == a.lines.end() ? QString() : *line;
}

// Why an answer gave no figure: no answer, a refusal (with its meaning), or no line of the
// expected kind.
QString no_figure(const Query_answer& a, const QString& prefix) {
    if (!a.sent) return QStringLiteral("not sent, the port refused the write");
    if (a.final_answer.isEmpty()) return kNoAnswer;
    if (const auto cme = gsm::decode_cme(a.final_answer)) {
        return a.final_answer + QStringLiteral(" = ") + gsm::cme_text(*cme);
    }
    if (a.final_answer != QLatin1String("OK")) return a.final_answer;
    return QStringLiteral("no ") + prefix.trimmed() + QStringLiteral(" line in the answer");
}

// "label: +XXX: ... = meaning", or why there is none; decode returns the meaning of a line.
template <typename Decode>
QString figure(const QString& label, const Query_answer& a, const QString& prefix, Decode decode) {
    const QString line = answer_line(a, prefix);
    if (line.isEmpty()) return label + QStringLiteral(": ") + no_figure(a, prefix);
    const std::optional<QString> meaning = decode(line);
    return label + QStringLiteral(": ") + line + QStringLiteral(" = ") +
           meaning.value_or(QStringLiteral("not understood"));
}

template <typename T>
std::optional<QString> text_of(const std::optional<T>& value, QString (*text)(const T&)) {
    if (!value) return std::nullopt;
    return text(*value);
}

QString operator_text(const gsm::Operator& o) {
    return o.name.isEmpty() ? QStringLiteral("none") : o.name;
}
}  // namespace

const QStringList& gsm_check_queries() {
    static const QStringList queries{"AT", "ATI", "AT+CPIN?", "AT+CSQ", "AT+CREG?", "AT+COPS?"};
    return queries;
}

QString signal_line(const Query_answer& a) {
    return figure(
        QStringLiteral("GSM signal"), a, QStringLiteral("+CSQ:"),
        [](const QString& line) { return text_of(gsm::decode_csq(line), gsm::signal_text); });
}

Gsm_report gsm_report(const std::vector<Query_answer>& answers) {
    Gsm_report r;
    for (const Query_answer& a : answers) {
        if (a.query == QLatin1String("AT")) {
            r.engine_answered = a.final_answer == QLatin1String("OK");
            r.lines << QStringLiteral("GSM engine: ") +
                           (r.engine_answered ? QStringLiteral("answers (OK)") : no_figure(a, {}));
        } else if (a.query == QLatin1String("ATI")) {
            if (a.final_answer == QLatin1String("OK"))
                r.identity = a.lines.mid(0, a.lines.size() - 1);
            r.lines << QStringLiteral("GSM identity: ") +
                           (r.identity.isEmpty() ? no_figure(a, QStringLiteral("identity"))
                                                 : r.identity.join(QStringLiteral(", ")));
        } else if (a.query == QLatin1String("AT+CPIN?")) {
            r.sim = gsm::decode_cpin(answer_line(a, QStringLiteral("+CPIN:")));
            r.sim_error = gsm::decode_cme(a.final_answer);
            r.lines << figure(
                QStringLiteral("GSM SIM"), a, QStringLiteral("+CPIN:"),
                [](const QString& line) { return text_of(gsm::decode_cpin(line), gsm::sim_text); });
        } else if (a.query == QLatin1String("AT+CSQ")) {
            r.signal = gsm::decode_csq(answer_line(a, QStringLiteral("+CSQ:")));
            r.lines << signal_line(a);
        } else if (a.query == QLatin1String("AT+CREG?")) {
            r.registration = gsm::decode_creg(answer_line(a, QStringLiteral("+CREG:")));
            r.lines << figure(QStringLiteral("GSM network"), a, QStringLiteral("+CREG:"),
                              [](const QString& line) {
                                  return text_of(gsm::decode_creg(line), gsm::registration_text);
                              });
        } else if (a.query == QLatin1String("AT+COPS?")) {
            r.network_operator = gsm::decode_cops(answer_line(a, QStringLiteral("+COPS:")));
            r.lines << figure(
                QStringLiteral("GSM operator"), a, QStringLiteral("+COPS:"),
                [](const QString& line) { return text_of(gsm::decode_cops(line), operator_text); });
        }
    }
    return r;
}

QString gsm_summary(const Gsm_report& r) {
    if (!r.engine_answered) return QStringLiteral("the GSM engine did not answer");
    QStringList parts;
    parts << (r.sim         ? QStringLiteral("SIM ") + gsm::sim_text(*r.sim)
              : r.sim_error ? gsm::cme_text(*r.sim_error)
                            : QStringLiteral("SIM state not known"));
    parts << (r.registration ? gsm::registration_text(*r.registration)
                             : QStringLiteral("registration not known"));
    if (r.network_operator && !r.network_operator->name.isEmpty()) {
        parts << QStringLiteral("operator ") + r.network_operator->name;
    }
    parts << QStringLiteral("signal ") +
                 (r.signal ? gsm::signal_text(*r.signal) : QStringLiteral("not known"));
    return parts.join(QStringLiteral(", "));
}
