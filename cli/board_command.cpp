#include "cli/board_command.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>

#include "base/colors.h"
#include "cli/board_link.h"
#include "cli/cli_view.h"
#include "console/mode_commands.h"
#include "eeprom/backup_file.h"
#include "eeprom/eep_file_sink.h"
#include "eeprom/eeprom_read.h"
#include "eeprom/image_diff.h"
#include "eeprom/memory_sink.h"
#include "gsm/gsm_queries.h"
#include "gsm/gsm_report.h"
#include "gsm/ussd_request.h"
#include "serial/board_dialogue.h"
#include "serial/failures.h"
#include "transfer/transfer_buttons.h"
#include "upload/update_vimbo.h"
#include "upload/write_check.h"

using namespace transfer_buttons;

namespace {
Exit_code upload_code(Upload_end end) {
    switch (end) {
        case Upload_end::done:
            return Exit_code::success;
        case Upload_end::board_refused:
        case Upload_end::line_damaged:  // "#!" is a loader error code too
        case Upload_end::hardware_mismatch:
            return Exit_code::board_refused;
        case Upload_end::file_failed:
            return Exit_code::file_refused;
        case Upload_end::none:
        case Upload_end::stopped:
        case Upload_end::no_reply:
            break;
    }
    return Exit_code::board_silent;
}
}  // namespace

Board_command::Board_command(const Cli_options& options, const QString& port, Board_link& board,
                             Cli_view& view)
    : options_(options), board_(board), view_(view) {
    result_.port = port;
    result_.command = options.command;
    result_.file = options.command == "read" ? output_for(options.file, port) : options.file;
    watch_ = board_.events().make_timer([this] {
        watch_->set_enabled(false);
        if (signed_on_) return;
        silent_ = true;
        if (cancel_) cancel_();
    });
    stop_soon_ = board_.events().make_timer([this] {
        stop_soon_->set_enabled(false);
        if (cancel_) cancel_();
    });
    // The procedure has gone past the sign-on once it writes or shows progress.
    board_.on_sent = [this](const QString&) { signed_on_ = true; };
    view_.on_progress = [this, before = view_.on_progress](double share) {
        signed_on_ = true;
        if (before) before(share);
    };
}

Board_command::~Board_command() {
    board_.on_sent = nullptr;
}

Board_result Board_command::run() {
    QElapsedTimer clock;
    clock.start();
    const QString& c = options_.command;
    result_.code = refused_file();
    if (result_.code == Exit_code::success) {
        const QString refused = board_.open(result_.port, options_.baud);
        if (!refused.isEmpty()) {
            result_.message = refused;
            result_.code = Exit_code::port_not_opened;
        }
    }
    if (result_.code != Exit_code::success) {
        // Nothing was sent.
    } else if (c == "read") {
        result_.code = read();
    } else if (c == "write") {
        result_.code = write();
    } else if (c == "verify") {
        result_.code = verify();
    } else if (c == "update") {
        result_.code = update();
    } else if (c == "status") {
        result_.code = status();
    } else {
        result_.code = send();
    }
    if (interrupted_) result_.code = Exit_code::interrupted;
    result_.seconds = double(clock.elapsed()) / 1000;
    if (result_.message.isEmpty()) result_.message = last_line();
    return result_;
}

void Board_command::interrupt() {
    if (interrupted_) return;
    interrupted_ = true;
    if (cancel_) cancel_();
}

void Board_command::reset_board(std::function<void()> cancel) {
    // The caller's Cancel_scope empties it before the locals it reaches go.
    // cppcheck-suppress danglingLifetime
    cancel_ = std::move(cancel);
    signed_on_ = false;
    if (!options_.wait_reset) {
        for (const QString& byte : initialize_writes()) board_.port().Output(byte);
        signed_on_ = false;  // the reset's own bytes are no sign of the board
    }
    watch_->set_interval(options_.wait_reset ? kPowerCycleMs : kSignOnMs);
    watch_->set_enabled(true);
}

// The files are looked at before the port is opened: a refused file sends nothing.
Exit_code Board_command::refused_file() {
    const QString& c = options_.command;
    const QString& name = result_.file;
    if (c == "read" && !eep::model_for_name(QFileInfo(name).fileName())) {
        result_.message = QStringLiteral("EEPROM read refused: the file name must begin with ") +
                          eep::accepted_prefixes() + QStringLiteral(" (the microcontroller type).");
        return Exit_code::usage;
    }
    if (c == "write" || c == "verify") {
        backup_ = load_backup(name);
        if (!backup_.sound()) {
            result_.message = c == "write" ? write_refusal(backup_.fault())
                                           : QStringLiteral("Compare refused: ") + backup_.fault();
            return Exit_code::file_refused;
        }
        result_.bytes = backup_.image.bytes.size();
    }
    if (c == "update") {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            result_.message = QStringLiteral("Update file refused: ") + name +
                              QStringLiteral(" cannot be read (") + file.errorString() +
                              QStringLiteral(").");
            return Exit_code::file_refused;
        }
        result_.bytes = file.size();
    }
    return Exit_code::success;
}

Exit_code Board_command::board_ending(Exit_code otherwise) const {
    if (interrupted_) return Exit_code::interrupted;
    if (silent_ || stopped_answering_) return Exit_code::board_silent;
    return otherwise;
}

QString Board_command::last_line() const {
    if (silent_) {
        return options_.wait_reset ? QStringLiteral("the board did not sign on within 60 s")
                                   : QStringLiteral("the board did not sign on within 10 s");
    }
    return view_.lines().isEmpty() ? QString() : view_.lines().last();
}

Exit_code Board_command::read() {
    const QString& name = result_.file;
    const eep::Model* model = eep::model_for_name(QFileInfo(name).fileName());
    if (!model) return Exit_code::usage;
    QString eeprom_file = name;
    Eeprom_read procedure(board_.link(), view_, eeprom_file);
    const Cancel_scope scope(cancel_);
    const int mark = int(view_.lines().size());
    // One reply timeout in the middle of the read means the board stopped answering.
    view_.on_log = [this](const QString& line) {
        if (line != Eeprom_dump::no_reply_text() || stopped_answering_) return;
        stopped_answering_ = true;
        // Not from inside the read's own step: the cancel runs on the loop's next turn.
        stop_soon_->set_interval(0);
        stop_soon_->set_enabled(true);
    };
    try {
        reset_board([&procedure] { procedure.cancel(); });
        procedure.run(*model, name);
    } catch (const Runtime_failure&) {
        view_.log(QStringLiteral("Sending to the port failed."));
    }
    view_.on_log = nullptr;
    watch_->set_enabled(false);
    if (view_.logged_since(mark, QStringLiteral("Done and saved to; ") + name)) {
        result_.bytes = model->bytes;
        result_.message = QStringLiteral("Done and saved to; ") + name;
        return Exit_code::success;
    }
    for (qsizetype i = mark; i < view_.lines().size(); ++i) {
        if (Eep_file_sink::failed_on_disk(view_.lines()[i])) {
            result_.message = view_.lines()[i];
            return board_ending(Exit_code::output_failed);
        }
    }
    return board_ending(Exit_code::board_silent);
}

Exit_code Board_command::write() {
    const QString& name = result_.file;
    QString chosen = name;
    QString eeprom_file = name;
    bool abort = false;
    Upload_procedure procedure(board_.link(), view_, Upload_names{chosen, eeprom_file, abort});
    const Cancel_scope scope(cancel_);
    if (!check_before_write(name, procedure.checked(), view_, board_.dialogs(), board_.pump())) {
        return Exit_code::file_refused;
    }
    make_busy(view_, Transfer_button::write_eeprom, colors::kMagenta);
    try {
        reset_board([&abort] { abort = true; });
    } catch (const Runtime_failure&) {
        make_idle(view_, Transfer_button::write_eeprom);
        return Exit_code::board_silent;
    }
    procedure.Update_vimbo();
    watch_->set_enabled(false);
    result_.hardware_id = procedure.hardware_id().mid(1);
    const Exit_code code = board_ending(upload_code(procedure.last_end()));
    if (code != Exit_code::success) return code;
    if (options_.no_verify) {
        result_.message = QStringLiteral("#@ Eeprom upload to RQMxx succesfull!");
        return code;
    }
    return verify();
}

Exit_code Board_command::update() {
    QString chosen = result_.file;
    QString eeprom_file;
    bool abort = false;
    Upload_procedure procedure(board_.link(), view_, Upload_names{chosen, eeprom_file, abort});
    const Cancel_scope scope(cancel_);
    board_.received().Rx_reply.clear();
    try {
        reset_board([&abort] { abort = true; });
    } catch (const Runtime_failure&) {
        return Exit_code::board_silent;
    }
    procedure.Update_vimbo();
    watch_->set_enabled(false);
    result_.hardware_id = procedure.hardware_id().mid(1);
    return board_ending(upload_code(procedure.last_end()));
}

// The compare of a right click on Write EEP: the read's own dialogue into memory, given up
// after one reply timeout, then every differing byte, against the backup checked before the
// port opened.
Exit_code Board_command::verify() {
    const Backup_file& backup = backup_;
    Eeprom_dump dump(board_.link(), view_, Transfer_button::write_eeprom);
    Memory_sink board;
    bool cancelled = false;
    const Cancel_scope scope(cancel_);
    make_busy(view_, Transfer_button::write_eeprom, colors::kMagenta);
    try {
        reset_board([this, &cancelled] {
            cancelled = true;
            make_idle(view_, Transfer_button::write_eeprom);
        });
        dump.run(*backup.image.model, board, Eeprom_dump::Silent_board::give_up);
    } catch (const Transfer_stopped& stop) {
        board.abandon();
        if (!stop.why.isEmpty()) view_.log(stop.why);
        if (cancelled && board_.port().PortOpen()) {
            try {
                board_.port().Output(QString(QChar(board::kDumpCancel)));
            } catch (const Runtime_failure&) {
                // The compare has ended all the same.
            }
        }
    } catch (const Runtime_failure&) {
        board.abandon();
    }
    watch_->set_enabled(false);
    make_idle(view_, Transfer_button::write_eeprom);
    view_.set_progress(-1);
    if (board.bytes().size() != backup.image.bytes.size()) {
        return board_ending(Exit_code::board_silent);
    }
    const eep::Image_diff diff = eep::diff_images(backup.image.bytes, board.bytes());
    result_.message = eep::compare_verdict(backup.name, backup.image.bytes, board.bytes(), diff);
    view_.log(result_.message);
    result_.bytes = board.bytes().size();
    for (const eep::Diff_run& differing : diff.runs) {
        for (int a = differing.start; a < differing.start + differing.length; ++a) {
            result_.differences.push_back(
                {a, quint8(backup.image.bytes[a]), quint8(board.bytes()[a])});
        }
    }
    return diff.same() ? Exit_code::success : Exit_code::differences;
}

// AT mode or PC command mode as the AT+ and CMD buttons enter it, then the line as Send
// writes it; every line that comes back until the final answer or the time is up.
Exit_code Board_command::send() {
    const bool at = !options_.at_line.isEmpty();
    bool final_answer = false;
    board_.on_console_line = [&](const QString& line) {
        result_.received.append(line);
        if (Gsm_queries::is_final_answer(line)) final_answer = true;
    };
    bool expired = false;
    const std::unique_ptr<Window_timer> timeout =
        board_.events().make_timer([&] { expired = true; });
    try {
        board_.port().Output(at ? at_mode_command(is_ic_case(options_.engine)) : pc_mode_command());
        board_.port().Output((at ? options_.at_line : options_.cmd_line) + QLatin1Char(board::kCr));
        timeout->set_interval(options_.timeout_ms);
        timeout->set_enabled(true);
        board_.pump().wait_until([&] { return final_answer || expired || interrupted_; });
    } catch (const Runtime_failure&) {
        board_.on_console_line = nullptr;
        result_.message = QStringLiteral("Sending to the port failed.");
        return Exit_code::board_silent;
    }
    board_.on_console_line = nullptr;
    if (final_answer) {
        result_.message = result_.received.last();
        return result_.message == QLatin1String("OK") ? Exit_code::success
                                                      : Exit_code::board_refused;
    }
    if (!at && !result_.received.isEmpty()) {
        result_.message = QStringLiteral("%1 lines received").arg(result_.received.size());
        return Exit_code::success;
    }
    result_.message = QStringLiteral("no answer within %1 s").arg(options_.timeout_ms / 1000.0);
    return board_ending(Exit_code::board_silent);
}

namespace {
QJsonObject gsm_json(const Gsm_report& r) {
    QJsonArray problems;
    for (const Gsm_problem p : gsm_problems(r)) problems.append(problem_word(p));
    QJsonObject o{{"engine_answered", r.engine_answered},
                  {"identity", QJsonArray::fromStringList(r.identity)},
                  {"sim_ready", r.sim_ready()},
                  {"registered", r.registered()}};
    if (r.sim) o.insert("sim", r.sim->code);
    if (r.sim_error) o.insert("sim_error", r.sim_error->code);
    if (r.registration) o.insert("registration", gsm::registration_text(*r.registration));
    if (r.network_operator) o.insert("operator", r.network_operator->name);
    if (r.signal) {
        o.insert("rssi", r.signal->rssi);
        o.insert("ber", r.signal->ber);
        if (r.signal->known()) {
            o.insert("dbm", r.signal->dbm());
            o.insert("bars", r.signal->bars());
            o.insert("verdict", gsm::verdict_text(r.signal->verdict()));
        }
    }
    if (r.iccid) o.insert("iccid", *r.iccid);
    if (r.sms_centre) o.insert("sms_centre", r.sms_centre->number);
    if (r.sms_memory) {
        const gsm::Sms_storage& s = r.sms_memory->receiving();
        o.insert("sms_memory", QJsonObject{{"used", s.used}, {"total", s.total}});
    }
    if (r.supply && r.supply->mv) o.insert("supply_mv", *r.supply->mv);
    o.insert("problems", problems);
    return o;
}
}  // namespace

// The GSM check of the window: AT mode as AT+ enters it, then the status queries one at a
// time; with --follow the signal again every so many seconds until Ctrl+C.
Exit_code Board_command::status() {
    Gsm_queries queries(board_.port(), board_.events());
    board_.on_console_line = [&queries](const QString& line) { queries.take_line(line); };
    struct Unhook {
        Board_link& board;
        ~Unhook() { board.on_console_line = nullptr; }
    } const unhook{board_};
    std::vector<Query_answer> answers;
    bool done = false;
    const auto ask = [&](const QStringList& first, const QStringList& list,
                         Gsm_queries::Skip skip = {}) {
        done = false;
        queries.start(
            first, list,
            [&](const std::vector<Query_answer>& a) {
                answers = a;
                done = true;
            },
            std::move(skip));
        board_.pump().wait_until([&] { return done || interrupted_; });
    };
    const bool ic_case = is_ic_case(options_.engine);
    ask({at_mode_command(ic_case)}, gsm_check_queries(), gsm_check_skips);
    const Gsm_report report = gsm_report(answers);
    result_.received = report.lines;
    result_.gsm = gsm_json(report);
    for (const QString& line : report.lines) {
        view_.told(line);  // the session record keeps them, as the window's log does
        if (on_line) on_line(line);
    }
    Exit_code code = Exit_code::success;
    const std::vector<Gsm_problem> problems = gsm_problems(report);
    if (!report.engine_answered) {
        code = Exit_code::board_silent;
    } else if (std::any_of(problems.begin(), problems.end(), stops_the_board)) {
        code = Exit_code::gsm_not_ready;
    }
    result_.message = gsm_summary(report);
    // The credit only when the command line asked for it: the command is the consent.
    if (!options_.ussd.isEmpty() && report.engine_answered && !interrupted_) {
        Ussd_request request(board_.port(), board_.events());
        board_.on_console_line = [&request](const QString& line) { request.take_line(line); };
        bool asked = false;
        Ussd_result credit;
        credit.lines << Ussd_request::asking_line(options_.ussd);
        request.start({}, options_.ussd, [&](const Ussd_result& r) {
            credit.answer = r.answer;
            credit.text = r.text;
            credit.lines += r.lines;
            asked = true;
        });
        board_.pump().wait_until([&] { return asked || interrupted_; });
        request.cancel();
        board_.on_console_line = [&queries](const QString& line) { queries.take_line(line); };
        QJsonObject ussd{{"code", options_.ussd}};
        if (credit.answer) {
            ussd.insert("m", credit.answer->m);
            ussd.insert("text", credit.text);
            if (credit.answer->dcs) ussd.insert("dcs", *credit.answer->dcs);
        }
        result_.gsm.insert("ussd", ussd);
        for (const QString& line : credit.lines) {
            result_.received.append(line);
            view_.told(line);
            if (on_line) on_line(line);
        }
    }
    if (options_.follow_ms <= 0 || interrupted_) return code;
    bool tick = false;
    const std::unique_ptr<Window_timer> every = board_.events().make_timer([&] { tick = true; });
    every->set_interval(options_.follow_ms);
    every->set_enabled(true);
    // interrupted_ is set by Ctrl+C while the pump waits.
    for (;;) {
        ask({}, {QStringLiteral("AT+CSQ")});
        // cppcheck-suppress knownConditionTrueFalse
        if (interrupted_) break;
        const QString line = signal_line(answers.front());
        result_.received.append(line);
        view_.told(line);
        if (on_line) on_line(line);
        board_.pump().wait_until([&] { return tick || interrupted_; });
        tick = false;
        // cppcheck-suppress knownConditionTrueFalse
        if (interrupted_) break;
    }
    queries.cancel();
    // Ctrl+C is how following ends: the check's own result stands.
    interrupted_ = false;
    return code;
}
