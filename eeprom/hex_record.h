#pragma once
#include <QByteArrayView>
#include <QString>

// One "#" record: Intel HEX with "#" for the colon, "#" LL AAAA TT data CC in upper-case
// hexadecimal, where every byte from LL through CC adds up to a multiple of 256. The one
// reader of the record syntax: the backup check and the update-file check both read their
// lines with it and add only their own rules for the file as a whole.
namespace eep {

// What a reader of records allows; the rest of the syntax is the same for everyone.
struct Record_rules {
    int byte_count = -1;  // the only byte count allowed (the line length follows); -1: any
    int max_type = 0;     // record types 00 to max_type
    const char* noun = "data record";
    const char* case_note = "";  // after a lower-case digit's message
};

// A backup holds data records of 16 bytes only, as the read writes them.
inline constexpr Record_rules kBackupRecords{16, 0, "data record", " (the read writes upper case)"};
// An update file: any byte count, and the extended addresses of a large controller's
// firmware (types 00 data, 01 end, 02 segment, 03 start segment, 04 linear, 05 start linear).
inline constexpr Record_rules kUpdateRecords{-1, 5, "record", " (the loader takes upper case)"};

inline constexpr int kTypeData = 0x00;
inline constexpr int kTypeEnd = 0x01;

struct Hex_record {
    QString problem;  // empty: a sound record
    // Known once the line is long enough to hold them and its digits are right; the address
    // and type also with a wrong checksum, so a faulty record still has its place.
    int count = -1;
    int address = -1;
    int type = -1;
    QByteArrayView line;

    bool sound() const { return problem.isEmpty(); }
    // The data byte i (0 .. count-1) of a record whose digits are right.
    int data_byte(int i) const;
};

// Reads one line (without its line end) as a record under the rules.
Hex_record read_record(QByteArrayView line, const Record_rules& rules);

}  // namespace eep
