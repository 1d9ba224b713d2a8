/*
 * Asks the network for a USSD answer through one Gsm_queries: first AT+CSCS? and the AT+CUSD=1
 * request, then, once the engine says OK, a wait on wait_ for the +CUSD line the network sends
 * later. step_ moves through idle, asking, waiting and ending, and decides where take_line()
 * routes each line. Every path ends in finish(), which calls done_ once with the Ussd_result built
 * up along the way.
 */
#include "gsm/ussd_request.h"

#include <algorithm>

#include "gsm/gsm_decode.h"
#include "serial/event_services.h"

namespace {
const QString kLabel = QStringLiteral("GSM credit: ");

// The network's text on one line of the 8-bit log and record: its line ends shown as " / ",
// a character beyond Latin-1 as "?" (the hexadecimal it came as stays beside it).
QString one_line(const QString& text) {
    // Example: "Credit 5\n\nValid" gives "Credit 5 / Valid"; blank and whitespace-only lines
    // vanish.
    QStringList parts = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString& p : parts) p = p.trimmed();
    parts.removeAll(QString());
    QString line = parts.join(QStringLiteral(" / "));
    for (QChar& c : line) {
        if (c.unicode() > 0xFF) c = u'?';
    }
    return line;
}
}  // namespace

Ussd_request::Ussd_request(Serial_control& port, Event_services& events)
    : queries_(port, events), wait_(events.make_timer([this] {
          wait_->set_enabled(false);
          // A timeout arriving after the answer came or after cancel() does nothing.
          if (step_ != Step::waiting) return;
          result_.lines << kLabel + QStringLiteral("no answer from the network within 20 s");
          finish();
      })) {}

Ussd_request::~Ussd_request() = default;

QString Ussd_request::asking_line(const QString& code) {
    return kLabel + QStringLiteral("asking ") + code;
}

QString Ussd_request::request_line(const QString& code) {
    // Example: code "*100#" gives AT+CUSD=1,"*100#",15.
    return QStringLiteral("AT+CUSD=1,\"") + code + QStringLiteral("\",15");
}

void Ussd_request::start(const QStringList& first, const QString& code,
                         std::function<void(const Ussd_result&)> done) {
    cancel();
    done_ = std::move(done);
    result_ = {};
    charset_.clear();
    step_ = Step::asking;
    queries_.start(first, {QStringLiteral("AT+CSCS?"), request_line(code)},
                   [this](const std::vector<Query_answer>& a) { asked(a); });
}

void Ussd_request::take_line(const QString& line) {
    // While waiting, a +CUSD line is the network's answer; every other line, and every line in the
    // other steps, goes to queries_, which ignores it when no run is going.
    if (step_ == Step::waiting && gsm::decode_cusd(line)) {
        answered(line);
        return;
    }
    queries_.take_line(line);
}

void Ussd_request::cancel() {
    queries_.cancel();
    wait_->set_enabled(false);
    step_ = Step::idle;
}

void Ussd_request::asked(const std::vector<Query_answer>& answers) {
    // answers always has two entries, AT+CSCS? first and the request last, since nothing is
    // skipped and unsent queries are still listed; the last +CSCS: line sets the charset.
    for (const QString& line : answers.front().lines) {
        if (const auto set = gsm::decode_cscs(line)) charset_ = *set;
    }
    const Query_answer& request = answers.back();
    // Some engines report the answer before their OK.
    const auto early = std::find_if(request.lines.begin(), request.lines.end(),
                                    [](const QString& line) { return gsm::decode_cusd(line); });
    if (early != request.lines.end()) {
        answered(*early);
        return;
    }
    // OK only accepts the request; the network's text comes later as a line of its own.
    if (request.final_answer == QLatin1String("OK")) {
        step_ = Step::waiting;
        wait_->set_interval(kNetworkMs);
        wait_->set_enabled(true);
        return;
    }
    QString why;
    // Reasons are tried in order: not sent, no final answer, +CME ERROR with its meaning, and any
    // other result as a refusal.
    if (!request.sent) {
        why = QStringLiteral("not sent, the port refused the write");
    } else if (request.final_answer.isEmpty()) {
        why = QStringLiteral("no answer within 3 s");
    } else if (const auto cme = gsm::decode_cme(request.final_answer)) {
        why = request.final_answer + QStringLiteral(" = ") + gsm::cme_text(*cme);
    } else {
        why = request.final_answer + QStringLiteral(" = the engine refused the request");
    }
    result_.lines << kLabel + why;
    finish();
}

void Ussd_request::answered(const QString& line) {
    wait_->set_enabled(false);
    // Both callers pass only lines decode_cusd() has already accepted.
    const gsm::Ussd u = *gsm::decode_cusd(line);
    result_.answer = u;
    result_.text = gsm::ussd_text(u, charset_);
    QStringList meaning;
    if (!result_.text.isEmpty()) meaning << one_line(result_.text);
    if (u.m != 0) meaning << gsm::ussd_state_text(u.m);
    result_.lines << kLabel + line.trimmed() + QStringLiteral(" = ") +
                         (meaning.isEmpty() ? QStringLiteral("done, no text")
                                            : meaning.join(QStringLiteral("; ")));
    // Only m = 1 leaves the session open; any other state completes the result.
    if (u.m != 1) {
        finish();
        return;
    }
    // The network waits for an answer: the session is ended, nothing else is sent.
    step_ = Step::ending;
    // This may run inside queries_' own done callback (asked, then answered); Gsm_queries hands
    // its answers over as a copy before calling done, which lets a new run start here.
    queries_.start({}, {QStringLiteral("AT+CUSD=2")}, [this](const std::vector<Query_answer>& a) {
        result_.lines << kLabel + QStringLiteral("session ended (AT+CUSD=2: ") +
                             (a.front().final_answer.isEmpty() ? QStringLiteral("no answer")
                                                               : a.front().final_answer) +
                             u')';
        finish();
    });
}

void Ussd_request::finish() {
    step_ = Step::idle;
    wait_->set_enabled(false);
    // done_ is moved out first so a done that starts another request keeps its new callback;
    // result_ is copied for the same reason.
    const auto done = std::move(done_);
    const Ussd_result result = result_;
    if (done) done(result);
}
