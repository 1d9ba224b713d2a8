/*
 * The ending flag is checked before the first test and after every wait, so a request to end stops
 * the wait at its next wake-up.
 */
#include "serial/pump.h"

#include "serial/failures.h"

void Pump::check_ending() const {
    if (ending_) throw Program_ending{};
}

void Pump::wait_until(const std::function<bool()>& done) {
    check_ending();
    while (!done()) {
        events_.wait_for_events();
        check_ending();
    }
}
