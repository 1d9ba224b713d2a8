#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// An update file checked before anything of it goes on the wire. A file whose first
// non-empty line begins with "#" is read as records (eeprom/hex_record, any byte count,
// types 00 to 05): every non-empty line up to the end record must be a sound record, and
// the end record must come before the file ends. What follows the end record is neither
// checked nor sent. A file in another syntax is not checked: the board judges its lines.
inline constexpr qsizetype kMaxUpdateFileBytes = qsizetype(16) << 20;

struct Update_check {
    bool records = false;  // in the record syntax, so checked
    // The first thing wrong, by line (1 for the first); 0 for the file as a whole.
    int line = 0;
    QString what;          // "checksum 5A, should be 3C"; empty: nothing wrong
    bool cut_off = false;  // the file ends without its end record (line: its last line)
    QByteArray to_send;    // a sound file: its content up to the end record's line end
    int lines = 0;         // the lines in to_send

    bool sound() const { return what.isEmpty() && !cut_off; }
};

// Lines end as the transfer reads them: CR LF, CR alone or LF alone.
Update_check check_update(QByteArrayView content);

// "Update refused: 2418.upd line 1203: checksum 5A, should be 3C", "Update refused:
// 2418.upd ends at line 1980 without its end record: the file is cut off".
QString update_refusal(const QString& file_name, const Update_check& check);
// The one log line for a file in another syntax, sent as it is.
QString unchecked_update_note(const QString& file_name);
