/*
 * Scans the bytes once, cutting a line at each CR or LF and stopping as soon as max_lines are
 * held.
 */
#include "base/text_lines.h"

QStringList split_lines(const QByteArray& content, int max_lines) {
    QStringList lines;
    const auto room = [&] { return max_lines < 0 || lines.size() < max_lines; };
    qsizetype start = 0;
    const qsizetype size = content.size();
    for (qsizetype i = 0; i < size && room(); ++i) {
        const char c = content.at(i);
        if (c != '\r' && c != '\n') continue;
        lines << QString::fromLatin1(content.constData() + start, i - start);
        // CR LF is one line end: skipping the LF keeps it from ending an empty line of its own.
        if (c == '\r' && i + 1 < size && content.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    // A last line with no end of its own; content that ends in a line end adds no empty line here.
    if (start < size && room()) {
        lines << QString::fromLatin1(content.constData() + start, size - start);
    }
    return lines;
}
