/*
 * Parses fault names and their arguments into Fault entries and answers the simulator's lookups
 * against them. arm finds the name in kNames, whose Args value decides how the rest is read:
 * nothing, a decimal line, a line with a delay, a line with an escaped reply text, or a
 * hexadecimal address with an optional byte. A rejected argument returns a usage or error text and
 * leaves the table unchanged; success appends to faults_ and returns an empty string. Duplicates
 * are kept, so delays on one line add up and the last loader-reply armed for a line wins.
 */
#include "fault_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>

#include "byte_text.h"

namespace sim {

namespace {

// What each fault takes after its name.
enum class Args { none, line, line_ms, line_reply, address, address_byte };

// min_line is the smallest K that arm accepts for the line forms; among those, only loader-silent
// allows 0.
struct Fault_name {
    std::string_view name;
    Fault_kind kind;
    Args args;
    int min_line;
};

// find_name looks names up exactly, so case or extra characters make "unknown fault"; min_line
// plays no part for the none and address forms.
constexpr std::array kNames{
    Fault_name{"eeprom-checksum", Fault_kind::eeprom_checksum, Args::line, 1},
    Fault_name{"eeprom-lowercase", Fault_kind::eeprom_lowercase, Args::line, 1},
    Fault_name{"eeprom-nonhex", Fault_kind::eeprom_nonhex, Args::line, 1},
    Fault_name{"eeprom-short", Fault_kind::eeprom_short, Args::line, 1},
    Fault_name{"eeprom-delay", Fault_kind::eeprom_delay, Args::line_ms, 1},
    Fault_name{"eeprom-silent", Fault_kind::eeprom_silent, Args::line, 1},
    Fault_name{"eeprom-unplug", Fault_kind::eeprom_unplug, Args::line, 1},
    Fault_name{"loader-reply", Fault_kind::loader_reply, Args::line_reply, 1},
    Fault_name{"loader-delay", Fault_kind::loader_delay, Args::line_ms, 1},
    Fault_name{"loader-silent", Fault_kind::loader_silent, Args::line, 0},
    Fault_name{"loader-unplug", Fault_kind::loader_unplug, Args::line, 1},
    Fault_name{"hwid-none", Fault_kind::hwid_none, Args::none, 0},
    Fault_name{"loader-stuck", Fault_kind::loader_stuck, Args::address, 0},
    Fault_name{"update-sets", Fault_kind::update_sets, Args::address_byte, 0},
};

// A hexadecimal number up to max, the whole of text.
std::optional<int> hex_number(std::string_view text, int max) {
    int value = 0;
    // from_chars accepts a minus sign for int, which is why value < 0 is checked; "1FF" with max
    // 0xFF gives 511 and is rejected, and a "0x" prefix fails the end check.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > max) {
        return std::nullopt;
    }
    return value;
}

// Addresses fit in 16 bits.
constexpr int kMaxAddress = 0xFFFF;

// Ten minutes, the same ceiling --delay-ms has.
constexpr int kMaxDelayMs = 600000;

bool is_separator(char c) {
    return c == ' ' || c == ',' || c == '\t';
}

std::string_view trim_separators(std::string_view s) {
    while (!s.empty() && is_separator(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_separator(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the leading number off `args` (and the one separator after it).
std::optional<int> take_number(std::string_view& args) {
    while (!args.empty() && is_separator(args.front())) args.remove_prefix(1);
    int value = 0;
    // Decimal, possibly negative; "3,500" yields 3 and leaves "500", while "3x" fails because 'x'
    // is no separator.
    const auto [end, ec] = std::from_chars(args.data(), args.data() + args.size(), value);
    if (ec != std::errc() || end == args.data()) return std::nullopt;
    args.remove_prefix(static_cast<std::size_t>(end - args.data()));
    if (!args.empty()) {
        if (!is_separator(args.front())) return std::nullopt;
        args.remove_prefix(1);
    }
    return value;
}

// The closing return is reached only for a value outside the enum.
std::string usage_of(const Fault_name& entry) {
    switch (entry.args) {
        case Args::none:
            return std::string(entry.name) + " (no arguments)";
        case Args::line:
            return std::string(entry.name) + " K";
        case Args::line_ms:
            return std::string(entry.name) + " K MS";
        case Args::line_reply:
            return std::string(entry.name) + " K TEXT";
        case Args::address:
            return std::string(entry.name) + " ADDRESS (hexadecimal)";
        case Args::address_byte:
            return std::string(entry.name) + " ADDRESS BYTE (both hexadecimal)";
    }
    return std::string(entry.name);
}

// A plain loop: with find_if, cppcheck loses track of the members read through the result.
const Fault_name* find_name(std::string_view name) {
    for (const Fault_name& entry : kNames) {
        // cppcheck-suppress useStlAlgorithm
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

}  // namespace

std::string Fault_table::arm(std::string_view name, std::string_view args) {
    const Fault_name* entry = find_name(name);
    if (entry == nullptr) return "unknown fault " + std::string(name);

    // Fields in order: kind, line, delay_ms, reply; value keeps its default of 0.
    Fault fault{entry->kind, 0, 0, {}};
    std::string usage = "usage: " + usage_of(*entry);
    if (entry->args == Args::none) {
        // Any non-blank argument is refused, as in "hwid-none=1".
        if (!trim_separators(args).empty()) return usage;
        faults_.push_back(fault);
        return {};
    }
    if (entry->args == Args::address || entry->args == Args::address_byte) {
        std::string_view text = trim_separators(args);
        std::string_view byte_text;
        if (entry->args == Args::address_byte) {
            // "0123,FF" splits into "0123" and ",FF", trimmed to "FF"; for the address-only form
            // byte_text stays empty, hex_number refuses it and value_or leaves 0.
            const auto gap = text.find_first_of(" ,\t");
            if (gap == std::string_view::npos) return usage;
            byte_text = trim_separators(text.substr(gap));
            text = text.substr(0, gap);
        }
        const auto address = hex_number(text, kMaxAddress);
        const auto byte = hex_number(byte_text, 0xFF);
        if (!address || (entry->args == Args::address_byte && !byte)) return usage;
        fault.line = *address;
        fault.value = byte.value_or(0);
        faults_.push_back(fault);
        return {};
    }
    const auto line = take_number(args);
    // "eeprom-checksum 0" is refused because its min_line is 1.
    if (!line || *line < entry->min_line) return usage;
    fault.line = *line;
    if (entry->args == Args::line_ms) {
        const auto ms = take_number(args);
        if (!ms || *ms < 0 || *ms > kMaxDelayMs) return usage;
        fault.delay_ms = *ms;
    }
    if (entry->args == Args::line_reply) {
        // The text is taken as it is, trailing blanks included: they are the point of some tests.
        Decoded reply = decode_escapes(args);
        // A bad escape returns the decoder's own message instead of the usage text; an empty reply
        // is refused.
        if (!reply.ok()) return reply.error;
        if (reply.bytes.empty()) return usage;
        fault.reply = std::move(reply.bytes);
    } else if (!trim_separators(args).empty()) {
        return usage;
    }
    faults_.push_back(std::move(fault));
    return {};
}

std::string Fault_table::arm_option(std::string_view option) {
    const auto equals = option.find('=');
    if (equals == std::string_view::npos) return arm(option, {});
    // Splits at the first '=', so a reply text may itself contain '='; without '=' the arguments
    // are empty, which only the none form accepts.
    return arm(option.substr(0, equals), option.substr(equals + 1));
}

bool Fault_table::at(Fault_kind kind, int line) const {
    return std::ranges::any_of(faults_,
                               [&](const Fault& f) { return f.kind == kind && f.line == line; });
}

bool Fault_table::from(Fault_kind kind, int line) const {
    return std::ranges::any_of(faults_,
                               [&](const Fault& f) { return f.kind == kind && f.line <= line; });
}

int Fault_table::delay_ms(Fault_kind kind, int line) const {
    return std::accumulate(faults_.begin(), faults_.end(), 0, [&](int total, const Fault& f) {
        return f.kind == kind && f.line == line ? total + f.delay_ms : total;
    });
}

std::optional<std::string> Fault_table::reply_for(int line) const {
    // The one armed last wins.
    const auto found = std::find_if(faults_.rbegin(), faults_.rend(), [&](const Fault& f) {
        return f.kind == Fault_kind::loader_reply && f.line == line;
    });
    if (found == faults_.rend()) return std::nullopt;
    return found->reply;
}

bool Fault_table::has(Fault_kind kind) const {
    return std::ranges::any_of(faults_, [&](const Fault& f) { return f.kind == kind; });
}

std::vector<unsigned> Fault_table::stuck_addresses() const {
    std::vector<unsigned> out;
    for (const Fault& f : faults_) {
        // The address was stored in the line field; results come in arming order, duplicates
        // included.
        if (f.kind == Fault_kind::loader_stuck) out.push_back(unsigned(f.line));
    }
    return out;
}

std::vector<std::pair<unsigned, std::uint8_t>> Fault_table::update_sets() const {
    std::vector<std::pair<unsigned, std::uint8_t>> out;
    for (const Fault& f : faults_) {
        // Several entries for one address are all returned in arming order.
        if (f.kind == Fault_kind::update_sets) {
            out.emplace_back(unsigned(f.line), static_cast<std::uint8_t>(f.value));
        }
    }
    return out;
}

}  // namespace sim
