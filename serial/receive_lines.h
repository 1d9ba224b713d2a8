#pragma once
#include <QString>
#include <functional>

// Stores text into a one-character variable: exactly its first character, a blank if empty.
inline void store_one_char(QString& slot, const QString& text) {
    slot = text.isEmpty() ? QStringLiteral(" ") : text.left(1);
}

// The receiving variables: the character just taken, the line being assembled, the last
// completed line and its first character, and the mailbox.
struct Receive_state {
    QString Rx_char = QStringLiteral(" ");
    QString Rx_partial;
    QString Rx_line;
    QString Rx_first = QStringLiteral(" ");
    QString Rx_reply;  // mailbox: the last completed line that began with "#"
};

// Everything the board sends passes here, one character at a time: lines are assembled at
// CR (LF is dropped); a "#" line goes to the mailbox, replacing what was there, every
// other line to the console listener. No window: the window and a command line both use it.
class Receive_lines {
  public:
    struct Listeners {
        std::function<void(const QString&)> completed;  // every completed line, "#" ones too
        std::function<void(const QString&)> console;    // a completed line not beginning "#"
        std::function<void(bool)> receiving;            // a line under way, or none any more
    };
    Receive_lines(Receive_state& state, Listeners listeners)
        : s_(state), listeners_(std::move(listeners)) {}

    // One received character (the port's one-character input).
    void take(const QString& received);

    // A line that never ends (noise, wrong rate) is ended here, as if a CR had arrived.
    static constexpr int kMaxPartialLine = 64 * 1024;

  private:
    void end_of_line();
    Receive_state& s_;
    Listeners listeners_;
};
