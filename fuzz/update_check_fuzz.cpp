// The update-file check before an update is sent.
//
// Input: an option byte, then any bytes. They are checked as an update file; what passes
// must be a prefix of the file, cut at the end of its first end record, every non-empty line
// of it a sound record, and its line count the transfer's own (Line_reader). The bytes are
// also written as records (byte counts and address records from the option byte), which
// must pass whole; one changed digit in them, or a cut before the end record is complete,
// must be refused, at the line changed.
#include <QBuffer>
#include <QByteArray>

#include "eeprom/hex_record.h"
#include "fuzz/fuzz_check.h"
#include "upload/file_lines.h"
#include "upload/update_check.h"

namespace {

QList<QByteArray> transfer_lines(const QByteArray& content) {
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    Line_reader reader(buffer);
    QList<QByteArray> lines;
    while (!reader.at_end()) lines << reader.next_line();
    return lines;
}

QByteArray record(int count, int address, int type, const QByteArray& data) {
    int sum = count + (address >> 8) + (address & 0xFF) + type;
    for (char b : data) sum += quint8(b);
    QByteArray bytes;
    bytes.append(char(count)).append(char(address >> 8)).append(char(address & 0xFF));
    bytes.append(char(type)).append(data).append(char((256 - (sum & 0xFF)) & 0xFF));
    return "#" + bytes.toHex().toUpper();
}

// The data as records of 1 to 32 bytes, with an address record now and then.
QByteArray as_records(const QByteArray& data, quint8 option, int* record_lines) {
    const QByteArray end = (option & 1) ? "\n" : "\r\n";
    const int per_line = 1 + (option >> 3) % 32;
    QByteArray out;
    int lines = 0;
    for (qsizetype at = 0; at < data.size(); at += per_line) {
        if ((option & 2) && at % (per_line * 4) == 0) {
            out += record(2, 0, 4, QByteArray(1, char(at >> 8)).append(char(at))) + end;
            ++lines;
        }
        out += record(int(qMin<qsizetype>(per_line, data.size() - at)), int(at & 0xFFFF), 0,
                      data.mid(at, per_line)) +
               end;
        ++lines;
    }
    *record_lines = lines + 1;
    return out + "#00000001FF" + end;
}

void check_any(const QByteArray& content) {
    const Update_check check = check_update(content);
    const QString refusal = update_refusal("2418.upd", check);
    FUZZ_CHECK(refusal.startsWith("Update refused: 2418.upd"));
    const QList<QByteArray> lines = transfer_lines(content);
    if (!check.records) {
        FUZZ_CHECK(check.sound() && check.to_send.isEmpty());
        for (const QByteArray& line : lines) {
            if (line.isEmpty()) continue;
            FUZZ_CHECK(line[0] != '#');
            break;
        }
        return;
    }
    if (!check.sound()) {
        FUZZ_CHECK(check.to_send.isEmpty());
        FUZZ_CHECK(check.line >= 0 && check.line <= lines.size());
        FUZZ_CHECK(check.cut_off ? check.what.isEmpty() : !check.what.isEmpty());
        if (check.line > 0 && !check.cut_off) {
            const eep::Hex_record r = eep::read_record(lines[check.line - 1], eep::kUpdateRecords);
            FUZZ_CHECK(r.problem == check.what);
        }
        return;
    }
    FUZZ_CHECK(content.startsWith(check.to_send));
    const QList<QByteArray> sent = transfer_lines(check.to_send);
    FUZZ_CHECK(sent.size() == check.lines);
    FUZZ_CHECK(sent == lines.first(sent.size()));
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (sent[i].isEmpty()) continue;
        const eep::Hex_record r = eep::read_record(sent[i], eep::kUpdateRecords);
        FUZZ_CHECK(r.sound());
        FUZZ_CHECK((r.type == eep::kTypeEnd) == (i == sent.size() - 1));
        FUZZ_CHECK(r.type >= 0 && r.type <= 5);
        FUZZ_CHECK(sent[i].size() == 11 + 2 * r.count);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const quint8 option = data[0];
    const QByteArray content(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    check_any(content);

    int record_lines = 0;
    const QByteArray built = as_records(content.left(512), option, &record_lines);
    const Update_check sound = check_update(built + content.left(64));  // anything after it
    FUZZ_CHECK(sound.records && sound.sound());
    FUZZ_CHECK(sound.to_send == built && sound.lines == record_lines);

    // One digit changed: refused at its line.
    const QList<QByteArray> lines = transfer_lines(built);
    const int line = int((option * 7u + size) % unsigned(lines.size()));
    const qsizetype column =
        1 + qsizetype((option * 13u + size) % unsigned(lines[line].size() - 1));
    QByteArray changed_line = lines[line];
    const char was = changed_line[column];
    changed_line[column] = was == 'F' ? '0' : was == '9' ? 'A' : char(was + 1);
    QByteArray changed;
    const QByteArray end = (option & 1) ? "\n" : "\r\n";
    for (int i = 0; i < lines.size(); ++i) changed += (i == line ? changed_line : lines[i]) + end;
    const Update_check damaged = check_update(changed);
    FUZZ_CHECK(!damaged.sound());
    FUZZ_CHECK(damaged.line == line + 1);
    check_any(changed);

    // Cut before the end record is whole: refused.
    const qsizetype cut =
        1 + qsizetype((option * 31u + size) % unsigned(built.size() - end.size() - 1));
    FUZZ_CHECK(!check_update(built.left(cut)).sound());
    return 0;
}
