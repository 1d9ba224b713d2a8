/*
 * Drops trailing white space, a line break included, then adds a full stop unless '.', '!' or '?'
 * already ends the text.
 */
#include "base/sentence.h"

QString as_sentence(const QString& text) {
    QString s = text;
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    if (s.endsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char('!')) ||
        s.endsWith(QLatin1Char('?'))) {
        return s;
    }
    return s + QLatin1Char('.');
}
