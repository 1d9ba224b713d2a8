// The answer lines and their codes are those of 3GPP TS 27.007 (+CSQ, +CREG, +CPIN, +COPS and
// the +CME ERROR result codes).
#include "gsm/gsm_decode.h"

#include "gsm/answer_fields.h"

namespace gsm {
namespace {
using fields::after_prefix;
using fields::number;
using fields::unquoted;

// A registration state as engines write it: a short decimal number (some pad it with zeros,
// "001"). A location area code is four hexadecimal digits, so it never looks like one.
std::optional<int> state_number(const QString& field) {
    const QString text = fields::bare(field).trimmed();
    if (text.size() > 3) return std::nullopt;
    return number(text);
}

// The fields of a +CREG line after its prefix; a stray quote does not hide the state.
QStringList creg_fields(const QString& rest) {
    if (const auto parts = fields::split(rest)) return *parts;
    QStringList parts = rest.split(u',');
    for (QString& p : parts) p = p.trimmed();
    return parts;
}

// +CME ERROR: n and +CMS ERROR: n, or with verbose errors switched on (AT+CMEE=2) the text
// the engine writes instead of the number.
template <class Error>
std::optional<Error> decode_error(const QString& line, QLatin1String prefix) {
    const auto rest = after_prefix(line, prefix);
    if (!rest || rest->isEmpty()) return std::nullopt;
    if (const auto code = number(*rest)) return Error{*code, {}};
    if (rest->front().isLetter()) return Error{-1, *rest};
    return std::nullopt;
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
    const auto parts = fields::split(*rest);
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
    const QStringList parts = creg_fields(*rest);
    // "+CREG: n,stat...": the report setting n, then the state; anything after that is the
    // location, in whatever form the engine writes it.
    if (parts.size() < 2 || !state_number(parts.at(0))) return std::nullopt;
    const auto stat = state_number(parts.at(1));
    if (!stat) return std::nullopt;
    return Registration{*stat};
}

bool is_unsolicited(const QString& line) {
    const QString t = line.trimmed();
    static const char* const whole[] = {"RING", "Call Ready",   "SMS Ready",
                                        "RDY",  "+CPIN: READY", "+CPIN:READY"};
    for (const char* w : whole) {
        if (t == QLatin1String(w)) return true;
    }
    static const char* const prefixes[] = {
        "+CLIP:", "+CMTI:", "+CUSD:", "^SRVST:", "+CGREG:", "+CEREG:"};
    for (const char* p : prefixes) {
        if (t.startsWith(QLatin1String(p))) return true;
    }
    // "+CREG: stat[,lac,ci[,AcT]]": one, three or four fields, the second (if any) the
    // location, never a state number.
    const auto rest = after_prefix(t, QLatin1String("+CREG:"));
    if (!rest) return false;
    const QStringList parts = creg_fields(*rest);
    if (!state_number(parts.at(0))) return false;
    if (parts.size() == 1) return true;
    return (parts.size() == 3 || parts.size() == 4) && !state_number(parts.at(1));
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
        case 6:
            return QStringLiteral("registered for SMS only (home)");
        case 7:
            return QStringLiteral("registered for SMS only (roaming)");
        case 8:
            return QStringLiteral("emergency services only");
        case 9:
            return QStringLiteral("registered (home, CSFB not preferred)");
        case 10:
            return QStringLiteral("registered (roaming, CSFB not preferred)");
    }
    return QStringLiteral("stat %1").arg(r.stat);
}

std::optional<Sim_state> decode_cpin(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+CPIN:"));
    if (!rest) return std::nullopt;
    // Some engines quote the state: +CPIN: "SIM PIN".
    const QString code = fields::bare(*rest).trimmed();
    if (code.isEmpty() || code.contains(u'"')) return std::nullopt;
    return Sim_state{code};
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
    return decode_error<Cme_error>(line, QLatin1String("+CME ERROR:"));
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

std::optional<Cms_error> decode_cms(const QString& line) {
    return decode_error<Cms_error>(line, QLatin1String("+CMS ERROR:"));
}

QString cms_text(const Cms_error& e) {
    if (!e.text.isEmpty()) return e.text;
    switch (e.code) {
        case 310:
            return QStringLiteral("SIM not inserted");
        case 311:
            return QStringLiteral("SIM PIN required");
        case 312:
            return QStringLiteral("PH-SIM PIN required");
        case 313:
            return QStringLiteral("SIM failure");
        case 314:
            return QStringLiteral("SIM busy");
        case 315:
            return QStringLiteral("SIM wrong");
        case 316:
            return QStringLiteral("SIM PUK required");
        case 322:
            return QStringLiteral("memory full");
        case 330:
            return QStringLiteral("SMS centre address unknown");
        case 331:
            return QStringLiteral("no network service");
        case 332:
            return QStringLiteral("network timeout");
    }
    return QStringLiteral("error %1").arg(e.code);
}

std::optional<Operator> decode_cops(const QString& line) {
    const auto rest = after_prefix(line, QLatin1String("+COPS:"));
    if (!rest) return std::nullopt;
    const auto parts = fields::split(*rest);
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
