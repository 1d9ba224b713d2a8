// The answer lines and their codes are those of 3GPP TS 27.007 (+CSQ, +CREG, +CPIN, +COPS and
// the +CME ERROR result codes).
#include "gsm/gsm_decode.h"

namespace gsm {
namespace {

// The rest of the line after its prefix ("+CSQ:"), blanks around it dropped; nothing when the
// line is some other answer.
std::optional<QString> after_prefix(const QString& line, QLatin1String prefix) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(prefix)) return std::nullopt;
    return trimmed.mid(prefix.size()).trimmed();
}

// A plain decimal number: digits only, no sign. At most nine digits, so that it always fits an
// int: a longer run is a garbled line, not a large value.
std::optional<int> number(const QString& text) {
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        value = value * 10 + (u - u'0');
    }
    return value;
}

// The fields between the commas, each trimmed. A comma inside double quotes (an operator's name)
// does not split; an unclosed quote is a garbled line.
std::optional<QStringList> fields(const QString& text) {
    QStringList out;
    QString field;
    bool in_quotes = false;
    for (const QChar c : text) {
        if (c == u'"') in_quotes = !in_quotes;
        if (c == u',' && !in_quotes) {
            out << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    if (in_quotes) return std::nullopt;
    out << field.trimmed();
    return out;
}

// The text between the quotes of a field such as "00C3"; nothing for a field not in quotes.
std::optional<QString> unquoted(const QString& field) {
    if (field.size() < 2 || !field.startsWith(u'"') || !field.endsWith(u'"') ||
        field.count(u'"') != 2) {
        return std::nullopt;
    }
    return field.mid(1, field.size() - 2);
}

}  // namespace

int Signal::bars() const {
    if (!known() || rssi <= 2) return 0;
    if (rssi >= 12) return 4;
    if (rssi >= 8) return 3;
    if (rssi >= 5) return 2;
    return 1;
}

Signal::Verdict Signal::verdict() const {
    if (!known()) return Verdict::unknown;
    if (rssi < 10) return Verdict::too_weak;
    if (rssi < 15) return Verdict::marginal;
    return Verdict::good;
}

std::optional<Signal> decode_csq(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+CSQ:"));
    if (!rest) return std::nullopt;
    const auto parts = fields(*rest);
    if (!parts || parts->size() != 2) return std::nullopt;
    const auto rssi = number(parts->at(0));
    const auto ber = number(parts->at(1));
    if (!rssi || !ber) return std::nullopt;
    // 32-98 are not used; above 99 belongs to other radio technologies than this engine's.
    if (*rssi > 31 && *rssi != 99) return std::nullopt;
    if (*ber > 7 && *ber != 99) return std::nullopt;
    return Signal{*rssi, *ber};
}

QString signal_text(const Signal& s) {
    if (!s.known()) return QStringLiteral("not known");
    // The ends of the scale stand for everything beyond them.
    QString level = QStringLiteral("%1 dBm").arg(s.dbm());
    if (s.rssi == 0) level += QStringLiteral(" or less");
    if (s.rssi == 31) level += QStringLiteral(" or more");
    return QStringLiteral("%1, %2 of 5 bars, %3")
        .arg(level)
        .arg(s.bars())
        .arg(verdict_text(s.verdict()));
}

QString verdict_text(Signal::Verdict v) {
    switch (v) {
        case Signal::Verdict::too_weak:
            return QStringLiteral("too weak for reliable SMS");
        case Signal::Verdict::marginal:
            return QStringLiteral("marginal");
        case Signal::Verdict::good:
            return QStringLiteral("good");
        case Signal::Verdict::unknown:
            break;
    }
    return QStringLiteral("not known");
}

std::optional<Registration> decode_creg(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+CREG:"));
    if (!rest) return std::nullopt;
    const auto parts = fields(*rest);
    if (!parts) return std::nullopt;
    // The answer to the query starts with the report setting n; the unasked report ("+CREG:
    // stat" or "+CREG: stat,"lac","ci"") starts with the state itself.
    const qsizetype at = (parts->size() == 1 || unquoted(parts->at(1))) ? 0 : 1;
    if (at == 1 && !number(parts->at(0))) return std::nullopt;
    const auto stat = number(parts->at(at));
    if (!stat) return std::nullopt;
    // After the state: nothing, or the area and cell in quotes and perhaps the technology.
    const qsizetype extra = parts->size() - at - 1;
    if (extra != 0 && extra != 2 && extra != 3) return std::nullopt;
    if (extra >= 2 && (!unquoted(parts->at(at + 1)) || !unquoted(parts->at(at + 2)))) {
        return std::nullopt;
    }
    if (extra == 3 && !number(parts->at(at + 3))) return std::nullopt;
    return Registration{*stat};
}

QString registration_text(const Registration& r) {
    switch (r.stat) {
        case 0:
            return QStringLiteral("not registered");
        case 1:
            return QStringLiteral("registered (home)");
        case 2:
            return QStringLiteral("searching");
        case 3:
            return QStringLiteral("registration denied");
        case 4:
            return QStringLiteral("unknown");
        case 5:
            return QStringLiteral("registered (roaming)");
    }
    return QStringLiteral("stat %1").arg(r.stat);
}

std::optional<Sim_state> decode_cpin(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+CPIN:"));
    if (!rest || rest->isEmpty()) return std::nullopt;
    return Sim_state{*rest};
}

QString sim_text(const Sim_state& s) {
    struct Entry {
        const char* code;
        const char* text;
    };
    // "PH-NS" is how older engines spell the network subset ("PH-NETSUB").
    static const Entry entries[] = {
        {"READY", "ready"},
        {"SIM PIN", "PIN required"},
        {"SIM PUK", "PUK required"},
        {"PH-SIM PIN", "phone-to-SIM PIN required"},
        {"PH-FSIM PIN", "phone-to-first-SIM PIN required"},
        {"PH-FSIM PUK", "phone-to-first-SIM PUK required"},
        {"SIM PIN2", "PIN2 required"},
        {"SIM PUK2", "PUK2 required"},
        {"PH-NET PIN", "network personalisation PIN required"},
        {"PH-NET PUK", "network personalisation PUK required"},
        {"PH-NETSUB PIN", "network subset personalisation PIN required"},
        {"PH-NETSUB PUK", "network subset personalisation PUK required"},
        {"PH-NS PIN", "network subset personalisation PIN required"},
        {"PH-NS PUK", "network subset personalisation PUK required"},
        {"PH-SP PIN", "service provider personalisation PIN required"},
        {"PH-SP PUK", "service provider personalisation PUK required"},
        {"PH-CORP PIN", "corporate personalisation PIN required"},
        {"PH-CORP PUK", "corporate personalisation PUK required"},
    };
    for (const Entry& e : entries) {
        if (s.code == QLatin1String(e.code)) return QString::fromLatin1(e.text);
    }
    return s.code;
}

std::optional<Cme_error> decode_cme(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+CME ERROR:"));
    if (!rest || rest->isEmpty()) return std::nullopt;
    if (const auto code = number(*rest)) return Cme_error{*code, {}};
    // With verbose errors switched on (AT+CMEE=2) the engine writes the text instead.
    if (rest->front().isLetter()) return Cme_error{-1, *rest};
    return std::nullopt;
}

QString cme_text(const Cme_error& e) {
    if (!e.text.isEmpty()) return e.text;
    switch (e.code) {
        case 10:
            return QStringLiteral("SIM not inserted");
        case 11:
            return QStringLiteral("SIM PIN required");
        case 12:
            return QStringLiteral("SIM PUK required");
        case 13:
            return QStringLiteral("SIM failure");
        case 14:
            return QStringLiteral("SIM busy");
        case 15:
            return QStringLiteral("SIM wrong");
        case 30:
            return QStringLiteral("no network service");
        case 31:
            return QStringLiteral("network timeout");
        case 32:
            return QStringLiteral("emergency calls only");
    }
    return QStringLiteral("error %1").arg(e.code);
}

std::optional<Operator> decode_cops(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+COPS:"));
    if (!rest) return std::nullopt;
    const auto parts = fields(*rest);
    if (!parts) return std::nullopt;
    const auto mode = number(parts->at(0));
    if (!mode || *mode > 4) return std::nullopt;
    // "+COPS: 0": no operator chosen yet.
    if (parts->size() == 1) return Operator{*mode, {}};
    if (parts->size() != 3 && parts->size() != 4) return std::nullopt;
    // The format (long name, short name or number) does not change how the name is shown.
    const auto format = number(parts->at(1));
    const auto name = unquoted(parts->at(2));
    if (!format || *format > 2 || !name) return std::nullopt;
    if (parts->size() == 4 && !number(parts->at(3))) return std::nullopt;
    return Operator{*mode, *name};
}

}  // namespace gsm
