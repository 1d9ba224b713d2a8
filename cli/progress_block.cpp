#include "cli/progress_block.h"

#include "base/printable_text.h"
#include "cli/terminal.h"

namespace {
QString up(qsizetype lines) {
    return QStringLiteral("\x1b[%1A").arg(lines);
}
const QString kWipeLine = QStringLiteral("\r\x1b[2K");
}  // namespace

Progress_block::Progress_block(std::FILE* stream)
    : stream_(is_terminal(stream) ? stream : nullptr) {}

void Progress_block::show(const QStringList& lines) {
    if (!stream_ || lines == shown_) return;
    QString text = shown_.isEmpty() ? QString() : up(shown_.size());
    // The lines are drawn by escape sequences of our own; the port names in them are not ours.
    for (const QString& line : lines) text += kWipeLine + printable(line) + u'\n';
    shown_ = lines;
    print_err(text);
}

void Progress_block::clear() {
    if (!stream_ || shown_.isEmpty()) return;
    QString text = up(shown_.size());
    for (qsizetype i = 0; i < shown_.size(); ++i) text += kWipeLine + u'\n';
    print_err(text + up(shown_.size()));
    shown_.clear();
}
