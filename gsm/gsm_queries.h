#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Serial_control;
class Event_services;
class Window_timer;

// One query to the GSM engine and what came back for it.
struct Query_answer {
    QString query;         // "AT+CSQ"
    QStringList lines;     // the lines received after it, the final answer last
    QString final_answer;  // "OK", "ERROR", "+CME ERROR: 10"; empty: none within the time
    bool sent = true;      // false: the port refused to write it
};

// Sends queries to the GSM engine one at a time, each once the one before has its final
// answer (OK, ERROR, +CME ERROR: n, +CMS ERROR: n) or its time is up, and hands all the answers
// over at the end. It never waits in a loop of its own: the lines come through take_line() and a
// timer ends a silent query, so the window (or a command line's pump) goes on meanwhile.
class Gsm_queries {
  public:
    Gsm_queries(Serial_control& port, Event_services& events);
    ~Gsm_queries();
    Gsm_queries(const Gsm_queries&) = delete;
    Gsm_queries& operator=(const Gsm_queries&) = delete;

    // Given the answers so far, whether to leave out the next query (it then has no answer).
    using Skip = std::function<bool(const QString& query, const std::vector<Query_answer>&)>;

    // Writes first (one output call each, e.g. the AT mode command), then the queries. A
    // failed write ends the run with the queries not yet sent unanswered.
    void start(const QStringList& first, const QStringList& queries,
               std::function<void(const std::vector<Query_answer>&)> done, Skip skip = {});
    // Every console line the receive handler completes.
    void take_line(const QString& line);
    bool running() const { return running_; }
    // Ends a run at once, without calling done.
    void cancel();
    // Whether a text the port wrote came from a run (the meter tells the user's lines apart).
    bool wrote(const QString& text) const { return running_ && text == last_written_; }

    static bool is_final_answer(const QString& line);
    static constexpr int kAnswerMs = 3000;

  private:
    void send_next();
    void finish_query();
    void unsent();
    void output(const QString& text);

    Serial_control& port_;
    std::unique_ptr<Window_timer> timer_;
    QStringList queries_;
    Skip skip_;
    std::vector<Query_answer> answers_;
    std::function<void(const std::vector<Query_answer>&)> done_;
    QString last_written_;
    bool running_ = false;
};
