/*
 * Reads the parts of one engine answer line: after_prefix takes the trimmed rest after a prefix,
 * split cuts that rest at commas outside quotes, and number, unquoted and bare read a single
 * field. Each gives nothing, not a guess, for a line that does not fit.
 */
#include "gsm/answer_fields.h"

namespace gsm::fields {

std::optional<QString> after_prefix(const QString& line, QLatin1String prefix) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(prefix)) return std::nullopt;
    return trimmed.mid(prefix.size()).trimmed();
}

std::optional<int> number(const QString& text) {
    // Nine digits reach at most 999999999, so value * 10 never overflows an int.
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        value = value * 10 + (u - u'0');
    }
    return value;
}

std::optional<QStringList> split(const QString& text) {
    QStringList out;
    QString field;
    bool in_quotes = false;
    for (const QChar c : text) {
        // The quote is kept in the field, so unquoted can still tell a quoted field. An empty text
        // gives one empty field.
        if (c == u'"') in_quotes = !in_quotes;
        if (c == u',' && !in_quotes) {
            out << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    if (in_quotes) return std::nullopt;
    out << field.trimmed();
    return out;
}

std::optional<QString> unquoted(const QString& field) {
    // Exactly two quotes: a field such as "a"b" is refused, not cut.
    if (field.size() < 2 || !field.startsWith(u'"') || !field.endsWith(u'"') ||
        field.count(u'"') != 2) {
        return std::nullopt;
    }
    return field.mid(1, field.size() - 2);
}

QString bare(const QString& field) {
    return unquoted(field).value_or(field);
}

}  // namespace gsm::fields
