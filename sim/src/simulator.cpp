/*
 * Runs the simulated board behind a pseudo-terminal and a control channel on stdin. run() plugs
 * in, then loops: it advances the board and its own timers, starts any unplug the board asked for,
 * runs the complete control lines and then blocks in poll() until a descriptor is ready or the
 * earliest timer is due. The board calls back through the Board_io overrides to send bytes, report
 * events and save upload lines. An unplug is staged: the board powers off at once, check_unplug()
 * reschedules itself until the tool has read the pending output or the wait runs out, and only
 * then are the pty and the link removed.
 */
#include "simulator.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "control_command.h"
#include "eeprom_image.h"

namespace sim {

namespace {

// How long an unplug waits for the tool to read what was sent before it; a tool that does
// not read at all loses those bytes, as it would with a real cable pulled.
constexpr Millis kUnplugDrainLimit{2000};
// Bytes written to the master show up in the slave's queue a moment later; the queue only
// counts as empty once nothing has been written for this long.
constexpr Millis kUnplugSettle{20};
// The interval between two checks of an unplug in progress.
constexpr Millis kUnplugCheck{10};
// A tool that has stopped reading (or closed the port) will not read the rest either.
constexpr Millis kUnplugStall{250};

// Lets std::visit take one lambda per control command type, as run_control does.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

Board_config make_board_config(const Options& options) {
    Board_config config;
    // An image file takes the place of the pattern. If a size was also given, the two must agree:
    // a 2048-byte image with --eeprom-size 1024 throws.
    if (!options.eeprom_image.empty()) {
        config.eeprom = load_image(options.eeprom_image);
        if (options.eeprom_size_given && config.eeprom.size() != options.eeprom_size) {
            throw std::runtime_error("--eeprom-size does not match the size of --eeprom-image");
        }
    } else {
        config.eeprom = make_pattern_image(options.eeprom_size);
    }
    config.hardware_id = options.hardware_id;
    config.sign_on_byte = options.sign_on_byte;
    config.upload_line_limit = options.upload_lines;
    config.reply_delay = Millis{options.delay_ms};
    config.engine_delay = Millis{options.slow_engine_ms};
    config.network = options.network;
    return config;
}

// board_ keeps a reference to faults_ and uses *this as its Board_io. faults_ is declared before
// board_, so it already exists when the board is built.
Simulator::Simulator(const Options& options, Reporter reporter)
    : quiet_lines_(options.quiet_lines),
      reporter_(reporter),
      board_(make_board_config(options), faults_, *this),
      link_(options.dir, options.port) {
    // fault is taken by value so that append() can build the error text. The first fault that
    // cannot be armed stops construction.
    for (std::string fault : options.faults) {
        if (std::string error = faults_.arm_option(fault); !error.empty()) {
            throw std::runtime_error("--fault " + fault.append(": ").append(error));
        }
    }
    if (!options.upload_out.empty()) {
        // Opened in append and binary mode: lines from earlier runs stay, and bytes are written
        // unchanged.
        upload_out_.open(options.upload_out, std::ios::app | std::ios::binary);
        if (!upload_out_) throw std::runtime_error("cannot open " + options.upload_out);
    }
}

int Simulator::run() {
    plug_in();
    for (;;) {
        const Time_point now = Clock::now();
        // The board goes first, then the simulator's own timers (the unplug checks), then an
        // unplug the board requested, then the control lines.
        board_.advance(now);
        timers_.run_due(now);
        // request_unplug() only raises the flag, so the unplug starts here after board_.advance()
        // has returned. answer_ok is false because no control command is waiting for an "ok".
        if (unplug_requested_) {
            unplug_requested_ = false;
            start_unplug(now, false);
        }
        run_control_lines();
        // Checked before the wait, so a signal drained in the last wait ends the loop before the
        // simulator sleeps again.
        if (finished()) break;
        wait_and_handle();
    }
    link_.remove();
    pty_.reset();
    return 0;
}

// Only a signal ends it: a start from a desktop or a script has no stdin to keep open.
bool Simulator::finished() const {
    return signalled_;
}

// Takes the earlier of the board's deadline and the simulator's own. With none, -1 lets poll()
// block until a descriptor is ready. A deadline 2.3 ms away gives 3.
int Simulator::poll_timeout(Time_point now) const {
    std::optional<Time_point> due = board_.next_due();
    if (const auto own = timers_.next_due(); own && (!due || *own < *due)) due = own;
    if (!due) return -1;
    if (*due <= now) return 0;
    // Rounded up: waking a little early would only loop round to wait the remainder.
    const auto ms = std::chrono::ceil<Millis>(*due - now).count();
    // Clamped because poll() takes an int of milliseconds.
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void Simulator::wait_and_handle() {
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    fds[count++] = {signals_.read_fd(), POLLIN, 0};
    // stdin is not watched during an unplug, since its lines would wait anyway, and not after its
    // end, where it would report ready on every pass.
    const bool watch_stdin = stdin_open_ && !unplugging_;
    const nfds_t stdin_slot = count;
    if (watch_stdin) fds[count++] = {STDIN_FILENO, POLLIN, 0};
    const nfds_t pty_slot = count;
    if (pty_) {
        // POLLOUT is asked for only while output is queued; otherwise a writable master would wake
        // poll() at once on every pass.
        const auto events = static_cast<short>(POLLIN | (pty_->has_unwritten() ? POLLOUT : 0));
        fds[count++] = {pty_->master_fd(), events, 0};
    }

    if (poll(fds.data(), count, poll_timeout(Clock::now())) < 0) {
        // A signal interrupted the wait. Its byte is still in the pipe and is seen on the next
        // pass.
        if (errno == EINTR) return;
        throw std::runtime_error("poll failed");
    }
    if ((fds[0].revents & POLLIN) != 0 && signals_.drain()) signalled_ = true;
    // Any revents value counts, POLLHUP included: read_stdin() then reads 0 or an error and closes
    // stdin.
    if (watch_stdin && fds[stdin_slot].revents != 0) read_stdin();
    if (pty_ && pty_slot < count) {
        const short revents = fds[pty_slot].revents;
        if ((revents & POLLOUT) != 0) {
            pty_->flush();
            // This time feeds check_unplug's settle test, as does transmit().
            last_output_ = Clock::now();
        }
        if ((revents & POLLIN) != 0) {
            // While an unplug drains, the board is already powered off and ignores this.
            board_.receive(pty_->read_available(), Clock::now());
        }
    }
}

// With --quiet-lines the per-line events stay unwritten: a benchmark's reader of the events
// would otherwise wake once a line in the process it measures.
void Simulator::event(std::string_view text) {
    // Only these three kinds of event are dropped; all other events still reach the reporter.
    if (quiet_lines_ && (text.starts_with("eeprom-line ") || text.starts_with("eeprom-request ") ||
                         text.starts_with("loader-line "))) {
        return;
    }
    reporter_.event(text);
}

void Simulator::transmit(std::string_view bytes) {
    // Bytes the board sends while unplugged are dropped.
    if (!pty_) return;
    pty_->write(bytes);
    last_output_ = Clock::now();
}

void Simulator::upload_line(std::string_view line) {
    if (!upload_out_.is_open()) return;
    upload_out_.write(line.data(), static_cast<std::streamsize>(line.size()));
    upload_out_.put('\n');
    // Flushed after each line, so a reader of the file sees every line as soon as the board hands
    // it over.
    upload_out_.flush();
}

void Simulator::plug_in() {
    // READY comes last, so the harness sees the path only after the link points to it and the
    // board is powered.
    pty_ = std::make_unique<Pty_endpoint>();
    link_.point_to(pty_->slave_path());
    board_.power_on(Clock::now());
    reporter_.line("READY " + pty_->slave_path());
}

void Simulator::start_unplug(Time_point now, bool answer_ok) {
    board_.power_off();
    // progress starts at now, so the 250 ms stall clock runs from the start of the unplug.
    unplugging_ = Unplugging{now, answer_ok, pty_->unread_by_tool(), now};
    check_unplug(now);
}

void Simulator::check_unplug(Time_point now) {
    const int unread = pty_->unread_by_tool();
    // Only a drop in the unread count counts as progress; output that is still arriving does not.
    if (unread < unplugging_->unread) unplugging_->progress = now;
    unplugging_->unread = unread;
    const bool settled = now - unplugging_->started >= kUnplugSettle &&
                         now - last_output_ >= kUnplugSettle && unread == 0;
    const bool stalled = now - unplugging_->progress >= kUnplugStall;
    // Ends when the output has settled, when the tool has stalled, or after 2 s in all. Example:
    // the tool reads part of the output and then stops; 250 ms later the stall ends the unplug.
    if (settled || stalled || now - unplugging_->started >= kUnplugDrainLimit) {
        finish_unplug();
        return;
    }
    timers_.schedule(now + kUnplugCheck, [this] { check_unplug(Clock::now()); });
}

void Simulator::finish_unplug() {
    // Copied first, because the reset destroys the state that holds it.
    const bool answer_ok = unplugging_->answer_ok;
    unplugging_.reset();
    pty_.reset();
    link_.remove();
    reporter_.event("unplug");
    // The deferred answer to a control Unplug; an unplug the board requested prints no "ok".
    if (answer_ok) reporter_.line("ok");
}

void Simulator::read_stdin() {
    std::array<char, 4096> buffer{};
    const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (n > 0) {
        stdin_buffer_.append(buffer.data(), static_cast<std::size_t>(n));
        return;
    }
    // EINTR and EAGAIN are passing conditions. End of input or any other error closes stdin for
    // good.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    stdin_open_ = false;
    // A last line without its newline still counts.
    if (!stdin_buffer_.empty() && stdin_buffer_.back() != '\n') stdin_buffer_.push_back('\n');
}

void Simulator::run_control_lines() {
    // Stops while an unplug runs, so later commands wait until its "ok" is printed. They run once
    // unplugging_ is reset.
    while (!unplugging_) {
        const auto newline = stdin_buffer_.find('\n');
        if (newline == std::string::npos) return;
        std::string line = stdin_buffer_.substr(0, newline);
        stdin_buffer_.erase(0, newline + 1);
        // Both LF and CRLF line ends are accepted.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        run_control(line);
    }
}

std::string Simulator::status_line() const {
    const std::string_view mode = pty_ ? mode_name(board_.mode()) : "unplugged";
    return "status mode=" + std::string(mode) +
           " eeprom_lines=" + std::to_string(board_.eeprom_lines()) +
           " upload_lines=" + std::to_string(board_.upload_lines());
}

void Simulator::run_control(std::string_view line) {
    const auto ok = [this] { reporter_.line("ok"); };
    const auto error = [this](const std::string& why) { reporter_.line("error " + why); };
    // During an unplug the pty still exists, but it no longer counts as plugged.
    const bool plugged = pty_ && !unplugging_;
    std::visit(Overloaded{
                   [&](const control::Send& c) {
                       if (!plugged) return error("unplugged");
                       transmit(c.bytes);
                       ok();
                   },
                   [&](const control::Garbage& c) {
                       if (!plugged) return error("unplugged");
                       transmit(garbage_bytes(c.count, c.seed));
                       ok();
                   },
                   [&](const control::Silent& c) {
                       // Silent applies whether plugged in or not.
                       board_.set_silent(c.on);
                       ok();
                   },
                   [&](const control::Unplug&) {
                       if (!plugged) return error("unplugged");
                       // No ok() here: finish_unplug() prints it once the output has drained.
                       start_unplug(Clock::now(), true);
                   },
                   [&](const control::Replug&) {
                       // A Replug is refused as long as any pty exists, including during an
                       // unplug.
                       if (pty_) return error("not unplugged");
                       try {
                           plug_in();
                       } catch (const std::exception& e) {
                           // Drops a partly made pty, so that pty_ stays empty and Replug can be
                           // tried again.
                           pty_.reset();
                           return error(e.what());
                       }
                       ok();
                   },
                   [&](const control::Arm_fault& c) {
                       const std::string why = faults_.arm(c.name, c.args);
                       if (!why.empty()) return error(why);
                       ok();
                   },
                   [&](const control::Clear_faults&) {
                       faults_.clear();
                       ok();
                   },
                   [&](const control::Status&) {
                       reporter_.line(status_line());
                       ok();
                   },
                   [&](const control::Invalid& c) { error(c.why); },
               },
               parse_control(line));
}

}  // namespace sim
