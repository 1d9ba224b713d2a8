/*
 * Reads one "#" record and checks it in order: the leading "#", every later character a
 * hexadecimal digit, the length against the byte count, the rules' byte count and type limit, then
 * the checksum. The first failing step sets the problem and returns. Count, address and type are
 * set only once the earlier steps pass, so a wrong checksum alone still leaves them known. pair_at
 * and data_byte read straight from the line, so they give sound values only after the digit scan
 * has passed.
 */
#include "eeprom/hex_record.h"

#include "eeprom/hex_digits.h"

namespace eep {

namespace {

// 1 + 2 + 4 + 2 + 2 characters; a 16-byte record is therefore 11 + 32 = 43 characters long.
constexpr qsizetype kFixedChars = 11;  // "#", byte count, address, type, checksum

int digit(char c) {
    return hex_digit_value(QLatin1Char(c));
}
// Two digits as one byte, high digit first: "1F" gives 1 * 16 + 15 = 31.
int pair_at(QByteArrayView line, qsizetype i) {
    return digit(line[i]) * 16 + digit(line[i + 1]);
}

QString noun(const Record_rules& rules) {
    return QLatin1String(rules.noun);
}

// Why a character has no place in a record.
QString character_problem(char c, qsizetype column, const Record_rules& rules) {
    const auto u = uchar(c);
    // The column counts from 1: the caller passes index + 1.
    const QString at = QStringLiteral(" at column ") + QString::number(column);
    if (u == 0) return QStringLiteral("NUL byte") + at;
    // Only reached for characters that digit() refused, so lower-case letters get their own
    // message here.
    if (u >= 'a' && u <= 'f') {
        return QStringLiteral("lower-case digit \"") + QLatin1Char(c) + QLatin1Char('"') + at +
               QLatin1String(rules.case_note);
    }
    // Control and non-ASCII bytes are shown as their hex value, not printed.
    if (u < 0x20 || u >= 0x7F) return QStringLiteral("byte ") + hex_text(u, 2) + at;
    return QStringLiteral("character \"") + QLatin1Char(c) + QLatin1Char('"') + at +
           QStringLiteral(" is not a hexadecimal digit");
}

// The line's length against its byte count; empty when they agree.
QString length_problem(QByteArrayView line, const Record_rules& rules) {
    const QString length = QString::number(line.size()) + QStringLiteral(" characters, ");
    if (rules.byte_count >= 0) {
        const qsizetype wanted = kFixedChars + 2 * rules.byte_count;
        if (line.size() == wanted) return {};
        return length + QStringLiteral("a ") + noun(rules) + QStringLiteral(" has ") +
               QString::number(wanted);
    }
    // With any count allowed, the count pair is read from the line itself. For example, "10" gives
    // 16, so 43 characters are wanted.
    if (line.size() < kFixedChars) {
        return length + QStringLiteral("a ") + noun(rules) + QStringLiteral(" has at least ") +
               QString::number(kFixedChars);
    }
    const int count = pair_at(line, 1);
    const qsizetype wanted = kFixedChars + 2 * count;
    if (line.size() == wanted) return {};
    return length + QStringLiteral("byte count ") + hex_text(count, 2) + QStringLiteral(" needs ") +
           QString::number(wanted);
}

QString types_allowed(const Record_rules& rules) {
    if (rules.max_type == 0) return QStringLiteral("00");
    return QStringLiteral("00 to ") + hex_text(rules.max_type, 2);
}

}  // namespace

int Hex_record::data_byte(int i) const {
    // Data starts after "#", LL, AAAA and TT, at index 9.
    return pair_at(line, 9 + 2 * qsizetype(i));
}

Hex_record read_record(QByteArrayView line, const Record_rules& rules) {
    Hex_record r;
    r.line = line;
    if (line.isEmpty()) {
        r.problem = QStringLiteral("empty line, a ") + noun(rules) + QStringLiteral(" expected");
        return r;
    }
    if (line[0] != '#') {
        r.problem = QStringLiteral("no \"#\" at the start: not a ") + noun(rules);
        return r;
    }
    // Every digit is checked before any length or pair is read, so pair_at never meets a
    // non-digit.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (digit(line[i]) < 0) {
            r.problem = character_problem(line[i], i + 1, rules);
            return r;
        }
    }
    r.problem = length_problem(line, rules);
    if (!r.problem.isEmpty()) return r;
    const int count = pair_at(line, 1);
    // High byte first.
    const int address = pair_at(line, 3) * 256 + pair_at(line, 5);
    const int type = pair_at(line, 7);
    // The length can match while LL disagrees with the rules: a 43-character line claiming "08"
    // ends here.
    if (rules.byte_count >= 0 && count != rules.byte_count) {
        r.problem = QStringLiteral("byte count ") + hex_text(count, 2) +
                    QStringLiteral(", should be ") + hex_text(rules.byte_count, 2);
        return r;
    }
    if (type > rules.max_type) {
        r.problem = QStringLiteral("record type ") + hex_text(type, 2) +
                    QStringLiteral(", should be ") + types_allowed(rules);
        return r;
    }
    // Count, address and type are known from here on: a record with a wrong sum still has
    // its place.
    r.count = count;
    r.address = address;
    r.type = type;
    int sum = count + (address >> 8) + (address & 0xFF) + type;
    for (int i = 0; i < count; ++i) sum += r.data_byte(i);
    // Two's complement of the low byte, with 0 staying 0. The end record "#00000001FF" sums to 1
    // and needs FF.
    const int should_be = (256 - (sum & 0xFF)) & 0xFF;
    // The checksum is the last pair of the line.
    const int checksum = pair_at(line, line.size() - 2);
    if (checksum != should_be) {
        r.problem = QStringLiteral("checksum ") + hex_text(checksum, 2) +
                    QStringLiteral(", should be ") + hex_text(should_be, 2);
    }
    return r;
}

}  // namespace eep
