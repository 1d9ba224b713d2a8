/*
 * Turns one AT command line into the simulated GSM engine's answer. answer_at_command trims and
 * upper-cases the line, matches it against a fixed set of commands, and hands each one to a small
 * builder; every builder formats its lines through plain, which ends each line with CR LF. The
 * At_session carries echo, message format, the next message reference and the AT+CSQ count from
 * call to call. The Gsm_network and the uptime decide the SIM, signal, registration, SMS and USSD
 * answers. AT+CMGS returns a bare prompt with wants_sms set, and the caller then finishes the
 * exchange with answer_sms_sent or answer_sms_abandoned.
 */
#include "at_engine.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace sim {

namespace {

constexpr std::string_view kOk = "OK";
constexpr std::string_view kError = "ERROR";
constexpr std::string_view kImei = "350000112345679";
constexpr std::string_view kImsi = "001010123456789";
constexpr std::string_view kSmsPrompt = "> ";

// Every line, the last included, gets its own CR LF; an empty list gives an empty string.
std::string answer_lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (const std::string_view line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// An ordinary answer: no SMS prompt and no address.
At_answer plain(std::initializer_list<std::string_view> lines) {
    return {answer_lines(lines), false, {}};
}

std::string upper(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values,
    // which would be undefined.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string_view strip_quotes(std::string_view s) {
    s = trim_blanks(s);
    // Only a matching pair of quotes is removed, so a lone quote at one end stays in the text.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

At_answer message_list() {
    return plain({"+CMGL: 1,\"REC READ\",\"+15550100001\",,\"26/12/08,09:15:00+04\"", "IN1 ALARM",
                  "+CMGL: 2,\"REC UNREAD\",\"+15550100002\",,\"26/12/09,11:30:00+04\"", "6157 s",
                  kOk});
}

// The two stored messages of AT+CMGL; the first one's text can be chosen.
At_answer read_message(std::string_view index, const Gsm_network& network) {
    if (index == "1") {
        return plain({"+CMGR: \"REC READ\",\"+15550100001\",,\"26/12/08,09:15:00+04\"",
                      network.first_sms, kOk});
    }
    if (index == "2") {
        return plain(
            {"+CMGR: \"REC UNREAD\",\"+15550100002\",,\"26/12/09,11:30:00+04\"", "6157 s", kOk});
    }
    return plain({"+CMS ERROR: 321"});  // invalid memory index
}

At_answer signal_quality(int rssi, bool real_forms) {
    // The bit error rate is not known either when the signal is not.
    const int ber = rssi == kRssiUnknown ? kRssiUnknown : 0;
    // The two forms differ only by the space after the colon: rssi 20 gives "+CSQ:20,0" in the
    // real form and "+CSQ: 20,0" otherwise.
    const std::string prefix = real_forms ? "+CSQ:" : "+CSQ: ";
    return plain({prefix + std::to_string(rssi) + "," + std::to_string(ber), kOk});
}

At_answer sim_status(Sim_card sim, bool real_forms) {
    switch (sim) {
        case Sim_card::ready:
            return plain({real_forms ? "+CPIN:READY" : "+CPIN: READY", kOk});
        case Sim_card::pin:
            return plain({"+CPIN: SIM PIN", kOk});
        case Sim_card::puk:
            return plain({"+CPIN: SIM PUK", kOk});
        case Sim_card::absent:
            return plain({"+CME ERROR: 10"});  // SIM not inserted
    }
    return plain({kError});
}

At_answer registration_status(Registration state, bool real_forms) {
    // The number reported is the Registration enumerator's underlying value.
    const std::string stat = std::to_string(static_cast<int>(state));
    if (!real_forms) return plain({"+CREG: 0," + stat, kOk});
    // The engine's own report of the same state arrives in the middle of the answer.
    return plain({"+CREG: " + stat + ",8BE3,2BAF", "+CREG: 2," + stat + ",8BE3,2BAF", kOk});
}

bool sim_works(Sim_card sim) {
    return sim == Sim_card::ready;
}

// The SMS queries end on +CMS ERROR when the SIM is missing or locked.
At_answer sms_sim_error(Sim_card sim) {
    // Only absent gives 310; a PIN or PUK lock gives 311.
    return plain({sim == Sim_card::absent ? "+CMS ERROR: 310" : "+CMS ERROR: 311"});
}

At_answer sms_memory(const Gsm_network& n) {
    if (!sim_works(n.sim)) return sms_sim_error(n.sim);
    const std::string one =
        "\"SM\"," + std::to_string(n.sms_used) + "," + std::to_string(n.sms_total);
    // The same used and total counts are repeated for all three memory slots.
    return plain({"+CPMS: " + one + "," + one + "," + one, kOk});
}

At_answer sms_centre(const Gsm_network& n) {
    if (!sim_works(n.sim)) return sms_sim_error(n.sim);
    // With no centre set, an empty number of type 129 is reported; a set centre is reported with
    // type 145.
    if (n.sms_centre.empty()) return plain({"+CSCA: \"\",129", kOk});
    return plain({"+CSCA: \"" + n.sms_centre + "\",145", kOk});
}

At_answer supply(const Gsm_network& n) {
    // The charge level as engines of this class estimate it from the voltage.
    const int percent = std::clamp((n.supply_mv - 3500) * 100 / 700, 0, 100);
    return plain({"+CBC: 0," + std::to_string(percent) + "," + std::to_string(n.supply_mv), kOk});
}

At_answer sim_identity(const Gsm_network& n, Iccid_command asked) {
    // Only the ICCID command this network is set up for gets an answer; the other two, or any of
    // them without a SIM, get ERROR.
    if (asked != n.iccid_command || n.sim == Sim_card::absent) return plain({kError});
    switch (asked) {
        case Iccid_command::ccid:
            return plain({n.iccid + "F", kOk});  // bare, padded as SIM800 does
        case Iccid_command::qccid:
            return plain({"+QCCID: " + n.iccid, kOk});
        case Iccid_command::scid:
            break;
    }
    // scid leaves the switch through its break and is answered here.
    return plain({"^SCID: " + n.iccid, kOk});
}

// The text (UTF-8, as given on the command line) as hexadecimal UCS2, four digits a
// character; a character beyond the first plane or a broken sequence becomes "?".
std::string ucs2_hex(std::string_view text) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        unsigned code = '?';
        std::size_t length = 1;
        // A four-byte lead byte or a stray continuation byte matches neither branch and stays a
        // one-byte "?".
        if (b < 0x80) {
            code = b;
        } else if ((b & 0xE0U) == 0xC0 || (b & 0xF0U) == 0xE0) {
            length = (b & 0xE0U) == 0xC0 ? 2 : 3;
            code = b & (length == 2 ? 0x1FU : 0x0FU);
            for (std::size_t k = 1; k < length; ++k) {
                // Reading past the end yields 0, which fails the continuation test, so a sequence
                // cut off at the end becomes "?".
                const auto c = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0U;
                if ((c & 0xC0U) != 0x80) {
                    code = '?';
                    // Consuming only the bytes before the bad one means that byte is decoded
                    // afresh: "\xC3A" gives "003F0041".
                    length = k;
                    break;
                }
                code = (code << 6U) | (c & 0x3FU);
            }
        }
        i += length;
        // Four digits per character, most significant first: 0xC3 0xA9 decodes to 0xE9 and gives
        // "00E9".
        for (const unsigned shift : {12U, 8U, 4U, 0U}) out += digits[(code >> shift) & 15U];
    }
    return out;
}

// OK at once, then the network's answer as the engine reports it.
At_answer ussd_request(const Gsm_network& n) {
    if (!sim_works(n.sim)) return plain({"+CME ERROR: 10"});
    const Ussd_reply& r = n.ussd;
    const std::string m = r.asks ? "1" : "0";
    // The coding scheme is 72 for the UCS2 hex form and 15 for plain text; the first field is 1
    // when the network expects a further reply.
    const std::string report = r.ucs2 ? "+CUSD: " + m + ",\"" + ucs2_hex(r.text) + "\",72"
                                      : "+CUSD: " + m + ",\"" + r.text + "\",15";
    // The empty line puts a blank CR LF between the OK and the +CUSD report.
    return plain({kOk, "", report});
}

// Only a registered engine knows its operator.
At_answer current_operator(Registration state, const std::string& name) {
    if (state != Registration::home && state != Registration::roaming) {
        return plain({"+COPS: 0", kOk});
    }
    return plain({"+COPS: 0,0,\"" + name + "\"", kOk});
}

At_answer active_profile(const At_session& session) {
    const std::string echo = session.echo ? "E1" : "E0";
    const std::string format = "+CMGF: " + std::to_string(session.message_format);
    return plain({"ACTIVE PROFILE:", echo + " Q0 V1 X4 &C1 &D1", format, kOk});
}

}  // namespace

At_answer answer_at_command(std::string_view raw_line, At_session& session,
                            const Gsm_network& network, std::chrono::milliseconds uptime) {
    const std::string_view line = trim_blanks(raw_line);
    // The upper-cased copy is used only for matching; arguments are cut from the trimmed line, so
    // an SMS address keeps its case.
    const std::string command = upper(line);
    // An empty At_answer has no text, so nothing at all is sent back.
    if (!command.starts_with("AT")) return {};

    if (command == "AT") return plain({kOk});
    if (command == "ATI") {
        if (network.real_forms) {
            return plain({"DEMO GSM ENGINE", "Call Ready", "Revision: SIM01", "SMS Ready", kOk});
        }
        return plain({"DEMO GSM ENGINE", "Revision: SIM01", kOk});
    }
    // A bare ATE counts as ATE0.
    if (command == "ATE0" || command == "ATE" || command == "ATE1") {
        session.echo = command == "ATE1";
        return plain({kOk});
    }
    if (command == "AT&V") return active_profile(session);
    if (command == "AT+CSQ") {
        // The count is incremented before the call, so the first query passes 1.
        return signal_quality(signal_rssi(network.signal, uptime, ++session.signal_queries),
                              network.real_forms);
    }
    // Registration is worked out once from the uptime and shared by AT+CREG? and AT+COPS?.
    const Registration registration = registration_at(network.registration, uptime);
    if (command == "AT+CREG?") return registration_status(registration, network.real_forms);
    if (command == "AT+COPS?") return current_operator(registration, network.operator_name);
    if (command == "AT+CGSN" || command == "AT+GSN") return plain({kImei, kOk});
    if (command == "AT+CIMI") return plain({kImsi, kOk});
    if (command == "AT+CMGF=0" || command == "AT+CMGF=1") {
        // The comparison above guarantees the last character is '0' or '1'.
        session.message_format = command.back() - '0';
        return plain({kOk});
    }
    if (command == "AT+CMGF?") {
        return plain({"+CMGF: " + std::to_string(session.message_format), kOk});
    }
    if (command == "AT+CMGF=?") return plain({"+CMGF: (0,1)", kOk});
    if (command == "AT+CPIN?") return sim_status(network.sim, network.real_forms);
    if (command == "AT+CBC") return supply(network);
    if (command == "AT+CCID") return sim_identity(network, Iccid_command::ccid);
    if (command == "AT+QCCID") return sim_identity(network, Iccid_command::qccid);
    if (command == "AT^SCID") return sim_identity(network, Iccid_command::scid);
    if (command == "AT+CPMS?") return sms_memory(network);
    if (command == "AT+CSCS?") return plain({"+CSCS: \"IRA\"", kOk});
    if (command == "AT+CUSD=2") return plain({kOk});
    // Any text after "AT+CUSD=1," gets the one configured reply; the code sent is not looked at.
    if (command.starts_with("AT+CUSD=1,")) return ussd_request(network);
    if (command == "AT+CCLK?") return plain({"+CCLK: \"26/12/09,12:00:00+04\"", kOk});
    if (command == "AT+CSCA?") return sms_centre(network);
    if (command == "AT+CMGL" || command.starts_with("AT+CMGL=")) return message_list();
    if (command.starts_with("AT+CMGR=")) {
        // Upper-casing keeps the length, so the prefix length cuts the original line at the right
        // place. The index must be exactly "1" or "2": "01" gets +CMS ERROR: 321.
        return read_message(trim_blanks(line.substr(std::string_view("AT+CMGR=").size())), network);
    }
    if (command.starts_with("AT+CMGD=")) return plain({kOk});
    if (command.starts_with("AT+CMGS=")) {
        const std::string_view address =
            strip_quotes(line.substr(std::string_view("AT+CMGS=").size()));
        // An empty address, including "" in quotes, gets ERROR and no prompt.
        if (address.empty()) return plain({kError});
        // The prompt has no CR LF; wants_sms tells the caller to collect the text up to Ctrl-Z or
        // ESC.
        return {std::string(kSmsPrompt), true, std::string(address)};
    }
    return plain({kError});
}

std::string answer_sms_sent(At_session& session) {
    // Post-increment: the first message sent reports 1 and the next reports 2.
    const std::string reference = "+CMGS: " + std::to_string(session.next_message_reference++);
    return answer_lines({reference, kOk});
}

std::string answer_sms_abandoned() {
    return answer_lines({kOk});
}

}  // namespace sim
