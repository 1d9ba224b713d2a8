/*
 * Checks an update file's content before any of it is sent. The first non-empty line decides
 * whether the file is in the record syntax. If it is, every non-empty line is read as a record:
 * the first fault is kept, and the scan stops at the end record, which also bounds the bytes to
 * send. The last two functions turn a result into its refusal line and write the note for a file
 * that cannot be checked.
 */
#include "upload/update_check.h"

#include <QFileInfo>

#include "eeprom/hex_record.h"

namespace {

// The next line from pos on, without its line end; pos moves past it.
QByteArrayView next_line(QByteArrayView content, qsizetype& pos) {
    // Example: for "A\r\nB" from pos 0, end stops at 1, and pos moves to 2 and then to 3. The
    // result is "A", and the next call starts at "B".
    const qsizetype start = pos;
    qsizetype end = start;
    while (end < content.size() && content[end] != '\r' && content[end] != '\n') ++end;
    pos = end;
    if (pos < content.size()) {
        ++pos;
        // A CR followed by LF is one line end. Without this, every CR LF file would show an extra
        // empty line.
        if (content[end] == '\r' && pos < content.size() && content[pos] == '\n') ++pos;
    }
    return content.sliced(start, end - start);
}

// Empty content, or content of line ends only, counts as outside the record syntax.
bool in_record_syntax(QByteArrayView content) {
    for (qsizetype pos = 0; pos < content.size();) {
        const QByteArrayView line = next_line(content, pos);
        if (!line.isEmpty()) return line[0] == '#';
    }
    return false;
}

}  // namespace

Update_check check_update(QByteArrayView content) {
    Update_check check;
    if (content.size() > kMaxUpdateFileBytes) {
        check.records = true;
        check.what = QStringLiteral("more than ") + QString::number(kMaxUpdateFileBytes) +
                     QStringLiteral(" bytes: far too large for an update file");
        return check;
    }
    check.records = in_record_syntax(content);
    if (!check.records) return check;
    int line_number = 0;
    for (qsizetype pos = 0; pos < content.size();) {
        const QByteArrayView line = next_line(content, pos);
        ++line_number;
        // An empty line is sent as a lone CR, as ever; the loader takes it as text.
        if (line.isEmpty()) continue;
        const eep::Hex_record record = eep::read_record(line, eep::kUpdateRecords);
        if (!record.sound()) {
            // Only the first fault is kept, but the scan goes on, to learn whether an end record
            // follows.
            if (check.what.isEmpty()) {
                check.line = line_number;
                check.what = record.problem;
            }
        } else if (record.type == eep::kTypeEnd) {
            if (!check.what.isEmpty()) return check;
            // The end record's own line end is included. Nothing after it is sent.
            check.to_send = content.first(pos).toByteArray();
            check.lines = line_number;
            return check;
        }
    }
    // No end record. A fault on the last line is where the file was cut.
    if (check.what.isEmpty() || check.line == line_number) {
        check.cut_off = true;
        check.line = line_number;
        check.what.clear();
    }
    return check;
}

QString update_refusal(const QString& file_name, const Update_check& check) {
    const QString name = QFileInfo(file_name).fileName();
    QString text = QStringLiteral("Update refused: ") + name;
    if (check.cut_off) {
        return text + QStringLiteral(" ends at line ") + QString::number(check.line) +
               QStringLiteral(" without its end record: the file is cut off");
    }
    if (check.line > 0) text += QStringLiteral(" line ") + QString::number(check.line);
    return text + QStringLiteral(": ") + check.what;
}

QString unchecked_update_note(const QString& file_name) {
    return QFileInfo(file_name).fileName() +
           QStringLiteral(
               " could not be checked: its first line does not begin with \"#\" (not in the "
               "record syntax). It is sent as it is; the board checks each line.");
}
