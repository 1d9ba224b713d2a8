/*
 * Line_store packs the Latin-1 bytes of every line into one char vector, with an end offset and an
 * arrival time for each line, so line N spans from ends_[N-1] to ends_[N]. Line_list draws those
 * lines itself as uniform rows in a scroll area. Appends and selection changes go through
 * schedule_refresh, which calls refresh at once or, after repaint_in_ticks, leaves it to the
 * Repaint_pacer. refresh brings the scroll ranges up to date, keeps the selection in view and
 * invalidates only the new rows and the old and new selected rows, tracked by painted_count_ and
 * painted_selected_. paintEvent lays out only the rows in its rect and keeps a QStaticText cache
 * of the rows near the view, cleared whenever the shown text or the font changes.
 */
#include "app/line_list.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <iterator>

#include "app/controls.h"
#include "app/key_codes.h"
#include "record/record_file.h"

namespace {
// The width of the time prefix in characters, added to the longest line for the horizontal range.
constexpr int kTimePrefixChars = 13;  // "10:50:05.123 "
}

void Line_store::append(const QString& line, std::int64_t arrived_ms) {
    std::transform(line.begin(), line.end(), std::back_inserter(text_),
                   [](QChar c) { return c.unicode() < 256 ? char(c.unicode()) : '?'; });
    // The offset just past this line; an empty line repeats the previous offset.
    ends_.push_back(qint64(text_.size()));
    times_.push_back(arrived_ms);
    // Counted in characters, for the horizontal scroll range.
    longest_ = std::max(longest_, int(line.size()));
}

void Line_store::clear() {  // and give the memory back
    // Swapping with empty vectors frees their capacity, which clear() would keep, so bytes_held
    // drops as well.
    std::vector<char>().swap(text_);
    std::vector<qint64>().swap(ends_);
    std::vector<std::int64_t>().swap(times_);
    longest_ = 0;
}

QString Line_store::line(int row) const {
    const std::string_view text = bytes(row);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::string_view Line_store::bytes(int row) const {
    // Rows out of range give an empty view, and so an empty string from line().
    if (row < 0 || row >= count()) return {};
    // Row 0 starts at 0: lines "ab" and "cde" give ends 2 and 5, so row 1 spans bytes 2 to 5.
    const qint64 begin = row == 0 ? 0 : ends_[std::size_t(row) - 1];
    const qint64 end = ends_[std::size_t(row)];
    return {text_.data() + begin, std::size_t(end - begin)};
}

Line_list::Line_list(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
}

void Line_list::repaint_in_ticks(Event_services& events) {
    pacer_ = std::make_unique<Repaint_pacer>(events, [this] { return refresh(); });
}

void Line_list::schedule_refresh() {
    // Without a pacer, every append and every selection change refreshes at once.
    if (pacer_) {
        pacer_->changed();
    } else {
        refresh();
    }
}

void Line_list::refresh_now() {
    if (pacer_) {
        pacer_->show_now();
    } else {
        refresh();
    }
}

// Only what changed is painted again: the rows appended since the last refresh and the
// rows whose selection changed; a scroll moves the picture and paints the uncovered rows.
bool Line_list::refresh() {
    update_scroll_ranges();
    scroll_to_selection();
    // Starts at the first row not yet refreshed, or at the top of the view if that is later, and
    // stops one row past the view for the partly visible bottom row: painted_count_ 100, top 95
    // and 20 visible rows give rows 100 to 115 if they exist.
    for (int row = std::max(painted_count_, top_row());
         row < count() && row <= top_row() + visible_rows(); ++row) {
        update_row(row);
    }
    if (painted_selected_ != selected_) {
        // The old row is repainted to clear its highlight; update_row ignores rows out of view, -1
        // included.
        update_row(painted_selected_);
        update_row(selected_);
    }
    // The next refresh then only looks at rows appended after this one.
    painted_count_ = count();
    painted_selected_ = selected_;
    return true;
}

void Line_list::update_row(int row) {
    // The view holds rows top to top + visible_rows inclusive, the last one partly visible.
    if (row < top_row() || row > top_row() + visible_rows()) return;
    viewport()->update(0, (row - top_row()) * row_height(), viewport()->width(), row_height());
}

void Line_list::scrollContentsBy(int dx, int dy) {
    // Horizontal moves and jumps of a page or more repaint everything; a shorter vertical scroll
    // moves the pixels, and Qt repaints only the uncovered strip.
    if (dx != 0 || std::abs(dy) >= visible_rows()) {
        viewport()->update();
        return;
    }
    viewport()->scroll(0, dy * row_height());
}

int Line_list::row_height() const {
    // At least 1, as visible_rows and row_at divide by it.
    return std::max(1, fontMetrics().height());
}

int Line_list::visible_rows() const {
    // Counts whole rows only.
    return std::max(1, viewport()->height() / row_height());
}

int Line_list::top_row() const {
    return verticalScrollBar()->value();
}

int Line_list::row_at(int y) const {
    const int row = top_row() + y / row_height();
    // A y below the last row gives -1.
    return row < count() ? row : -1;
}

void Line_list::update_scroll_ranges() {
    // The range ends where the last row sits at the bottom: 50 rows with 20 visible give 0 to 30.
    verticalScrollBar()->setRange(0, std::max(0, count() - visible_rows()));
    verticalScrollBar()->setPageStep(visible_rows());
    const int shown_longest = store_.longest() + (show_times_ ? kTimePrefixChars : 0);
    // The width of 'M' stands for every character; the 4 pixels leave room beyond the text.
    const int text_width = shown_longest * fontMetrics().horizontalAdvance(QLatin1Char('M'));
    horizontalScrollBar()->setRange(0, std::max(0, text_width + 4 - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void Line_list::add_item(const QString& line) {
    // Without a clock each line gets time 0.
    store_.append(line, arrival_clock ? arrival_clock() : 0);
    schedule_refresh();
}

void Line_list::set_show_times(bool on) {
    if (on == show_times_) return;
    show_times_ = on;
    // Cached layouts hold the text with or without the prefix, so they are dropped.
    painted_rows_.clear();
    update_scroll_ranges();
    viewport()->update();
}

QString Line_list::shown_text(int row) const {
    // Rows out of range fall through to store_.line, which gives an empty string.
    if (!show_times_ || row < 0 || row >= count()) return store_.line(row);
    return record::arrival_time(QDateTime::fromMSecsSinceEpoch(store_.arrived_ms(row))) + u' ' +
           store_.line(row);
}

void Line_list::clear_items() {
    store_.clear();
    // The cache is keyed by row number, so layouts of the old lines must not survive.
    painted_rows_.clear();
    selected_ = -1;
    painted_count_ = 0;
    painted_selected_ = -1;
    // refresh resets the scroll ranges; the whole viewport is then invalidated, since refresh only
    // touches rows that exist.
    refresh();
    viewport()->update();
}

void Line_list::set_selected_index(int row) {
    // Any row out of range clears the selection.
    selected_ = row >= 0 && row < count() ? row : -1;
    schedule_refresh();
}

void Line_list::scroll_to_selection() {
    if (selected_ < 0) return;
    QScrollBar* bar = verticalScrollBar();
    if (selected_ < bar->value()) {
        bar->setValue(selected_);
    } else if (selected_ >= bar->value() + visible_rows()) {
        // Scrolls just far enough to make the selection the bottom row: selected 40 with 20
        // visible gives value 21.
        bar->setValue(selected_ - visible_rows() + 1);
    }
}

void Line_list::paintEvent(QPaintEvent* e) {
    QPainter painter(viewport());
    const int height = row_height();
    const int top = top_row();
    // Only the rows the exposed rect touches are drawn: a rect from y 0 to 59 with 20-pixel rows
    // covers top to top + 2.
    const int first = top + e->rect().top() / height;
    const int last = std::min(count(), top + e->rect().bottom() / height + 1);
    // A 2-pixel indent, shifted by the horizontal scroll.
    const int x = 2 - horizontalScrollBar()->value();
    for (int row = first; row < last; ++row) {
        const int y = (row - top) * height;
        const bool selected = row == selected_;
        if (selected) {
            painter.fillRect(QRect(0, y, viewport()->width(), height),
                             palette().color(QPalette::Highlight));
        }
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        auto cached = painted_rows_.find(row);
        QStaticText text;
        if (cached != painted_rows_.end()) {
            text = cached->second;
        } else {
            text.setText(shown_text(row));
            text.setTextFormat(Qt::PlainText);
            text.setPerformanceHint(QStaticText::AggressiveCaching);
        }
        // Centres the text vertically; the offset is zero unless row_height was raised to 1.
        painter.drawStaticText(x, y + (height - fontMetrics().height()) / 2, text);
        // Stored again even when it came from the cache, so every drawn row ends up cached.
        painted_rows_[row] = std::move(text);
    }
    // Keep the laid-out text of the rows in view only.
    std::erase_if(painted_rows_, [&](const auto& entry) {
        // Keeps the rows from top to top + visible_rows + 1.
        return entry.first < top || entry.first > top + visible_rows() + 1;
    });
}

void Line_list::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The height changes visible_rows and with it the vertical range.
    update_scroll_ranges();
}

void Line_list::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // A new font changes the layouts and the row height.
        painted_rows_.clear();
        update_scroll_ranges();
        viewport()->update();
    }
}

void Line_list::mousePressEvent(QMouseEvent* e) {
    // Emitted for every button, before any selection.
    emit mouse_down(e->button());
    if (e->button() != Qt::LeftButton) return;
    refresh();  // the rows under the mouse are the ones shown now
    const int row = row_at(e->position().toPoint().y());
    // A click below the last row leaves the selection as it is.
    if (row >= 0) set_selected_index(row);
}

void Line_list::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && row_at(e->position().toPoint().y()) >= 0) {
        emit clicked_item();
    }
}

void Line_list::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) emit double_clicked();
}

void Line_list::move_selection_by_key(int row) {
    if (count() == 0) return;
    // Clamped into the list: PageUp from row 5 with 20 visible rows goes to row 0, and Up with no
    // selection (-1) also goes to row 0.
    set_selected_index(std::clamp(row, 0, count() - 1));
    emit clicked_item();  // moving the selection by key counts as a click on the row
}

void Line_list::keyPressEvent(QKeyEvent* e) {
    const int code = key_code_of(e);
    // Any nonzero code is emitted for every key, before the navigation keys are handled.
    if (code != 0) emit key_pressed(code);
    switch (e->key()) {
        case Qt::Key_Up:
            move_selection_by_key(selected_ - 1);
            break;
        case Qt::Key_Down:
            move_selection_by_key(selected_ + 1);
            break;
        case Qt::Key_PageUp:
            move_selection_by_key(selected_ - visible_rows());
            break;
        case Qt::Key_PageDown:
            move_selection_by_key(selected_ + visible_rows());
            break;
        case Qt::Key_Home:
            move_selection_by_key(0);
            break;
        case Qt::Key_End:
            move_selection_by_key(count() - 1);
            break;
        default:
            QAbstractScrollArea::keyPressEvent(e);
            break;
    }
}
