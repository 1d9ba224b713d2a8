/*
 * Sends AT queries over the serial port one after another. start() writes the lead-in texts,
 * send_next() writes each query, and take_line() files received lines under the query last sent. A
 * final answer or the timer then moves on to the next query. answers_ keeps one Query_answer per
 * query sent or left unsent, in order, while skipped queries get none. running_ gates both
 * incoming lines and the timer, and done_ is called once when the list runs out, never after
 * cancel().
 */
#include "gsm/gsm_queries.h"

#include <algorithm>
#include <iterator>

#include "serial/board_dialogue.h"
#include "serial/event_services.h"
#include "serial/failures.h"
#include "serial/serial_control.h"

Gsm_queries::Gsm_queries(Serial_control& port, Event_services& events)
    : port_(port), timer_(events.make_timer([this] {
          // Disarmed first so a silent query fires only once; finish_query() leaves final_answer
          // empty, which callers read as no answer in time.
          timer_->set_enabled(false);
          if (running_) finish_query();
      })) {}

Gsm_queries::~Gsm_queries() = default;

bool Gsm_queries::is_final_answer(const QString& line) {
    return line == QLatin1String("OK") || line == QLatin1String("ERROR") ||
           line.startsWith(QLatin1String("+CME ERROR:")) ||
           line.startsWith(QLatin1String("+CMS ERROR:"));
}

void Gsm_queries::start(const QStringList& first, const QStringList& queries,
                        std::function<void(const std::vector<Query_answer>&)> done, Skip skip) {
    // Drops any run still going, so its timer cannot end a query of this one.
    cancel();
    queries_ = queries;
    skip_ = std::move(skip);
    answers_.clear();
    done_ = std::move(done);
    running_ = true;
    try {
        for (const QString& text : first) output(text);
    } catch (const Runtime_failure&) {
        // unsent() empties queries_, so the send_next() below ends the run at once and done_ sees
        // every query as not sent.
        unsent();
    }
    send_next();
}

void Gsm_queries::take_line(const QString& line) {
    // Lines that come before the first query is written, or after the run has ended, belong to no
    // query.
    if (!running_ || answers_.empty() || line.isEmpty()) return;
    Query_answer& answer = answers_.back();
    if (line == answer.query) return;  // the engine's echo
    answer.lines.append(line);
    if (!is_final_answer(line)) return;
    answer.final_answer = line;
    finish_query();
}

void Gsm_queries::cancel() {
    running_ = false;
    timer_->set_enabled(false);
}

// The next query, or the end: then every query not sent counts as unanswered.
void Gsm_queries::send_next() {
    // Skipped queries leave the list without a Query_answer, so skip_ only ever sees answers of
    // queries sent or marked unsent.
    while (!queries_.isEmpty() && skip_ && skip_(queries_.front(), answers_)) {
        queries_.removeFirst();
    }
    if (queries_.isEmpty()) {
        running_ = false;
        timer_->set_enabled(false);
        // done may start the next run, so it gets the answers as a copy.
        const auto done = std::move(done_);
        const std::vector<Query_answer> answers = answers_;
        if (done) done(answers);
        return;
    }
    answers_.push_back({queries_.takeFirst(), {}, {}});
    try {
        output(answers_.back().query + QLatin1Char(board::kCr));
    } catch (const Runtime_failure&) {
        answers_.back().sent = false;
        unsent();
        send_next();
        return;
    }
    timer_->set_interval(kAnswerMs);
    timer_->set_enabled(true);
}

// A failed write ends the run: every query left counts as not sent.
void Gsm_queries::unsent() {
    const QStringList left = std::exchange(queries_, {});
    std::transform(left.begin(), left.end(), std::back_inserter(answers_), [](const QString& q) {
        return Query_answer{q, {}, {}, false};
    });
}

void Gsm_queries::finish_query() {
    timer_->set_enabled(false);
    send_next();
}

void Gsm_queries::output(const QString& text) {
    last_written_ = text;
    port_.Output(text);
}
