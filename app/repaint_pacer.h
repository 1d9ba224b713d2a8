#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "serial/event_services.h"

// How often a picture that follows a fast stream (the log, the receive indicator, the hint
// line) is brought up to date: 25 times a second.
constexpr int kStreamRepaintMs = 40;
// A change that no later change followed shows at the latest this long after the last
// picture.
constexpr int kCatchUpMs = 100;

// The one way a control limits its pictures: show() brings the picture up to date and
// answers whether it painted anything; it runs at most once per kStreamRepaintMs.
// - soon (the hint line, the log): after a quiet spell a change shows on the event loop's
//   next turn, so that what one handler changes comes in one picture. A change within the
//   tick waits for the next change after it, which a stream brings before long, so a
//   stream's pictures wake no timer of their own; when none comes, the catch-up timer shows
//   it kCatchUpMs after the last picture.
// - when_held (the receive indicator): a change shows once it has held for a tick, so that
//   changes that cancel out within it ("rx" and back, for every line) cost nothing.
class Repaint_pacer {
  public:
    enum class Policy { soon, when_held };
    Repaint_pacer(Event_services& events, std::function<bool()> show, Policy policy = Policy::soon);
    ~Repaint_pacer();
    // Something the picture shows changed.
    void changed();
    // The picture shows everything already: nothing is waiting.
    void settled();
    // Brings the picture up to date now.
    void show_now();

  private:
    Event_services& events_;
    std::function<bool()> show_;
    Policy policy_;
    std::unique_ptr<Window_timer> catch_up_;
    std::int64_t shown_at_ms_ = -kStreamRepaintMs;
    bool posted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
