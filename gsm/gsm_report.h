#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "gsm/field_decode.h"
#include "gsm/gsm_decode.h"
#include "gsm/gsm_queries.h"

// What the GSM check found, each fact only as far as the engine gave it.
struct Gsm_report {
    bool engine_answered = false;  // "AT" brought "OK"
    QStringList identity;          // ATI's lines, without the engine's unasked reports
    std::optional<gsm::Sim_state> sim;
    std::optional<gsm::Cme_error> sim_error;  // AT+CPIN? answered with +CME ERROR
    std::optional<gsm::Signal> signal;
    std::optional<gsm::Registration> registration;
    std::optional<gsm::Operator> network_operator;
    std::optional<QString> iccid;  // the number printed on the SIM card
    std::optional<gsm::Sms_centre> sms_centre;
    std::optional<gsm::Sms_memory> sms_memory;
    std::optional<gsm::Supply> supply;
    bool sms_sim_fault = false;  // an SMS query ended on +CMS ERROR 310-316
    // One line per figure for the log and the record: "GSM signal: +CSQ: 18,99 = -77 dBm, 4
    // of 5 bars, good"; a missing, garbled or refused answer says so.
    QStringList lines;

    bool sim_ready() const { return sim && sim->ready(); }
    bool registered() const { return registration && registration->registered(); }
    // The engine said outright that no SIM is in it.
    bool sim_absent() const;
};

// What keeps the board from its job, or threatens it, worst first.
enum class Gsm_problem { sms_memory_full, sim, registration, no_sms_centre, signal, supply_low };
std::vector<Gsm_problem> gsm_problems(const Gsm_report& report);
// The word for scripts: "sms-memory-full", "sim", "registration", "no-sms-centre", "signal",
// "supply-low".
QString problem_word(Gsm_problem p);
// For a reader: "SMS memory full", "no SIM" or "SIM not ready", "not registered", "no SMS
// centre", "signal too weak", "supply low".
QString problem_text(Gsm_problem p, const Gsm_report& report);
// The board cannot do its job (receive or send its SMS): SIM, registration, a full SMS
// memory, no SMS centre. A weak signal or a low supply only threaten it.
bool stops_the_board(Gsm_problem p);

// The check's verdict: the problems, worst first, then the signal's own verdict: "SMS memory
// full; good", "no SIM; signal not known", "good".
QString gsm_verdict(const Gsm_report& report);

// The check in one line: "SIM ready, registered (home), operator DEMO NET, signal -77 dBm,
// good"; what was not received is said as such.
QString gsm_summary(const Gsm_report& report);

// The queries of the check, in the order they are sent: nothing that changes a setting, and
// nothing that reads or deletes a message.
const QStringList& gsm_check_queries();
// Whether the check leaves out a query, given the answers so far: AT+QCCID and AT^SCID are
// asked only when the SIM identity query before them was refused.
bool gsm_check_skips(const QString& query, const std::vector<Query_answer>& so_far);

// The check's facts from the answers to gsm_check_queries().
Gsm_report gsm_report(const std::vector<Query_answer>& answers);

// The signal line of the log for one AT+CSQ answer (the meter's readings too).
QString signal_line(const Query_answer& answer);
