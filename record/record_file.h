#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>

// The text rules of the session record: one line per event, "YYYY-MM-DD HH:MM:SS.mmm",
// a blank, a mark, a blank and the text, ended by CR LF, one byte per character.
namespace record {

constexpr char kReceived = '<';  // a line the receive handler completed
constexpr char kSent = '>';      // the text of one output call
constexpr char kNoted = '*';     // a line of the program itself

// The whole line, CR LF included. Characters beyond 8 bits become "?".
QByteArray line(const QDateTime& when, char mark, const QString& text);

// What was sent, readable: bytes below 0x20 and above 0x7E as <HH> (upper-case hex).
QString escaped(const QString& sent);

// "vimbo-2026-12-10.log": the record of one local day; with a part, "vimbo-2026-12-10-ttyUSB0.log"
// (one board's record when several are served at once).
QString file_name(const QDate& day, const QString& part = {});

// "vimbo-log-20261210-105005.txt": the default name for a saved copy of the log.
QString saved_log_name(const QDateTime& when);

// "10:50:05.123": the time of day an entry arrived, to the millisecond.
QString arrival_time(const QDateTime& when);

}  // namespace record

// Where the session record goes: one folder, one file open for appending at a time. Each
// call answers an empty text on success, else why it failed, in words for the log.
class Record_disk {
  public:
    virtual ~Record_disk() = default;
    // Makes the folder (and the folders above it) unless it is there.
    virtual QString make_folder(const QString& path) = 0;
    virtual QString open_for_append(const QString& path) = 0;
    // One whole line; it has reached the operating system when this returns.
    virtual QString write(const QByteArray& line) = 0;
    // Down to the disk itself.
    virtual void sync() = 0;
    virtual void close() = 0;
};

// The real files: unbuffered, so that a crash of the program loses nothing written.
class File_record_disk : public Record_disk {
  public:
    QString make_folder(const QString& path) override;
    QString open_for_append(const QString& path) override;
    QString write(const QByteArray& line) override;
    void sync() override;
    void close() override;

  private:
    QFile file_;
};
