/*
 * Runs show() for a control on its policy's schedule, using one catch-up timer and, for soon, a
 * task posted to the event loop.
 */
#include "app/repaint_pacer.h"

Repaint_pacer::Repaint_pacer(Event_services& events, std::function<bool()> show, Policy policy)
    : events_(events), show_(std::move(show)), policy_(policy) {
    catch_up_ = events.make_repaint_timer([this] { show_now(); });
}

// A posted task can outlive the pacer; the shared flag it holds keeps it from calling show_now.
Repaint_pacer::~Repaint_pacer() {
    *alive_ = false;
}

void Repaint_pacer::changed() {
    if (policy_ == Policy::when_held) {
        if (catch_up_->enabled()) return;
        catch_up_->set_interval(kStreamRepaintMs);
        catch_up_->set_enabled(true);
        return;
    }
    if (posted_) return;
    const std::int64_t since = events_.now_ms() - shown_at_ms_;
    if (since >= kStreamRepaintMs) {
        catch_up_->set_enabled(false);
        posted_ = true;
        events_.post([this, alive = alive_] {
            if (*alive) show_now();
        });
        return;
    }
    if (catch_up_->enabled()) return;
    // Example: a change 30 ms after the last picture sets the timer to 70 ms, so it shows 100 ms
    // after that picture.
    catch_up_->set_interval(int(kCatchUpMs - since));
    catch_up_->set_enabled(true);
}

void Repaint_pacer::settled() {
    if (!posted_) catch_up_->set_enabled(false);
}

void Repaint_pacer::show_now() {
    posted_ = false;
    catch_up_->set_enabled(false);
    if (show_()) shown_at_ms_ = events_.now_ms();
}
