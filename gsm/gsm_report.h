#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "gsm/gsm_decode.h"
#include "gsm/gsm_queries.h"

// What the GSM check found, each fact only as far as the engine gave it.
struct Gsm_report {
    bool engine_answered = false;  // "AT" brought "OK"
    QStringList identity;          // ATI's lines
    std::optional<gsm::Sim_state> sim;
    std::optional<gsm::Cme_error> sim_error;  // AT+CPIN? answered with +CME ERROR
    std::optional<gsm::Signal> signal;
    std::optional<gsm::Registration> registration;
    std::optional<gsm::Operator> network_operator;
    // One line per figure for the log and the record: "GSM signal: +CSQ: 18,99 = -77 dBm, 4
    // of 5 bars, good"; a missing, garbled or refused answer says so.
    QStringList lines;

    bool sim_ready() const { return sim && sim->ready(); }
    bool registered() const { return registration && registration->registered(); }
};

// The check in one line: "SIM ready, registered (home), operator DEMO NET, signal -77 dBm,
// good"; what was not received is said as such.
QString gsm_summary(const Gsm_report& report);

// The queries of the check, in the order they are sent: nothing that changes a setting.
const QStringList& gsm_check_queries();

// The check's facts from the answers to gsm_check_queries().
Gsm_report gsm_report(const std::vector<Query_answer>& answers);

// The signal line of the log for one AT+CSQ answer (the meter's readings too).
QString signal_line(const Query_answer& answer);
