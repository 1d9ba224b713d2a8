/*
 * Feeds bytes arriving on the board's console one at a time and turns them into replies, event
 * lines and the engine's answers. receive sends every byte to sms_byte while in SMS-text mode;
 * otherwise CR closes a line, LF is dropped, a leading '{', '}' or '|' switches behaviour, and
 * other bytes build up the line. finish_line hands PC-mode lines to the PC interpreter and AT-mode
 * lines to the AT engine, which may switch to SMS-text mode; sms_byte then gathers text until
 * Ctrl-Z sends it or Escape abandons it. reset returns to AT mode with a fresh session.
 */
#include "console.h"

#include "byte_text.h"

namespace sim {

namespace {
// Longer lines are cut: nothing the tool sends to the console comes near this.
constexpr std::size_t kMaxLine = 1024;
constexpr std::size_t kMaxSms = 1024;

// Leaves reply empty, so a mode switch or an SMS end produces no echo.
Console_output with_event(std::string event, std::string engine_reply = {}) {
    Console_output out;
    out.events.push_back(std::move(event));
    out.engine_reply = std::move(engine_reply);
    return out;
}
}  // namespace

void Console::reset() {
    mode_ = Console_mode::at;
    line_.clear();
    sms_address_.clear();
    sms_text_.clear();
    undecoded_ = false;
    at_ = At_session{};
}

Console_output Console::receive(std::uint8_t byte, std::chrono::milliseconds uptime) {
    if (mode_ == Console_mode::sms_text) return sms_byte(byte);
    if (byte == '\r') return finish_line(uptime);
    if (byte == '\n') return {};
    // Only a line's first byte can switch modes, so "a{" keeps the brace as text; '|' changes no
    // mode, and undecoded_ stays set until reset().
    if (line_.empty() && (byte == '{' || byte == '}' || byte == '|')) {
        if (byte == '{') {
            mode_ = Console_mode::pc;
            return with_event("console-mode pc");
        }
        if (byte == '}') {
            mode_ = Console_mode::at;
            return with_event("console-mode at");
        }
        undecoded_ = true;
        return with_event("console-mode undecoded");
    }
    if (line_.size() < kMaxLine) line_.push_back(static_cast<char>(byte));
    return {};
}

Console_output Console::finish_line(std::chrono::milliseconds uptime) {
    // line_ is cleared after the move because a moved-from string's contents are unspecified and
    // it must start the next line empty.
    const std::string line = std::move(line_);
    line_.clear();
    if (line.empty()) return {};
    Console_output out = with_event("console " + printable(line));
    if (mode_ == Console_mode::pc) {
        out.reply = answer_pc_command(line, pc_);
        return out;
    }
    // The echo goes in reply, which is due before engine_reply, so the tool sees its line before
    // the answer.
    if (at_.echo) out.reply = line + "\r\n";
    At_answer answer = answer_at_command(line, at_, network_, uptime);
    out.engine_reply = std::move(answer.text);
    if (answer.wants_sms) {
        mode_ = Console_mode::sms_text;
        sms_address_ = std::move(answer.sms_address);
        sms_text_.clear();
    }
    return out;
}

Console_output Console::sms_byte(std::uint8_t byte) {
    if (byte == kCtrlZ) {
        mode_ = Console_mode::at;
        return with_event("sms " + printable(sms_address_) + " " + printable(sms_text_),
                          answer_sms_sent(at_));
    }
    if (byte == kEscape) {
        mode_ = Console_mode::at;
        return with_event("sms-abandoned", answer_sms_abandoned());
    }
    // In SMS-text mode CR and LF are kept as text, and bytes past kMaxSms are dropped while
    // waiting for Ctrl-Z or Escape.
    if (sms_text_.size() < kMaxSms) sms_text_.push_back(static_cast<char>(byte));
    return {};
}

}  // namespace sim
