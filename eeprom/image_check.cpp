/*
 * Reads a whole .eep backup into an Image_read: the model from the file name, each data record
 * through read_record under kBackupRecords placed at its address in a byte image, then a few
 * trailer lines after the end record. Image_reader keeps one position that next_line moves
 * forward, so trailer() reads on from where records() stopped. Problems carry their line number,
 * or 0 for the file as a whole. Most do not end the read, so one faulty line does not hide the
 * rest. problem_text formats a problem for the log.
 */
#include "eeprom/image_check.h"

#include <QFileInfo>

#include "eeprom/hex_digits.h"
#include "eeprom/hex_record.h"

namespace eep {

namespace {

// The trailer is looked for in at most this many lines after the end record.
constexpr int kTrailerLinesLooked = 10;
// Compared byte for byte, before read_record: kBackupRecords would refuse its count 0 and type 01.
const QByteArrayView kEndRecordBytes = "#00000001FF";

QString records_text(int n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

// The next line of the content from pos on, without its LF or CR LF; pos moves past it.
// Unlike split_lines (base/text_lines.h), a lone CR does not end a line here: the backups
// are written with CR LF, and a stray CR is a fault reported on its own line.
QByteArrayView next_line(QByteArrayView content, qsizetype& pos) {
    const qsizetype start = pos;
    const qsizetype lf = content.indexOf('\n', start);
    qsizetype end = lf < 0 ? content.size() : lf;
    pos = lf < 0 ? content.size() : lf + 1;
    // A CR is dropped only before an LF. A last line ending in a bare CR keeps it, and the record
    // check then reports it.
    if (end > start && content[end - 1] == '\r' && lf >= 0) --end;
    return content.sliced(start, end - start);
}

class Image_reader {
  public:
    Image_reader(QByteArrayView content, const QString& file_name)
        : content_(content), model_(model_for_name(QFileInfo(file_name).fileName())) {
        read_.model = model_;
    }

    Image_read read() && {
        // An oversized file is refused before anything else, with this one problem.
        if (content_.size() > kMaxImageFileBytes) {
            problem(0, QStringLiteral("more than ") + QString::number(kMaxImageFileBytes) +
                           QStringLiteral(" bytes: far too large for a backup"));
            return std::move(read_);
        }
        // Without a model the records are still read, but every count and size check is skipped.
        if (!model_) {
            problem(0, QStringLiteral("the name does not begin with ") + accepted_prefixes() +
                           QStringLiteral(", so the board's size is unknown"));
        }
        if (content_.isEmpty()) {
            problem(0, QStringLiteral("the file is empty"));
            return std::move(read_);
        }
        records();
        if (read_.end_record) trailer();
        return std::move(read_);
    }

  private:
    void problem(int line, const QString& what) {
        // Past kMaxProblems, further problems are dropped without a trace.
        if (read_.problems.size() < kMaxProblems) read_.problems.push_back({line, what});
    }

    QString count_problem() const {
        return records_text(read_.records) + QStringLiteral(", a ") + mcu_of(*model_) +
               QStringLiteral(" board needs ") + QString::number(needed());
    }
    int needed() const { return model_ ? model_->bytes / kRecordBytes : 0; }

    // Data records up to the end record (or the end of the file).
    void records() {
        int expected = 0;
        bool too_many = false;
        while (pos_ < content_.size()) {
            const QByteArrayView line = next_line(content_, pos_);
            ++line_;
            if (line == kEndRecordBytes) {
                read_.end_record = true;
                // A wrong count is not reported again when "more than" already was.
                if (model_ && !too_many && read_.records != needed()) {
                    problem(line_, count_problem());
                }
                return;
            }
            const Hex_record r = read_record(line, kBackupRecords);
            if (!r.sound()) {
                problem(line_, r.problem);
            } else if (model_ && read_.records >= needed()) {
                if (!too_many) {
                    problem(line_, QStringLiteral("more than ") + records_text(needed()) +
                                       QStringLiteral(", a ") + mcu_of(*model_) +
                                       QStringLiteral(" board needs ") + QString::number(needed()));
                }
                too_many = true;
            } else if (r.address != expected) {
                problem(line_, QStringLiteral("address ") + hex_text(r.address, 4) +
                                   QStringLiteral(", expected ") + hex_text(expected, 4));
            }
            // A record with only a wrong checksum still has its address, so its bytes are placed.
            if (r.address >= 0) place(r);
            // With the address unknown, expected still moves on by one record.
            expected = (r.address >= 0 ? r.address : expected) + kRecordBytes;
            ++read_.records;
        }
        // The file ended before its end record.
        if (model_ && read_.records < needed()) problem(line_ + 1, count_problem());
        problem(line_ + 1, QStringLiteral("no end record"));
    }

    // A record's bytes at its own address, within the model's size; a gap reads as erased.
    void place(const Hex_record& r) {
        const int end = r.address + kRecordBytes;
        // A record beyond the model's size is not placed. Without a model there is no limit.
        if (model_ && end > model_->bytes) return;
        // Addresses not yet written read as 0xFF, the erased value.
        if (read_.bytes.size() < end) read_.bytes.resize(end, char(0xFF));
        for (int i = 0; i < kRecordBytes; ++i) read_.bytes[r.address + i] = char(r.data_byte(i));
    }

    void trailer() {
        Image_trailer& t = read_.trailer;
        for (int n = 0; n < kTrailerLinesLooked && pos_ < content_.size(); ++n) {
            const QString line = QString::fromLatin1(next_line(content_, pos_));
            // Each trailer field takes the first matching line, in any order; later matches are
            // ignored.
            if (t.model_line.isEmpty() && line.startsWith(QStringLiteral("Mcu type; "))) {
                t.model_line = line;
            } else if (t.size_line.isEmpty() && line.endsWith(QStringLiteral(" Eeprom bytes."))) {
                t.size_line = line;
            } else if (t.date_line.isEmpty() && line.startsWith(QStringLiteral("Dump date; "))) {
                t.date_line = line;
            }
        }
    }

    QByteArrayView content_;
    const Model* model_;
    Image_read read_;
    qsizetype pos_ = 0;
    int line_ = 0;
};

}  // namespace

Image_read read_image(QByteArrayView content, const QString& file_name) {
    return Image_reader(content, file_name).read();
}

QString problem_text(const QString& file_name, const Image_problem& problem) {
    const QString name = QFileInfo(file_name).fileName();
    if (problem.line <= 0) return name + QStringLiteral(": ") + problem.what;
    return name + QStringLiteral(" line ") + QString::number(problem.line) + QStringLiteral(": ") +
           problem.what;
}

QString mcu_of(const Model& model) {
    const QString line = QLatin1String(model.mcu_line);
    // The text after "; " up to the next space, or to the line's end when no space follows.
    const qsizetype start = line.indexOf(QLatin1Char(';')) + 2;
    return line.mid(start, line.indexOf(QLatin1Char(' '), start) - start);
}

}  // namespace eep
