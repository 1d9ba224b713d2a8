#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The GSM engine's answers to the status queries, decoded for an installer (the tables of
// 3GPP TS 27.007: +CSQ, +CREG, +CPIN, +COPS and the +CME ERROR codes). Every decoder takes
// one received line as it came and answers nothing (std::nullopt) for a line that is not
// its answer or is garbled: a value is never made up.
namespace gsm {

// "+CSQ: rssi,ber"
struct Signal {
    int rssi = 99;  // 0-31, 99 not known
    int ber = 99;   // 0-7 (RXQUAL), 99 not known
    bool known() const { return rssi >= 0 && rssi <= 31; }
    // -113 + 2 x rssi (0 stands for -113 or less, 31 for -51 or more); only when known().
    int dbm() const { return -113 + 2 * rssi; }
    // 0 for rssi <= 2 or not known; 4 for >= 12; 3 for >= 8; 2 for >= 5; else 1.
    int bars() const;
    enum class Verdict { unknown, too_weak, marginal, good };
    // under 10 too weak for reliable SMS, 10-14 marginal, 15 and up good.
    Verdict verdict() const;
};
std::optional<Signal> decode_csq(const QString& line);
// "-77 dBm, 4 of 5 bars, good"; "not known" for 99; "-113 dBm or less", "-51 dBm or more"
// at the ends. (The bars are counted of 5 places: 0 to 4 filled.)
QString signal_text(const Signal& s);
QString verdict_text(Signal::Verdict v);  // "too weak for reliable SMS", "marginal", "good"

// The answer to AT+CREG?: "+CREG: n,stat[,lac,ci[,AcT]]". The state is the second field,
// whatever follows it (quoted, bare, blank or empty location fields, stray quotes). The
// engine's own report "+CREG: stat[,lac,ci[,AcT]]" is not the answer and gives nothing.
struct Registration {
    int stat = 4;
    // Home or roaming, also for SMS only (6, 7) and with CSFB not preferred (9, 10).
    bool registered() const {
        return stat == 1 || stat == 5 || stat == 6 || stat == 7 || stat == 9 || stat == 10;
    }
};
std::optional<Registration> decode_creg(const QString& line);
// 0 not registered, 1 registered (home), 2 searching, 3 registration denied, 4 unknown,
// 5 registered (roaming), 6-10 as named in 3GPP TS 27.007; any other number as "stat N".
QString registration_text(const Registration& r);

// A line the engine sends on its own, whenever it likes, also in the middle of a query's
// answer: RING, +CLIP, Call Ready, SMS Ready, RDY, +CPIN: READY, +CMTI, +CUSD, ^SRVST,
// +CGREG, +CEREG and the unasked "+CREG: stat[,lac,ci[,AcT]]".
bool is_unsolicited(const QString& line);

// "+CPIN: READY | SIM PIN | SIM PUK | PH-SIM PIN | PH-FSIM PIN | SIM PIN2 | SIM PUK2 | ..."
// (the older "PH-NS PIN" spellings too), with or without a blank after the colon, the state
// quoted or not.
struct Sim_state {
    QString code;  // as the engine wrote it, trimmed: "READY", "SIM PIN"
    bool ready() const { return code == QLatin1String("READY"); }
};
std::optional<Sim_state> decode_cpin(const QString& line);
// "ready", "PIN required", "PUK required", "phone-to-SIM PIN required", ... ; an unknown code
// as it stands.
QString sim_text(const Sim_state& s);

// "+CME ERROR: n" -> n (also a text form "+CME ERROR: SIM not inserted" -> -1 with text)
struct Cme_error {
    int code = -1;
    QString text;  // the text form, when the engine gave one
};
std::optional<Cme_error> decode_cme(const QString& line);
// 10 SIM not inserted, 11 SIM PIN required, 12 SIM PUK required, 13 SIM failure, 14 SIM busy,
// 15 SIM wrong, 30 no network service, 31 network timeout, 32 emergency calls only; any
// other code as "error N"; a text form as its text.
QString cme_text(const Cme_error& e);

// "+CMS ERROR: n" (3GPP TS 27.005), the SMS commands' final result beside +CME ERROR; also
// the text form.
struct Cms_error {
    int code = -1;
    QString text;
    // 310-316: the SIM is missing, locked, failing or busy.
    bool sim_fault() const { return code >= 310 && code <= 316; }
};
std::optional<Cms_error> decode_cms(const QString& line);
// 310 SIM not inserted, 311 SIM PIN required, 312 PH-SIM PIN required, 313 SIM failure,
// 314 SIM busy, 315 SIM wrong, 316 SIM PUK required, 322 memory full, 330 SMS centre address
// unknown, 331 no network service, 332 network timeout; any other code as "error N".
QString cms_text(const Cms_error& e);

// "+COPS: mode[,format,"operator"[,act]]" -> the operator's name; empty when none is given.
struct Operator {
    int mode = 0;
    QString name;
};
std::optional<Operator> decode_cops(const QString& line);

}  // namespace gsm
