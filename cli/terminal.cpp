/*
 * Writes text to stdout or stderr in the local 8-bit encoding and flushes after every write. The
 * _line variants pass the text through printable() and end it with a newline. is_terminal asks the
 * platform's isatty and fileno. Progress_line keeps one line on a terminal stream, redrawn with a
 * carriage return.
 */
#include "cli/terminal.h"

#include "base/printable_text.h"
#include "cli/result_output.h"

#ifdef Q_OS_WIN
#include <io.h>
// On Windows these functions carry a leading underscore, and the macros let is_terminal use one
// spelling.
#define VIMBO_ISATTY _isatty
#define VIMBO_FILENO _fileno
#else
#include <unistd.h>
#define VIMBO_ISATTY isatty
#define VIMBO_FILENO fileno
#endif

namespace {
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}
}  // namespace

void print_out(const QString& text) {
    print(stdout, text);
}

void print_err(const QString& text) {
    print(stderr, text);
}

void print_out_line(const QString& line) {
    print(stdout, printable(line) + u'\n');
}

void print_err_line(const QString& line) {
    print(stderr, printable(line) + u'\n');
}

bool is_terminal(std::FILE* stream) {
    return stream && VIMBO_ISATTY(VIMBO_FILENO(stream)) != 0;
}

Progress_line::Progress_line(std::FILE* stream) : stream_(is_terminal(stream) ? stream : nullptr) {}

void Progress_line::show(const QString& port, double share) {
    if (!stream_) return;
    // A terminal is redrawn only when the whole percent changes.
    const int percent = share < 0 ? -1 : int(share * 100);
    if (percent == shown_percent_) return;
    shown_percent_ = percent;
    if (share < 0) {
        clear();
        return;
    }
    show_text(printable(port) + QStringLiteral(" ") + progress_bar(share));
}

// The new text is padded to the previous width, so a shorter line overwrites what is left of a
// longer one. width_ then keeps the new text's own length for the next call.
void Progress_line::show_text(const QString& text) {
    if (!stream_) return;
    const QString padded = text.leftJustified(width_);
    width_ = int(text.size());
    print(stream_, QStringLiteral("\r") + padded);
}

void Progress_line::clear() {
    // With nothing drawn (width_ 0), nothing is written.
    if (!stream_ || width_ == 0) return;
    print(stream_, QStringLiteral("\r") + QString(width_, QLatin1Char(' ')) + QStringLiteral("\r"));
    width_ = 0;
}
