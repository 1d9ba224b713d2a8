#include "gsm_network.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace sim {

namespace {

// The query-th number of splitmix64 from a fixed seed: the same noise on every run and
// platform, and no state to carry between queries.
std::uint64_t noise_number(int query) {
    constexpr std::uint64_t kSeed = 1;
    std::uint64_t z = kSeed + static_cast<std::uint64_t>(query) * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

int ramp_rssi(const Ramp_signal& ramp, std::chrono::milliseconds uptime) {
    // Whole steps taken so far, never beyond the end.
    const long long steps = uptime / std::chrono::seconds(ramp.step_seconds);
    const int done =
        static_cast<int>(std::clamp<long long>(steps, 0, std::abs(ramp.to - ramp.from)));
    return ramp.from < ramp.to ? ramp.from + done : ramp.from - done;
}

int noisy_rssi(const Noisy_signal& noise, int query) {
    const auto span = static_cast<std::uint64_t>(2 * noise.width + 1);
    const int offset = static_cast<int>(noise_number(query) % span) - noise.width;
    return std::clamp(noise.centre + offset, 0, kRssiMax);
}

}  // namespace

int signal_rssi(const Signal_script& signal, std::chrono::milliseconds uptime, int query) {
    if (const auto* ramp = std::get_if<Ramp_signal>(&signal)) return ramp_rssi(*ramp, uptime);
    if (const auto* noise = std::get_if<Noisy_signal>(&signal)) return noisy_rssi(*noise, query);
    if (const auto* drops = std::get_if<Dropping_signal>(&signal)) {
        return query % drops->every == 0 ? kRssiUnknown : drops->rssi;
    }
    return std::get<Fixed_signal>(signal).rssi;
}

Registration registration_at(const Registration_script& script, std::chrono::milliseconds uptime) {
    return uptime < script.search_first ? Registration::searching : script.state;
}

}  // namespace sim
