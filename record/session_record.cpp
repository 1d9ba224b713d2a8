/*
 * Turns each kind of event into a marked record line and decides whether and where it is written.
 * write() checks the switch and the exit flag, opens the day's file for the first line of each
 * date, and stops the record after any disk failure. open_day_ is the state that write, open_for,
 * stop, set_on and program_exit share: each of them that closes the disk also clears it, so the
 * next line opens a file again. During a transfer the last line told to the user is kept, and the
 * end line reports it.
 */
#include "record/session_record.h"

#include <QDateTime>
#include <QDir>
#include <utility>

#include "base/printable_text.h"
#include "record/record_file.h"

Session_record::Session_record(const QString& working_folder, std::function<std::int64_t()> wall_ms,
                               Record_disk& disk, bool on)
    : folder_(QDir(working_folder).filePath(QStringLiteral("logs"))),
      wall_ms_(std::move(wall_ms)),
      disk_(disk),
      on_(on) {}

void Session_record::received(const QString& line) {
    write(record::kReceived, line);
}

void Session_record::sent(const QString& text) {
    // Escaping is skipped when the record would drop the line anyway. The other entry points rely
    // on write() for that check.
    if (recording()) write(record::kSent, record::escaped(text));
}

void Session_record::told(const QString& line) {
    // Only lines told while a transfer runs are kept. transfer_ended uses the last one as its
    // outcome.
    if (!transfer_.isEmpty()) transfer_last_ = line;
    write(record::kNoted, line);
}

void Session_record::note(const QString& text) {
    write(record::kNoted, text);
}

void Session_record::transfer_started(const QString& what, const QString& file) {
    transfer_ = what + QStringLiteral(", file ") + file;
    transfer_last_.clear();
    note(QStringLiteral("Transfer start: ") + transfer_);
}

void Session_record::transfer_ended() {
    if (transfer_.isEmpty()) return;
    // If the transfer told nothing, its end reads "stopped".
    const QString how = transfer_last_.isEmpty() ? QStringLiteral("stopped") : transfer_last_;
    note(QStringLiteral("Transfer end: ") + std::exchange(transfer_, QString()) +
         QStringLiteral(": ") + how);
    if (recording()) disk_.sync();
}

// A transfer that is still waiting ends with the program; nothing is written after this.
void Session_record::program_exit() {
    // A transfer that is still running at exit gets this outcome before the end line is written.
    if (!transfer_.isEmpty()) transfer_last_ = QStringLiteral("the program is closing");
    transfer_ended();
    note(QStringLiteral("Program exit"));
    if (recording()) disk_.sync();
    disk_.close();
    open_day_ = QDate();
    ended_ = true;
}

void Session_record::set_on(bool on) {
    // The comparison is with recording(), not on_. After a stop, set_on(true) still goes through
    // and clears stopped_, so the next line tries the folder and file again.
    if (on == recording()) return;
    if (!on) {
        // This note is written before the file is closed, so the record's last line says it was
        // switched off.
        note(QStringLiteral("Session record off"));
        disk_.close();
        open_day_ = QDate();
        on_ = false;
        return;
    }
    // Both flags are set before the note, because write() drops every line while recording() is
    // false.
    on_ = true;
    stopped_ = false;
    note(QStringLiteral("Session record on"));
}

QString Session_record::file_for(const QDate& day) const {
    return QDir(folder_).filePath(record::file_name(day, file_part_));
}

QString Session_record::today_file() const {
    return file_for(QDateTime::fromMSecsSinceEpoch(wall_ms_()).date());
}

void Session_record::write(char mark, const QString& text) {
    // Once ended_ is set, every later line is dropped, so nothing follows "Program exit".
    if (!recording() || ended_) return;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(wall_ms_());
    // An invalid open_day_ never equals a real date, so after a close or a stop the next line
    // opens the file. The same happens after midnight.
    if (now.date() != open_day_ && !open_for(now.date())) return;
    // Every line is written printable(): showing the record (cat, less -R) replays no escape
    // sequence that a board or an SMS sent, and the tool's own lines may quote such text.
    const QString failed = disk_.write(record::line(now, mark, printable(text)));
    if (!failed.isEmpty()) stop(failed);
}

// The folder is made with the first line; after midnight the next line opens the new day.
bool Session_record::open_for(const QDate& day) {
    // The disk is closed and the day cleared first, so a failed opening leaves no file open and no
    // day recorded.
    disk_.close();
    open_day_ = QDate();
    QString failed = disk_.make_folder(folder_);
    if (failed.isEmpty()) failed = disk_.open_for_append(file_for(day));
    if (!failed.isEmpty()) {
        stop(failed);
        return false;
    }
    open_day_ = day;
    return true;
}

void Session_record::stop(const QString& why) {
    stopped_ = true;
    disk_.close();
    open_day_ = QDate();
    // on_stopped may be unset; the record stops all the same.
    if (on_stopped) on_stopped(QStringLiteral("Session record stopped: ") + why + u'.');
}
