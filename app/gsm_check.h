#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/gsm_window.h"
#include "gsm/gsm_queries.h"
#include "gsm/ussd_request.h"

class Vimbo_form;
class Window_timer;

// The GSM check (Ctrl+G, or a right click on the receive indicator "---"): AT mode as AT+
// enters it, then the status queries one at a time; the decoded facts go to the log (and so
// the session record) and to a small window. From there the signal meter polls AT+CSQ, but
// never while a transfer runs, the console is in PC command mode or the user's own line
// waits for its answer.
class Gsm_check {
  public:
    explicit Gsm_check(Vimbo_form& form);
    ~Gsm_check();

    void start();
    Gsm_window& window() { return *window_; }
    bool following() const;
    // Why the meter may not ask now; empty when it may.
    QString pause_reason() const;
    const std::vector<Signal_reading>& readings() const { return readings_; }
    // The CSV file's name is asked here (a file dialog in the program, a fake in tests).
    std::function<QString(const QString& proposed)> ask_csv_name;
    // The tick of the sound (the system bell in the program).
    std::function<void()> tick;
    // Asks the user a yes-or-no question (a message box in the program, a fake in tests).
    std::function<bool(const QString& text)> confirm;

    // "Ask credit...": the operator's code, the user's consent, then the USSD request.
    void ask_credit();
    static QString credit_question(const QString& code);

    static const QString kTooltipTail;

  private:
    void console_line(const QString& line);
    void sent(const QString& text);
    void reported(const std::vector<Query_answer>& answers);
    void follow(bool on);
    void poll();
    void reading(const Query_answer& answer);
    void set_tick_rate();
    void save_csv();
    void credit_answered(const Ussd_result& result);

    Vimbo_form& f_;
    Gsm_queries queries_;
    Ussd_request ussd_;
    std::unique_ptr<Gsm_window> window_;
    std::unique_ptr<Window_timer> poll_timer_;
    std::unique_ptr<Window_timer> tick_timer_;
    std::vector<Signal_reading> readings_;
    int lowest_ = 99;
    int highest_ = 99;
    std::int64_t user_line_at_ = -1;  // when the user's own line went out; -1: none waits
    QString paused_;                  // the pause last told, so it is told once
    bool following_poll_ = false;     // the queries running are the meter's poll
};
