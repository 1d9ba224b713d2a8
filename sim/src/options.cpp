/*
 * Turns the command-line words into Options, network settings included. parse_options walks the
 * words, splitting "--name=value" or else taking the next word as the value, handles the valueless
 * flags itself and passes the rest to apply. apply checks each value with small parsers and writes
 * it into Options or its network settings. The first error stops parsing and is returned with the
 * options gathered so far; --dir and --port are checked only at the end, and not when help was
 * asked. Fault texts are only collected here.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "byte_text.h"
#include "eeprom_image.h"

namespace sim {

const char* const kUsage =
    "usage: vimbo_sim --dir DIR --port N [--eeprom-size 1024|2048|4096] [--eeprom-image FILE]\n"
    "                 [--hwid ID] [--sign-on-byte HH] [--upload-out FILE] [--upload-lines N]\n"
    "                 [--delay-ms T] [--stay] [--quiet-lines] [--fault NAME[=ARGS]]...\n"
    "                 [--signal N|ramp:A-B/S|noise:C,W|drops:C/N] [--sim ready|pin|puk|absent]\n"
    "                 [--reg home|roaming|denied|searching|search-then-home:S]\n"
    "                 [--operator NAME] [--sms TEXT] [--slow-engine MS] [--sms-memory USED/TOTAL]\n"
    "                 [--sms-centre NUMBER|none] [--supply MV] [--iccid "
    "DIGITS[@ccid|@qccid|@scid]]\n"
    "                 [--ussd-reply [ucs2:][menu:]TEXT] [--real-forms]\n";

namespace {

// The whole text must be a decimal number inside [min, max]; "12a" and "" fail, and a minus sign
// parses but then meets the range check.
std::optional<int> to_int(std::string_view text, int min, int max) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

bool printable_word(std::string_view text) {
    // Bytes from 0x80 up fail either test, whether char is signed or not.
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c > ' ' && c < 0x7F; });
}

// The longest a script waits between its steps, in seconds.
constexpr int kMaxScriptSeconds = 3600;

std::optional<int> rssi(std::string_view text) {
    return to_int(text, 0, kRssiMax);
}

// "A<separator>B" split at the first separator.
std::optional<std::pair<std::string_view, std::string_view>> split(std::string_view text,
                                                                   char separator) {
    // Splits at the first separator only: "ramp:5-20/2" is cut at '/' into "5-20" and "2".
    const auto at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair{text.substr(0, at), text.substr(at + 1)};
}

// N, ramp:A-B/S, noise:C,W or drops:C/N.
std::optional<Signal_script> parse_signal(std::string_view text) {
    // A plain number is tried first; only 0 to 31 and 99 are accepted, so 40 is refused, while
    // words like "ramp:..." fail to_int and fall through.
    if (const auto fixed = to_int(text, 0, kRssiUnknown)) {
        if (*fixed > kRssiMax && *fixed != kRssiUnknown) return std::nullopt;
        return Fixed_signal{*fixed};
    }
    if (text.starts_with("ramp:")) {
        // '/' is split off before '-', and since levels cannot be negative the '-' is unambiguous;
        // "ramp:20-5/10" falls from 20 to 5, one step every 10 seconds.
        const auto ends_step = split(text.substr(5), '/');
        const auto ends = ends_step ? split(ends_step->first, '-') : std::nullopt;
        if (!ends) return std::nullopt;
        const auto from = rssi(ends->first);
        const auto to = rssi(ends->second);
        const auto step = to_int(ends_step->second, 1, kMaxScriptSeconds);
        if (!from || !to || !step) return std::nullopt;
        return Ramp_signal{*from, *to, *step};
    }
    if (text.starts_with("noise:")) {
        const auto parts = split(text.substr(6), ',');
        const auto centre = parts ? rssi(parts->first) : std::nullopt;
        // The width may reach 31 because noisy_rssi clamps the result to 0..31.
        const auto width = parts ? to_int(parts->second, 0, kRssiMax) : std::nullopt;
        if (!centre || !width) return std::nullopt;
        return Noisy_signal{*centre, *width};
    }
    if (text.starts_with("drops:")) {
        const auto parts = split(text.substr(6), '/');
        const auto level = parts ? rssi(parts->first) : std::nullopt;
        // every must be at least 1 because signal_rssi takes query % every.
        const auto every = parts ? to_int(parts->second, 1, 1 << 30) : std::nullopt;
        if (!level || !every) return std::nullopt;
        return Dropping_signal{*level, *every};
    }
    return std::nullopt;
}

std::optional<Sim_card> parse_sim_card(std::string_view text) {
    if (text == "ready") return Sim_card::ready;
    if (text == "pin") return Sim_card::pin;
    if (text == "puk") return Sim_card::puk;
    if (text == "absent") return Sim_card::absent;
    return std::nullopt;
}

std::optional<Registration_script> parse_registration(std::string_view text) {
    if (text == "home") return Registration_script{Registration::home};
    if (text == "roaming") return Registration_script{Registration::roaming};
    if (text == "denied") return Registration_script{Registration::denied};
    if (text == "searching") return Registration_script{Registration::searching};
    constexpr std::string_view kSearchThenHome = "search-then-home:";
    if (!text.starts_with(kSearchThenHome)) return std::nullopt;
    // "search-then-home:30" searches for 30 seconds, stored as 30000 ms, and then reports home.
    const auto seconds = to_int(text.substr(kSearchThenHome.size()), 1, kMaxScriptSeconds);
    if (!seconds) return std::nullopt;
    return Registration_script{Registration::home, std::chrono::seconds(*seconds)};
}

// It goes between quotes in +COPS: no quote in it, and no line end, which would cut the line.
// Other bytes are allowed: a network can name itself anything, escape sequences included.
bool operator_name(std::string_view text) {
    // An empty name is refused, since it would leave nothing between the quotes.
    return !text.empty() &&
           std::ranges::none_of(text, [](char c) { return c == '"' || c == '\r' || c == '\n'; });
}

// One line of its own in +CMGR's answer.
bool message_text(std::string_view text) {
    // An empty text is allowed here.
    return std::ranges::none_of(text, [](char c) { return c == '\r' || c == '\n'; });
}

bool digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// 18 to 22 digits, then where the engine answers it: AT+CCID (default), AT+QCCID or AT^SCID.
bool parse_iccid(std::string_view text, Gsm_network& n) {
    Iccid_command command = Iccid_command::ccid;
    // Anything after '@' other than the three command names is refused, and the digits are checked
    // only once the suffix is cut off.
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        const std::string_view via = text.substr(at + 1);
        if (via == "qccid") {
            command = Iccid_command::qccid;
        } else if (via == "scid") {
            command = Iccid_command::scid;
        } else if (via != "ccid") {
            return false;
        }
        text = text.substr(0, at);
    }
    if (!digits(text) || text.size() < 18 || text.size() > 22) return false;
    // The network is written only on success, so a refused value leaves the earlier ICCID in
    // place.
    n.iccid = text;
    n.iccid_command = command;
    return true;
}

// [ucs2:][menu:]TEXT; the text goes between quotes on the wire.
bool parse_ussd_reply(std::string_view text, Ussd_reply& reply) {
    // Resetting first keeps prefixes from an earlier --ussd-reply from carrying over.
    reply = Ussd_reply{};
    // Repeats until no prefix is left, so "menu:ucs2:TEXT" and "ucs2:menu:TEXT" both set both
    // flags.
    for (bool more = true; more;) {
        more = false;
        if (text.starts_with("ucs2:")) {
            reply.ucs2 = more = true;
            text.remove_prefix(5);
        }
        if (text.starts_with("menu:")) {
            reply.asks = more = true;
            text.remove_prefix(5);
        }
    }
    if (std::ranges::any_of(text, [](char c) {
            // c >= 0 lets bytes from 0x80 up through where char is signed, so only ASCII control
            // characters, quotes and line ends are refused.
            return c == '"' || c == '\r' || c == '\n' || (c >= 0 && c < ' ');
        })) {
        return false;
    }
    reply.text = text;
    return true;
}

// Applies one option that takes a value; returns an error text, empty on success.
std::string apply(Options& o, std::string_view name, const std::string& value) {
    if (name == "--dir") {
        if (value.empty()) return "--dir needs a folder";
        o.dir = value;
    } else if (name == "--port") {
        // Any value that is accepted here is non-negative, so the o.port < 0 test in parse_options
        // can only mean that --port was never given.
        const auto port = to_int(value, 0, 9999);
        if (!port) return "--port needs a number from 0 to 9999";
        o.port = *port;
    } else if (name == "--eeprom-size") {
        // The 1 << 20 bound only keeps the number inside int before valid_eeprom_size chooses;
        // eeprom_size_given records that a size was set explicitly.
        const auto size = to_int(value, 0, 1 << 20);
        if (!size || !valid_eeprom_size(static_cast<std::size_t>(*size))) {
            return "--eeprom-size must be 1024, 2048 or 4096";
        }
        o.eeprom_size = static_cast<std::size_t>(*size);
        o.eeprom_size_given = true;
    } else if (name == "--eeprom-image") {
        o.eeprom_image = value;
    } else if (name == "--hwid") {
        if (!printable_word(value)) return "--hwid needs an id without blanks";
        o.hardware_id = value;
    } else if (name == "--sign-on-byte") {
        const Decoded byte = parse_hex_bytes(value);
        // The value must decode to exactly one byte: "7E" passes, while "7E7E" or a single digit
        // fail.
        if (!byte.ok() || byte.bytes.size() != 1) return "--sign-on-byte needs two hex digits";
        o.sign_on_byte = static_cast<std::uint8_t>(byte.bytes[0]);
    } else if (name == "--upload-out") {
        o.upload_out = value;
    } else if (name == "--upload-lines") {
        const auto lines = to_int(value, 0, 1 << 30);
        if (!lines) return "--upload-lines needs a count";
        o.upload_lines = *lines;
    } else if (name == "--delay-ms") {
        const auto ms = to_int(value, 0, 600000);
        if (!ms) return "--delay-ms needs milliseconds from 0 to 600000";
        o.delay_ms = *ms;
    } else if (name == "--slow-engine") {
        const auto ms = to_int(value, 0, 600000);
        if (!ms) return "--slow-engine needs milliseconds from 0 to 600000";
        o.slow_engine_ms = *ms;
    } else if (name == "--signal") {
        const auto signal = parse_signal(value);
        if (!signal) {
            return "--signal must be N (0-31 or 99), ramp:A-B/S, noise:C,W or drops:C/N "
                   "(A, B, C, W from 0 to 31; S seconds from 1 to 3600; N from 1)";
        }
        o.network.signal = *signal;
    } else if (name == "--sim") {
        const auto sim = parse_sim_card(value);
        if (!sim) return "--sim must be ready, pin, puk or absent";
        o.network.sim = *sim;
    } else if (name == "--reg") {
        const auto registration = parse_registration(value);
        if (!registration) {
            return "--reg must be home, roaming, denied, searching or search-then-home:S "
                   "(S seconds from 1 to 3600)";
        }
        o.network.registration = *registration;
    } else if (name == "--operator") {
        // Escapes are decoded before checking, so an escaped quote or line end is refused too.
        const Decoded name_bytes = decode_escapes(value);
        if (!name_bytes.ok() || !operator_name(name_bytes.bytes)) {
            return "--operator needs a name without quotes or line ends";
        }
        o.network.operator_name = name_bytes.bytes;
    } else if (name == "--sms") {
        const Decoded text = decode_escapes(value);
        if (!text.ok() || !message_text(text.bytes)) return "--sms needs a text without line ends";
        o.network.first_sms = text.bytes;
    } else if (name == "--sms-memory") {
        const auto parts = split(value, '/');
        const auto used = parts ? to_int(parts->first, 0, 255) : std::nullopt;
        const auto total = parts ? to_int(parts->second, 1, 255) : std::nullopt;
        // "3/30" gives 3 used of 30; a used count above the total is refused.
        if (!used || !total || *used > *total) {
            return "--sms-memory needs USED/TOTAL (TOTAL 1-255, USED 0 to TOTAL)";
        }
        o.network.sms_used = *used;
        o.network.sms_total = *total;
    } else if (name == "--sms-centre") {
        // Accepted: "+" followed by 1 to 20 digits, bare digits of any length, or "none", which is
        // stored as an empty string.
        const bool number = value.size() >= 2 && value.size() <= 21 && value[0] == '+' &&
                            digits(std::string_view(value).substr(1));
        if (value != "none" && !number && !digits(value)) {
            return "--sms-centre needs a number (+ and up to 20 digits) or none";
        }
        o.network.sms_centre = value == "none" ? std::string() : value;
    } else if (name == "--supply") {
        const auto mv = to_int(value, 2000, 5000);
        if (!mv) return "--supply needs millivolts from 2000 to 5000";
        o.network.supply_mv = *mv;
    } else if (name == "--iccid") {
        if (!parse_iccid(value, o.network)) {
            return "--iccid needs 18 to 22 digits, then @ccid, @qccid or @scid if wished";
        }
    } else if (name == "--ussd-reply") {
        if (!parse_ussd_reply(value, o.network.ussd)) {
            return "--ussd-reply needs [ucs2:][menu:]TEXT without quotes or control characters";
        }
    } else if (name == "--fault") {
        // Kept as raw text; a bad fault is reported only when it is armed.
        o.faults.push_back(value);
    } else {
        return "unknown option " + std::string(name);
    }
    return {};
}

}  // namespace

Parsed_options parse_options(const std::vector<std::string>& args) {
    Parsed_options parsed;
    Options& o = parsed.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view name = args[i];
        std::optional<std::string> value;
        // Only words starting with "--" are split, and only at their first '=', so a value may
        // itself contain '='.
        if (const auto equals = name.find('=');
            name.starts_with("--") && equals != std::string_view::npos) {
            value = std::string(name.substr(equals + 1));
            name = name.substr(0, equals);
        }
        // These flags take no value: "--stay=1" is an error, and --stay itself changes nothing.
        if (name == "--stay" || name == "--quiet-lines" || name == "--help" || name == "-h" ||
            name == "--real-forms") {
            if (value) return {o, std::string(name) + " takes no value"};
            if (name == "--real-forms") o.network.real_forms = true;
            // --stay is what the simulator always does now; older command lines still work.
            if (name == "--quiet-lines") o.quiet_lines = true;
            if (name == "--help" || name == "-h") o.help = true;
            continue;
        }
        if (!value) {
            // A name at the end of the list with nothing after it is an error.
            if (i + 1 >= args.size()) return {o, std::string(name) + " needs a value"};
            // The next word is taken as the value even if it looks like an option: "--dir --port"
            // sets dir to "--port".
            value = args[++i];
        }
        // The returned options keep whatever was applied before the error.
        if (std::string error = apply(o, name, *value); !error.empty()) return {o, error};
    }
    // Help skips the required-option checks, so "--help" alone succeeds.
    if (o.help) return parsed;
    if (o.dir.empty()) return {o, "--dir is required"};
    if (o.port < 0) return {o, "--port is required"};
    return parsed;
}

}  // namespace sim
