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
#include "eeprom/hex_digits.h"
#include "eeprom/image_diff.h"
#include "eeprom/memory_sink.h"
#include "gsm/gsm_queries.h"
#include "gsm/gsm_report.h"
#include "gsm/ussd_request.h"
#include "serial/board_dialogue.h"
#include "serial/failures.h"
#include "transfer/transfer_buttons.h"
#include "upload/update_check.h"
#include "upload/update_vimbo.h"
#include "upload/write_check.h"

using namespace transfer_buttons;

namespace {
// "0010: 12 -> 5A, 0011: 00 -> FF", at most the first few.
QString difference_text(const std::vector<Byte_difference>& changed) {
    constexpr std::size_t kShown = 8;
    QStringList parts;
    for (std::size_t i = 0; i < changed.size() && i < kShown; ++i) {
        const Byte_difference& d = changed[i];
        parts << eep::hex_text(d.address, 4) + QStringLiteral(": ") + eep::hex_text(d.file, 2) +
                     QStringLiteral(" -> ") + eep::hex_text(d.board, 2);
    }
    if (changed.size() > kShown) parts << QStringLiteral("...");
    return parts.join(QStringLiteral(", "));
}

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
        const QByteArray content =
            file.open(QIODevice::ReadOnly) ? file.read(kMaxUpdateFileBytes + 1) : QByteArray();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            result_.message = QStringLiteral("Update file refused: ") + name +
                              QStringLiteral(" cannot be read (") + file.errorString() +
                              QStringLiteral(").");
            return Exit_code::file_refused;
        }
        update_check_ = check_update(content);
        if (!update_check_.sound()) {
            result_.message = update_refusal(name, update_check_);
            return Exit_code::file_refused;
        }
        // Said at once on stderr; the transfer logs it into the record when it opens the file.
        if (!update_check_.records && on_note) on_note(unchecked_update_note(name));
        result_.bytes = file.size();
    }
    return Exit_code::success;
}

Exit_code Board_command::board_ending(Exit_code otherwise) const {
    if (interrupted_) return Exit_code::interrupted;
    if (in_loader_) return Exit_code::board_in_loader;
    if (silent_ || stopped_answering_) return Exit_code::board_silent;
    return otherwise;
}

QString Board_command::last_line() const {
    if (in_loader_) return Eeprom_dump::in_loader_text();
    if (silent_) {
        return options_.wait_reset ? QStringLiteral("the board did not sign on within 60 s")
                                   : QStringLiteral("the board did not sign on within 10 s");
    }
    return view_.lines().isEmpty() ? QString() : view_.lines().last();
}

// One reply timeout in the middle of a dump means the board stopped answering; its loader's
// sign-on means it has no firmware to dump with. Either ends the dump at once, which the
// window's read would leave waiting.
void Board_command::watch_dump_log() {
    view_.on_log = [this](const QString& line) {
        if (line == Eeprom_dump::in_loader_text()) {
            in_loader_ = true;
        } else if (line == Eeprom_dump::no_reply_text()) {
            stopped_answering_ = true;
        } else {
            return;
        }
        // Not from inside the dump's own step: the cancel runs on the loop's next turn.
        stop_soon_->set_interval(0);
        stop_soon_->set_enabled(true);
    };
}

Exit_code Board_command::read() {
    return read_into(result_.file);
}

// The read of Read EEP into a backup of that name; a board that stops answering is given up.
Exit_code Board_command::read_into(const QString& name) {
    const eep::Model* model = eep::model_for_name(QFileInfo(name).fileName());
    if (!model) return Exit_code::usage;
    QString eeprom_file = name;
    Eeprom_read procedure(board_.link(), view_, eeprom_file);
    const Cancel_scope scope(cancel_);
    const int mark = int(view_.lines().size());
    watch_dump_log();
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

// The backup checked before the port opened, sent whole; with --retries again from the
// reset as often as a try ends in a way worth another.
Exit_code Board_command::write() {
    const Exit_code code = with_retries([this] { return write_once(); });
    if (code != Exit_code::success) return code;
    if (options_.no_verify) {
        result_.message = QStringLiteral("#@ Eeprom upload to RQMxx succesfull!");
        return code;
    }
    return verify();
}

Exit_code Board_command::write_once() {
    const QString& name = result_.file;
    QString chosen = name;
    QString eeprom_file = name;
    bool abort = false;
    Upload_procedure procedure(board_.link(), view_, Upload_names{chosen, eeprom_file, abort});
    const Cancel_scope scope(cancel_);
    procedure.checked().arm(name, backup_.content);
    make_busy(view_, Transfer_button::write_eeprom, colors::kMagenta);
    return run_upload(procedure, abort);
}

// With --backup the EEPROM is read into the backup first (no update without it) and read
// again after the update, to tell what the update changed and how to put it back.
Exit_code Board_command::update() {
    const QString backup = output_for(options_.backup, result_.port);
    if (!options_.backup.isEmpty()) {
        const Exit_code backed_up = read_into(backup);
        if (backed_up != Exit_code::success) {
            result_.message = QStringLiteral("Update not started: the backup could not be read (") +
                              last_line() + QStringLiteral(")");
            return backed_up;
        }
        result_.backup = backup;
    }
    const Exit_code code = with_retries([this] { return update_once(); });
    if (code != Exit_code::success || options_.backup.isEmpty()) return code;
    compare_parameters(backup);
    return code;
}

Exit_code Board_command::update_once() {
    QString chosen = result_.file;
    QString eeprom_file;
    bool abort = false;
    Upload_procedure procedure(board_.link(), view_, Upload_names{chosen, eeprom_file, abort});
    const Cancel_scope scope(cancel_);
    // The lines checked before the port opened are the lines sent.
    if (update_check_.records) procedure.preset_update(chosen, update_check_);
    board_.received().Rx_reply.clear();
    return run_upload(procedure, abort);
}

// One transfer from the reset to its end, read back as an exit code.
Exit_code Board_command::run_upload(Upload_procedure& procedure, bool& abort) {
    try {
        reset_board([&abort] { abort = true; });
    } catch (const Runtime_failure&) {
        make_idle(view_, Transfer_button::write_eeprom);
        last_end_ = Upload_end::no_reply;
        return Exit_code::board_silent;
    }
    procedure.Update_vimbo();
    watch_->set_enabled(false);
    last_end_ = procedure.last_end();
    result_.hardware_id = procedure.hardware_id().mid(1);
    return board_ending(upload_code(last_end_));
}

// A try that ended because the board went silent, went away or found a line damaged on the
// way is worth another: the same transfer may well pass. A refused line, file or hardware id
// would be refused again, and Ctrl+C is the user's.
bool Board_command::worth_another_try(Exit_code code) const {
    if (interrupted_) return false;
    return code == Exit_code::board_silent || last_end_ == Upload_end::line_damaged;
}

Exit_code Board_command::with_retries(const std::function<Exit_code()>& transfer) {
    const int tries = options_.retries + 1;
    for (result_.tries = 1;; ++result_.tries) {
        silent_ = false;
        const Exit_code code = transfer();
        if (result_.tries >= tries || !worth_another_try(code)) return code;
        note(QStringLiteral("try %1 of %2 failed: %3")
                 .arg(result_.tries)
                 .arg(tries)
                 .arg(last_line()));
        if (!board_.port().PortOpen() && !wait_for_port()) {
            note(QStringLiteral("the port did not come back within %1 s; no further try")
                     .arg(options_.wait_port_ms / 1000));
            return code;
        }
        note(QStringLiteral("try %1 of %2: resetting the board and starting again")
                 .arg(result_.tries + 1)
                 .arg(tries));
    }
}

// An unplugged board's port is looked for as the window looks for it (the serial control
// reopens it when the device is back), up to --wait-port seconds.
bool Board_command::wait_for_port() {
    bool expired = false;
    const std::unique_ptr<Window_timer> limit =
        board_.events().make_timer([&expired] { expired = true; });
    limit->set_interval(options_.wait_port_ms);
    limit->set_enabled(true);
    note(QStringLiteral("waiting up to %1 s for the port to come back")
             .arg(options_.wait_port_ms / 1000));
    board_.pump().wait_until([&] { return board_.port().PortOpen() || expired || interrupted_; });
    return board_.port().PortOpen() && !interrupted_;
}

void Board_command::note(const QString& text) {
    view_.told(text);
    if (on_note) on_note(text);
}

// After an update with --backup: the EEPROM read again and compared with the backup read
// before. The update stands either way; the differences say what it changed.
void Board_command::compare_parameters(const QString& backup_name) {
    const QString done = QStringLiteral("#@ Software Update to RQMxx succesfull!");
    const Backup_file before = load_backup(backup_name);
    if (!before.sound()) {
        result_.message =
            done + QStringLiteral(" The backup cannot be compared: ") + before.fault();
        return;
    }
    std::vector<Byte_difference> changed;
    const Exit_code compared = compare_board(before, changed);
    result_.parameters_changed = changed;
    result_.parameters_compared =
        compared == Exit_code::success || compared == Exit_code::differences;
    if (!result_.parameters_compared) {
        result_.message = done + QStringLiteral(" The parameters could not be read back (") +
                          last_line() +
                          QStringLiteral("); compare them later: vimbo-cli verify --port ") +
                          result_.port + QLatin1Char(' ') + backup_name;
        return;
    }
    if (changed.empty()) {
        result_.message = done + QStringLiteral(" The parameters are unchanged (") +
                          QFileInfo(backup_name).fileName() + QStringLiteral(").");
        return;
    }
    result_.message =
        done + QStringLiteral(" The update changed %1 parameter bytes: ").arg(changed.size()) +
        difference_text(changed) + QStringLiteral(". To put them back: vimbo-cli write --port ") +
        result_.port + QLatin1Char(' ') + backup_name;
}

// The compare of a right click on Write EEP: the read's own dialogue into memory, given up
// after one reply timeout, then every differing byte, against the backup checked before the
// port opened.
Exit_code Board_command::verify() {
    const Exit_code code = compare_board(backup_, result_.differences);
    if (code == Exit_code::success || code == Exit_code::differences) {
        result_.bytes = qsizetype(backup_.image.bytes.size());
    }
    return code;
}

// The board's EEPROM read into memory and every byte that differs from the backup's.
Exit_code Board_command::compare_board(const Backup_file& backup,
                                       std::vector<Byte_difference>& differences) {
    Eeprom_dump dump(board_.link(), view_, Transfer_button::write_eeprom);
    Memory_sink board;
    bool cancelled = false;
    const Cancel_scope scope(cancel_);
    make_busy(view_, Transfer_button::write_eeprom, colors::kMagenta);
    watch_dump_log();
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
    view_.on_log = nullptr;
    watch_->set_enabled(false);
    make_idle(view_, Transfer_button::write_eeprom);
    view_.set_progress(-1);
    if (board.bytes().size() != backup.image.bytes.size()) {
        return board_ending(Exit_code::board_silent);
    }
    const eep::Image_diff diff = eep::diff_images(backup.image.bytes, board.bytes());
    result_.message = eep::compare_verdict(backup.name, backup.image.bytes, board.bytes(), diff);
    view_.log(result_.message);
    for (const eep::Diff_run& differing : diff.runs) {
        for (int a = differing.start; a < differing.start + differing.length; ++a) {
            differences.push_back({a, quint8(backup.image.bytes[a]), quint8(board.bytes()[a])});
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
