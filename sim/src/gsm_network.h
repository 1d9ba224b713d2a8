#pragma once
// The GSM network as the board's engine sees it: signal, SIM card, registration and operator.
// The signal and the registration may change with the board's uptime (time since its start or
// last reset) and with the number of AT+CSQ queries, so a reset plays the same story again.
#include <chrono>
#include <string>
#include <variant>

namespace sim {

inline constexpr int kRssiMax = 31;
inline constexpr int kRssiUnknown = 99;  // AT+CSQ's "not known or not detectable"

struct Fixed_signal {
    int rssi = 21;
    bool operator==(const Fixed_signal&) const = default;
};
// From `from` to `to`, one step every step_seconds, then stays at `to`.
struct Ramp_signal {
    int from = 0;
    int to = 0;
    int step_seconds = 1;
    bool operator==(const Ramp_signal&) const = default;
};
// centre, plus or minus up to width, pseudo-random but the same on every run.
struct Noisy_signal {
    int centre = 0;
    int width = 0;
    bool operator==(const Noisy_signal&) const = default;
};
// rssi, but every `every`-th query answers kRssiUnknown.
struct Dropping_signal {
    int rssi = 0;
    int every = 1;
    bool operator==(const Dropping_signal&) const = default;
};
using Signal_script = std::variant<Fixed_signal, Ramp_signal, Noisy_signal, Dropping_signal>;

enum class Sim_card { ready, pin, puk, absent };

// The values are AT+CREG's status codes.
enum class Registration { home = 1, searching = 2, denied = 3, roaming = 5 };

struct Registration_script {
    Registration state = Registration::home;
    std::chrono::milliseconds search_first{0};  // searching this long after start, then state
    bool operator==(const Registration_script&) const = default;
};

// Which of the three SIM identity commands the engine knows; the other two answer ERROR.
enum class Iccid_command { ccid, qccid, scid };

// What the network answers a USSD request.
struct Ussd_reply {
    std::string text = "Your balance is 5.00 DEMO";
    bool ucs2 = false;  // the text as hexadecimal UCS2, data coding scheme 72
    bool asks = false;  // m=1: the network waits for an answer (a menu)
};

struct Gsm_network {
    Signal_script signal = Fixed_signal{};
    Sim_card sim = Sim_card::ready;
    Registration_script registration{};
    std::string operator_name = "DEMO NET";
    int sms_used = 3;  // the SIM's SMS memory, the same for all three storages
    int sms_total = 30;
    std::string sms_centre = "+15550100000";  // empty: none stored on the SIM
    int supply_mv = 4100;
    std::string iccid = "8944500102198304826";
    Iccid_command iccid_command = Iccid_command::ccid;
    Ussd_reply ussd;
    // Answers as real engines write them: bare location fields with the engine's own
    // +CREG report inside the answer, start-up reports inside ATI's answer, no blank after
    // the colons.
    bool real_forms = false;
    std::string first_sms = "IN1 ALARM";  // the text AT+CMGR=1 reads (any bytes but CR, LF)
};

// The rssi the query-th AT+CSQ (counting from 1) answers at this uptime.
int signal_rssi(const Signal_script& signal, std::chrono::milliseconds uptime, int query);

Registration registration_at(const Registration_script& script, std::chrono::milliseconds uptime);

}  // namespace sim
