/*
 * Runs the GSM check and the signal meter over the main form's serial port. start and ask_credit
 * launch Gsm_queries or Ussd_request, and console_line hands every console line to both; sent
 * times the user's own lines so the meter waits for their answers. While Follow signal is down,
 * the poll timer calls poll, which asks AT+CSQ unless pause_reason gives a reason. Each answer
 * becomes a reading for the window, the session record, the tick sound and the CSV file.
 * following_poll_ tells the meter's query from a check's, so a check or a credit request may
 * cancel the meter, but neither cancels the other.
 */
#include "app/gsm_check.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QSpinBox>
#include <algorithm>

#include "app/modes.h"
#include "app/user_prefs.h"
#include "app/vimbo_form.h"
#include "app/window_placement.h"
#include "base/colors.h"
#include "console/mode_commands.h"
#include "record/session_record.h"
#include "serial/event_services.h"
#include "transfer/transfer_buttons.h"

const QString Gsm_check::kTooltipTail = QStringLiteral(". Right: GSM check (Ctrl+G).");

namespace {
const QString kSignalQuery = QStringLiteral("AT+CSQ");
}  // namespace

// The poll runs through f_.handle like the other handlers, and the tick timer calls tick only
// while one is set. tick, confirm and ask_csv_name are set in the body as the program's defaults,
// which tests replace after construction.
Gsm_check::Gsm_check(Vimbo_form& form)
    : f_(form),
      queries_(form.MSerial, form.pump.events()),
      ussd_(form.MSerial, form.pump.events()),
      window_(std::make_unique<Gsm_window>()),
      poll_timer_(form.pump.events().make_timer([this] { f_.handle([this] { poll(); }); })),
      tick_timer_(form.pump.events().make_timer([this] {
          if (tick) tick();
      })) {
    tick = [] { QApplication::beep(); };  // cppcheck-suppress useInitializationList
    confirm = [this](const QString& text) {
        return QMessageBox::question(window_.get(), QStringLiteral("VIMBO"), text) ==
               QMessageBox::Yes;
    };
    ask_csv_name = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(window_.get(), QStringLiteral("Save the readings"),
                                            proposed, QStringLiteral("CSV files (*.csv)"));
    };
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), &f_);
    QObject::connect(key, &QShortcut::activated, &f_, [this] { f_.handle([this] { start(); }); });
    f_.on(f_.Cmd_reserve_2, &Vb_button::mouse_down, [this](Qt::MouseButton button) {
        if (button == Qt::RightButton) start();
    });
    f_.Cmd_reserve_2->setToolTip(f_.Cmd_reserve_2->toolTip() + kTooltipTail);
    f_.console_tap = [this](const QString& line) { console_line(line); };
    // Chains onto the handler already in Sent: that one still runs first, then sent() times the
    // line.
    f_.MSerial.Sent = [this, before = f_.MSerial.Sent](const QString& text) {
        if (before) before(text);
        sent(text);
    };
    Gsm_window& w = *window_;
    QObject::connect(w.follow, &QPushButton::toggled, &f_,
                     [this](bool on) { f_.handle([this, on] { follow(on); }); });
    // The spin box's seconds become milliseconds: 2 gives a poll every 2000 ms.
    QObject::connect(w.interval, &QSpinBox::valueChanged, &f_,
                     [this](int seconds) { poll_timer_->set_interval(seconds * 1000); });
    QObject::connect(w.tick_sound, &QCheckBox::toggled, &f_, [this] { set_tick_rate(); });
    QObject::connect(w.save_csv, &QPushButton::clicked, &f_,
                     [this] { f_.handle([this] { save_csv(); }); });
    QObject::connect(w.ask_credit, &QPushButton::clicked, &f_,
                     [this] { f_.handle([this] { ask_credit(); }); });
    // Closing the window raises Follow signal; its toggled signal then calls follow(false), which
    // stops both timers.
    w.on_close = [this] { window_->follow->setChecked(false); };
}

// console_tap is cleared so the form stops calling into this object once it is gone.
Gsm_check::~Gsm_check() {
    f_.console_tap = nullptr;
}

void Gsm_check::start() {
    if (!f_.MSerial.PortOpen()) {
        f_.log(QStringLiteral("GSM check: the port is not open."));
        return;
    }
    if (ussd_.running()) {
        f_.log(QStringLiteral("GSM check: not while the credit request waits for its answer."));
        return;
    }
    // A running meter poll gives way to the check; a running check is left alone.
    if (queries_.running()) {
        if (!following_poll_) return;  // a check runs already
        queries_.cancel();
        following_poll_ = false;
    }
    // Of the pause reasons, only a running transfer stops the check, since the port was checked
    // above. The text is compared as it stands, so it must match the string in pause_reason.
    const QString why = pause_reason();
    if (why == QLatin1String("a transfer is running")) {
        f_.log(QStringLiteral("GSM check: not while a transfer is running."));
        return;
    }
    // AT mode as AT+ enters it; the examples list stays as it is.
    const bool ic_case = is_ic_case(f_.Text_module_Id->text());
    if (!ic_case) f_.modes().show_at_mode();
    window_->show_checking();
    show_beside(*window_, f_);
    // The AT mode command goes first, then the status queries; reported receives the answers as
    // one vector.
    queries_.start(
        {at_mode_command(ic_case)}, gsm_check_queries(),
        [this](const std::vector<Query_answer>& answers) { reported(answers); }, gsm_check_skips);
}

void Gsm_check::reported(const std::vector<Query_answer>& answers) {
    const Gsm_report report = gsm_report(answers);
    for (const QString& line : report.lines) f_.log(line);
    window_->show_report(report);
}

QString Gsm_check::credit_question(const QString& code) {
    return QStringLiteral(
               "This sends a request to the network (USSD). Some operators charge for it; the "
               "engine reports network messages until it restarts. Send ") +
           code + u'?';
}

// Only from its own button, after the user agreed: Ctrl+G and the meter never send it.
void Gsm_check::ask_credit() {
    if (!f_.MSerial.PortOpen()) {
        f_.log(QStringLiteral("GSM credit: the port is not open."));
        return;
    }
    if (ussd_.running()) return;
    // The meter's own poll does not block the request; it is cancelled further down.
    if (queries_.running() && !following_poll_) {
        f_.log(QStringLiteral("GSM credit: not while the GSM check runs."));
        return;
    }
    if (pause_reason() == QLatin1String("a transfer is running")) {
        f_.log(QStringLiteral("GSM credit: not while a transfer is running."));
        return;
    }
    const QString code =
        f_.dialogs()
            .input_box(QStringLiteral("The operator's code for the credit (0-9 * # + only):"),
                       QStringLiteral("Ask credit"), user_prefs::ussd_code())
            .trimmed();
    f_.pump.check_ending();
    if (code.isEmpty()) return;
    // An invalid code is not stored as the preference; a valid one is kept even if the user then
    // declines.
    if (!gsm::is_ussd_code(code)) {
        f_.dialogs().message_box(QStringLiteral("The code ") + code +
                                 QStringLiteral(" was not sent:\r\n\r\nonly 0-9, *, # and + "
                                                "may be in it, since it goes between the "
                                                "quotes of an AT line."));
        return;
    }
    user_prefs::set_ussd_code(code);
    const bool agreed = confirm(credit_question(code));
    f_.pump.check_ending();
    // The port is checked again, since it can close while the question is open.
    if (!agreed || !f_.MSerial.PortOpen()) return;
    if (queries_.running()) queries_.cancel();  // the meter's poll gives way
    following_poll_ = false;
    const bool ic_case = is_ic_case(f_.Text_module_Id->text());
    if (!ic_case) f_.modes().show_at_mode();
    window_->show_credit(QStringLiteral("Asking the network for ") + code + QStringLiteral("..."));
    f_.log(Ussd_request::asking_line(code));
    ussd_.start({at_mode_command(ic_case)}, code,
                [this](const Ussd_result& r) { credit_answered(r); });
}

void Gsm_check::credit_answered(const Ussd_result& result) {
    for (const QString& line : result.lines) f_.log(line);
    // The last log line is the fallback; with no lines, value() gives an empty string.
    QString shown = result.lines.value(result.lines.size() - 1);
    // With an answer, its text is shown, or the state text for m when the text is empty; a
    // non-zero m with a text adds the state text in parentheses.
    if (result.answer) {
        shown = result.text.isEmpty() ? gsm::ussd_state_text(result.answer->m) : result.text;
        if (result.answer->m != 0 && !result.text.isEmpty()) {
            shown += QStringLiteral("\n(") + gsm::ussd_state_text(result.answer->m) + u')';
        }
    }
    window_->show_credit(shown);
}

bool Gsm_check::following() const {
    return poll_timer_->enabled();
}

// The checks run in this order and the first that holds is returned, so a closed port hides every
// other reason. The user's line blocks the meter only for Gsm_queries::kAnswerMs after it went
// out, or until console_line sees its final answer.
QString Gsm_check::pause_reason() const {
    if (!f_.MSerial.PortOpen()) return QStringLiteral("the port is not open");
    const Transfer_button buttons[] = {Transfer_button::read_eeprom, Transfer_button::write_eeprom,
                                       Transfer_button::update};
    if (std::any_of(std::begin(buttons), std::end(buttons), [this](Transfer_button b) {
            return transfer_buttons::is_busy(f_.transfer_view(), b);
        })) {
        return QStringLiteral("a transfer is running");
    }
    if (f_.Text_Cmd->back_color() == colors::kBlue) {
        return QStringLiteral("the console is in PC command mode");
    }
    if (ussd_.running()) return QStringLiteral("the credit request waits for its answer");
    if (user_line_at_ >= 0 && f_.pump.events().now_ms() - user_line_at_ < Gsm_queries::kAnswerMs) {
        return QStringLiteral("your own line waits for its answer");
    }
    return {};
}

// Every console line is offered to both the check and the credit request; a final answer ends the
// wait for the user's line before kAnswerMs runs out.
void Gsm_check::console_line(const QString& line) {
    queries_.take_line(line);
    ussd_.take_line(line);
    if (Gsm_queries::is_final_answer(line)) user_line_at_ = -1;
}

// A line the user sent (not a mode character alone, not the check's own) waits for its
// answer; the meter keeps out of its way meanwhile.
void Gsm_check::sent(const QString& text) {
    // wrote() recognises the lines that the check and the credit request wrote themselves.
    if (queries_.wrote(text) || ussd_.wrote(text) || text.size() <= 2) return;
    user_line_at_ = f_.pump.events().now_ms();
}

void Gsm_check::follow(bool on) {
    if (!on) {
        poll_timer_->set_enabled(false);
        if (following_poll_) queries_.cancel();
        set_tick_rate();
        window_->show_meter_status(QString());
        return;
    }
    // A new follow starts a new series: the readings are cleared, 99 marks lowest and highest as
    // not yet known, and paused_ is cleared so the first pause is told.
    readings_.clear();
    lowest_ = highest_ = 99;
    paused_.clear();
    poll_timer_->set_interval(window_->interval->value() * 1000);
    poll_timer_->set_enabled(true);
    window_->show_meter_status(QStringLiteral("Following the signal."));
    // The first reading is asked at once, not after the first interval.
    poll();
}

void Gsm_check::poll() {
    // If a check or the previous poll is still waiting, this tick is skipped and the timer tries
    // again at the next one.
    if (queries_.running()) return;
    const QString why = pause_reason();
    if (!why.isEmpty()) {
        // A pause is told to the window and the record only when its reason changes, so a long
        // transfer gives one line, not one per poll.
        if (why != paused_) {
            paused_ = why;
            window_->show_meter_status(QStringLiteral("Paused: ") + why + u'.');
            f_.record().told(QStringLiteral("GSM signal: paused, ") + why);
        }
        return;
    }
    if (!paused_.isEmpty()) {
        paused_.clear();
        window_->show_meter_status(QStringLiteral("Following the signal."));
    }
    following_poll_ = true;
    queries_.start({}, {kSignalQuery}, [this](const std::vector<Query_answer>& answers) {
        following_poll_ = false;
        // No reading is taken if the user stopped following while the query waited.
        if (!answers.empty() && following()) reading(answers.front());
    });
}

// Every reading goes to the session record, so the record is the site survey.
void Gsm_check::reading(const Query_answer& answer) {
    const Gsm_report report = gsm_report({answer});
    f_.record().told(report.lines.value(0));
    // An undecoded answer is kept as 99 and drawn as a gap; lowest and highest take only known
    // readings, and the first one replaces the 99.
    const int rssi = report.signal ? report.signal->rssi : 99;
    readings_.push_back({f_.wall_ms(), rssi});
    if (report.signal && report.signal->known()) {
        if (lowest_ == 99 || rssi < lowest_) lowest_ = rssi;
        if (highest_ == 99 || rssi > highest_) highest_ = rssi;
    }
    window_->show_reading(readings_, lowest_, highest_);
    set_tick_rate();
}

// From about one tick a second at the weakest signal to about eight at the strongest.
void Gsm_check::set_tick_rate() {
    const bool known = !readings_.empty() && gsm::Signal{readings_.back().rssi, 99}.known();
    // The tick stops when the sound is off, when following has stopped or when the newest reading
    // is not known.
    if (!window_->tick_sound->isChecked() || !following() || !known) {
        tick_timer_->set_enabled(false);
        return;
    }
    // rssi 0 gives 1000 ms, rssi 10 gives 720 ms and rssi 31 gives 132 ms, about 7.6 ticks a
    // second.
    tick_timer_->set_interval(1000 - readings_.back().rssi * 28);
    tick_timer_->set_enabled(true);
}

// time, rssi, dBm; the file appears only when it is complete.
void Gsm_check::save_csv() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(f_.wall_ms());
    // The proposed name lies in the current folder and carries the time to the second, so saves
    // made in different seconds propose different names.
    const QString proposed = QDir::current().filePath(
        QStringLiteral("signal-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) +
        QStringLiteral(".csv"));
    const QString name = ask_csv_name(proposed);
    f_.pump.check_ending();
    if (name.isEmpty()) return;
    QByteArray text = "time,rssi,dBm\r\n";
    for (const Signal_reading& r : readings_) {
        const gsm::Signal s{r.rssi, 99};
        text += QDateTime::fromMSecsSinceEpoch(r.wall_ms)
                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                    .toLatin1() +
                ',' + QByteArray::number(r.rssi) + ',' +
                (s.known() ? QByteArray::number(s.dbm()) : QByteArray()) + "\r\n";
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file; a failure in open or commit reaches the message box with its
    // error.
    QSaveFile file(name);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text);
        if (file.commit()) {
            f_.record().note(QStringLiteral("Signal readings saved to ") +
                             QDir::toNativeSeparators(name));
            return;
        }
    }
    f_.dialogs().message_box(QStringLiteral("The readings were not saved to ") +
                             QDir::toNativeSeparators(name) + QStringLiteral(":\r\n\r\n") +
                             file.errorString());
}
