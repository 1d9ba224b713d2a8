/*
 * googletest uses these PrintTo overloads for Qt values in failure messages: strings quoted, lists
 * as quoted items, colours with invalid ones marked, rectangles as position and size.
 */
#pragma once
#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// Hex shows NUL and 8-bit bytes that plain text would hide.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << "hex:" << b.toHex(' ').toStdString();
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{";
    for (const QString& s : l) *os << " \"" << s.toStdString() << "\"";
    *os << " }";
}
inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << "rgb(" << c.red() << "," << c.green() << "," << c.blue()
        << (c.isValid() ? ")" : " invalid)");
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
