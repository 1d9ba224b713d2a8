/*
 * Formats the session record's lines and file names with hand-written fixed-width digits, and
 * writes them to disk through File_record_disk. line() joins the date, time, mark and text into
 * one byte line ended by CR LF; file_name, saved_log_name and arrival_time reuse the same digit
 * helpers. File_record_disk holds one QFile. open_for_append closes whatever was open first, a
 * failed write closes the file so the owner has to open it again, and sync hands the written bytes
 * to the platform's own flush call.
 */
#include "record/record_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include "base/printable_text.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace record {
namespace {
// Fixed-width decimal digits, written by hand: a line is formatted for every event of a
// stream, and the general date formatter costs more than the rest of the line.
void put_digits(QByteArray& out, int value, int width) {
    // The digits are filled from the right, one value % 10 at a time, so 7 at width 2 gives "07".
    // A value with more digits than width keeps only its last width digits: 2026 at width 2 gives
    // "26".
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

void put_time_of_day(QByteArray& out, const QTime& t) {
    put_digits(out, t.hour(), 2);
    out += ':';
    put_digits(out, t.minute(), 2);
    out += ':';
    put_digits(out, t.second(), 2);
    out += '.';
    put_digits(out, t.msec(), 3);
}

void put_date(QByteArray& out, const QDate& d, char separator) {
    put_digits(out, d.year(), 4);
    // A separator of 0 writes none, so saved_log_name gets 20261210 where file_name gets
    // 2026-12-10.
    if (separator) out += separator;
    put_digits(out, d.month(), 2);
    if (separator) out += separator;
    put_digits(out, d.day(), 2);
}
}  // namespace

QByteArray line(const QDateTime& when, char mark, const QString& text) {
    QByteArray out;
    // 28 is the fixed part of the line: a 10-character date, a blank, a 12-character time, a
    // blank, the mark, a blank and CR LF.
    out.reserve(28 + text.size());
    put_date(out, when.date(), '-');
    out += ' ';
    put_time_of_day(out, when.time());
    out += ' ';
    out += mark;
    out += ' ';
    out += text.toLatin1();  // a character beyond 8 bits becomes "?"
    out += "\r\n";
    return out;
}

QString escaped(const QString& sent) {
    // A character beyond 8 bits went out as "?".
    QString bytes = sent;
    // Characters above 0xFF are turned into "?" first, the same way toLatin1 turned them when the
    // text was sent, so printable_ascii only ever sees 8-bit characters.
    for (QChar& c : bytes) {
        if (c.unicode() > 0xFF) c = u'?';
    }
    return printable_ascii(bytes);
}

QString file_name(const QDate& day, const QString& part) {
    QByteArray date;
    put_date(date, day, '-');
    // With an empty part nothing is added; with part ttyUSB0 a "-ttyUSB0" goes in before ".log".
    const QString suffix = part.isEmpty() ? QString() : QStringLiteral("-") + part;
    return QStringLiteral("vimbo-") + QString::fromLatin1(date) + suffix + QStringLiteral(".log");
}

QString saved_log_name(const QDateTime& when) {
    QByteArray stamp;
    put_date(stamp, when.date(), 0);
    stamp += '-';
    const QTime t = when.time();
    // The time is packed into one six-digit number, so 10:50:05 gives 10*10000 + 50*100 + 5 =
    // 105005.
    put_digits(stamp, t.hour() * 10000 + t.minute() * 100 + t.second(), 6);
    return QStringLiteral("vimbo-log-") + QString::fromLatin1(stamp) + QStringLiteral(".txt");
}

QString arrival_time(const QDateTime& when) {
    QByteArray text;
    put_time_of_day(text, when.time());
    return QString::fromLatin1(text);
}

}  // namespace record

QString File_record_disk::make_folder(const QString& path) {
    const QFileInfo info(path);
    // A plain file at the path cannot become the folder, so it is reported rather than passed to
    // mkpath.
    if (info.exists() && !info.isDir()) {
        return QDir::toNativeSeparators(path) + QStringLiteral(" is a file, not a folder");
    }
    // An existing folder returns success without calling mkpath; otherwise mkpath also makes any
    // missing folders above it.
    if (info.isDir() || QDir().mkpath(path)) return {};
    return QStringLiteral("the folder ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" cannot be made");
}

QString File_record_disk::open_for_append(const QString& path) {
    close();
    file_.setFileName(path);
    // Append keeps the earlier lines of the same day. Unbuffered hands each write straight to the
    // operating system.
    if (file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return {};
    return QDir::toNativeSeparators(path) + QStringLiteral(" cannot be opened (") +
           file_.errorString() + QStringLiteral(")");
}

QString File_record_disk::write(const QByteArray& line) {
    // Only a complete write counts as success. After a short or failed write the file is closed,
    // so the record's owner has to reopen it before anything more can go in.
    if (file_.write(line) == line.size()) return {};
    const QString why = QDir::toNativeSeparators(file_.fileName()) +
                        QStringLiteral(" cannot be written (") + file_.errorString() +
                        QStringLiteral(")");
    close();
    return why;
}

void File_record_disk::sync() {
    if (!file_.isOpen()) return;
#if defined(Q_OS_UNIX)
    ::fsync(file_.handle());
#elif defined(Q_OS_WIN)
    ::_commit(file_.handle());
#endif
}

void File_record_disk::close() {
    if (file_.isOpen()) file_.close();
}
