#pragma once
// The board's console: collects CR-ended lines and hands them to the GSM engine (AT mode) or
// to the board's command interpreter (PC mode). "}" selects AT mode, "{" PC mode, "|" asks for
// undecoded AT answers; each only counts as the first byte of a line.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "at_engine.h"
#include "pc_commands.h"

namespace sim {

enum class Console_mode { at, pc, sms_text };

struct Console_output {
    std::string reply;                // bytes for the tool: the echo, PC mode's answers
    std::vector<std::string> events;  // event lines (without "event ")
    std::string engine_reply;         // the GSM engine's answer, due after reply
};

class Console {
  public:
    explicit Console(Gsm_network network = {}) : network_(std::move(network)) {}
    void reset();
    // uptime: time since the board's start or last reset, for the network's scripts.
    Console_output receive(std::uint8_t byte, std::chrono::milliseconds uptime = {});
    Console_mode mode() const { return mode_; }
    bool echo() const { return at_.echo; }
    bool undecoded() const { return undecoded_; }

  private:
    Console_output finish_line(std::chrono::milliseconds uptime);
    Console_output sms_byte(std::uint8_t byte);

    Console_mode mode_ = Console_mode::at;
    std::string line_;
    std::string sms_address_;
    std::string sms_text_;
    bool undecoded_ = false;
    At_session at_;
    Pc_board pc_;
    Gsm_network network_;
};

}  // namespace sim
