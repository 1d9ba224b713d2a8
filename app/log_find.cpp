/*
 * Runs the log's find window. begin shows it and records the selected row as the start of the
 * search for the text being typed; each edit searches again from that row, while F3 and Enter step
 * from the current selection and move that start to the row found. show_row calls find_row, which
 * folds the needle and each line through a Latin-1 lower-case table and scans the line's stored
 * bytes with a Horspool search, going round the log once. The row found is selected, and
 * refresh_now brings it into view at once.
 */
#include "app/log_find.h"

#include <QChar>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "app/line_list.h"

const QString Log_find::kNotFound = QStringLiteral("not found");

Log_find::Log_find(Line_list& log, QWidget* owner)
    : QWidget(owner, Qt::Tool), log_(log), field_(new QLineEdit(this)), status_(new QLabel(this)) {
    status_->setTextFormat(Qt::PlainText);
    setObjectName(QStringLiteral("log_find"));
    setWindowTitle(QStringLiteral("Find in the log"));
    field_->setPlaceholderText(QStringLiteral("text to find; F3 next, Shift+F3 previous"));
    field_->setMinimumWidth(240);
    status_->setMinimumWidth(110);
    auto* row = new QHBoxLayout(this);
    row->addWidget(field_);
    row->addWidget(status_);
    connect(field_, &QLineEdit::textEdited, this, [this] { typed(); });
}

void Log_find::begin() {
    // With no selection (-1) the search starts at row 0.
    typed_from_ = std::max(0, log_.selected_index());
    status_->clear();
    show();
    raise();
    activateWindow();
    field_->setFocus();
    field_->selectAll();
}

// Each character typed searches again from where the search began, so that the match
// grows with the text instead of running ahead.
void Log_find::typed() {
    show_row(typed_from_, true);
}

void Log_find::step(bool forward) {
    const int selected = log_.selected_index();
    // Steps from one row past the selection; with none, it starts at the first or the last row.
    show_row(selected < 0 ? (forward ? 0 : log_.count() - 1) : selected + (forward ? 1 : -1),
             forward);
    // Further typing then searches on from the row just found.
    typed_from_ = std::max(0, log_.selected_index());
}

void Log_find::show_row(int from, bool forward) {
    const QString needle = field_->text();
    // An empty field clears the status and leaves the selection.
    if (needle.isEmpty()) {
        status_->clear();
        return;
    }
    const Found_row found = find_row(log_.store(), needle, from, forward);
    if (found.row < 0) {
        status_->setText(kNotFound);
        return;
    }
    log_.set_selected_index(found.row);
    // Shows the row now rather than at the pacer's next tick.
    log_.refresh_now();
    status_->setText(!found.wrapped ? QString()
                     : forward      ? QStringLiteral("from the top again")
                                    : QStringLiteral("from the bottom again"));
}

void Log_find::keyPressEvent(QKeyEvent* e) {
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
        case Qt::Key_F3:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Shift reverses the direction.
            step(!shift);
            return;
        case Qt::Key_Escape:
            hide();
            log_.setFocus();
            return;
        default:
            QWidget::keyPressEvent(e);
    }
}

namespace {
// Latin-1 case folding as a table: the search runs over millions of characters.
struct Fold_table {
    std::array<unsigned char, 256> to_lower{};
    Fold_table() {
        for (int c = 0; c < 256; ++c) {
            // Lower-case forms above 255 leave the byte as it is.
            const char16_t lower = QChar(char16_t(c)).toLower().unicode();
            to_lower[std::size_t(c)] = lower < 256 ? (unsigned char)lower : (unsigned char)c;
        }
    }
    // The unsigned cast makes bytes of 0x80 and above index 128 to 255.
    unsigned char operator()(char c) const { return to_lower[(unsigned char)c]; }
};
// Built once, at static initialisation.
const Fold_table fold;

// Horspool's search over folded bytes: a mismatch skips ahead by up to the needle's length.
class Folded_search {
  public:
    explicit Folded_search(std::string needle) : needle_(std::move(needle)) {
        const std::size_t m = needle_.size();
        // Bytes not in the needle skip its whole length; the last byte is left out so that no skip
        // is zero. For "abc": a skips 2, b skips 1, all others 3.
        skip_.fill(m);
        for (std::size_t i = 0; i + 1 < m; ++i) skip_[(unsigned char)needle_[i]] = m - 1 - i;
    }
    bool in(std::string_view text) const {
        const std::size_t m = needle_.size();
        if (text.size() < m) return false;
        for (std::size_t at = 0; at + m <= text.size();) {
            std::size_t j = m;
            while (j > 0 && fold(text[at + j - 1]) == (unsigned char)needle_[j - 1]) --j;
            if (j == 0) return true;
            // The shift comes from the folded last byte of the window.
            at += skip_[fold(text[at + m - 1])];
        }
        return false;
    }

  private:
    std::string needle_;
    std::array<std::size_t, 256> skip_{};
};
}  // namespace

Found_row find_row(const Line_store& lines, const QString& needle, int from, bool forward) {
    const int count = lines.count();
    if (needle.isEmpty() || count == 0) return {};
    std::string folded;
    for (QChar c : needle) {
        // The store turned such characters into '?', so no line can match.
        if (c.unicode() > 255) return {};  // the log holds 8-bit text only
        folded += char(fold(char(c.unicode())));
    }
    const Folded_search search(std::move(folded));
    // A start beyond an end begins at the other end, which is going round already.
    const bool beyond = forward ? from >= count : from < 0;
    // Forward from 10 with 10 rows starts at 0 and counts as wrapped; forward from -3 is clamped
    // to 0.
    const int start = beyond ? (forward ? 0 : count - 1) : std::clamp(from, 0, count - 1);
    for (int n = 0; n < count; ++n) {
        // Backward from 3, step n = 5 with 10 rows gives row 8.
        const int row = forward ? (start + n) % count : (start - n + count) % count;
        if (search.in(lines.bytes(row))) {
            // Wrapped when the search passed an end: forward, a row before the start.
            return {row, beyond || (forward ? row < start : row > start)};
        }
    }
    return {};
}
