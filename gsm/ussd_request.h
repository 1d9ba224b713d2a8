#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "gsm/gsm_queries.h"
#include "gsm/ussd_decode.h"

class Serial_control;
class Event_services;
class Window_timer;

// What a USSD request brought back.
struct Ussd_result {
    std::optional<gsm::Ussd> answer;
    QString text;       // the network's text, decoded
    QStringList lines;  // for the log and the record after asking_line(): "GSM credit: ..."
};

// Asks the network for the credit (or anything the operator's code answers): reads the
// engine's character set (AT+CSCS?, a query), sends AT+CUSD=1,"<code>",15 and after its OK
// waits up to 20 s for the engine's +CUSD report. When the network asks for an answer (m=1)
// the session is ended with AT+CUSD=2 and nothing else is sent. Like Gsm_queries it never
// waits in a loop of its own: lines come through take_line(), a timer ends the wait.
class Ussd_request {
  public:
    Ussd_request(Serial_control& port, Event_services& events);
    ~Ussd_request();
    Ussd_request(const Ussd_request&) = delete;
    Ussd_request& operator=(const Ussd_request&) = delete;

    // Writes first (the AT mode command, say), then the queries. The code must pass
    // gsm::is_ussd_code.
    void start(const QStringList& first, const QString& code,
               std::function<void(const Ussd_result&)> done);
    void take_line(const QString& line);
    bool running() const { return step_ != Step::idle; }
    void cancel();
    // Whether a text the port wrote came from the request.
    bool wrote(const QString& text) const { return queries_.wrote(text); }

    static QString request_line(const QString& code);  // AT+CUSD=1,"<code>",15
    static QString asking_line(const QString& code);   // "GSM credit: asking *100#"
    static constexpr int kNetworkMs = 20000;

  private:
    enum class Step { idle, asking, waiting, ending };
    void asked(const std::vector<Query_answer>& answers);
    void answered(const QString& line);
    void finish();

    Gsm_queries queries_;
    std::unique_ptr<Window_timer> wait_;
    std::function<void(const Ussd_result&)> done_;
    Ussd_result result_;
    QString charset_;
    Step step_ = Step::idle;
};
