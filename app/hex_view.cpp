/*
 * Shows one or two byte images side by side as hex dump rows of 16 bytes, each row an address, the
 * hex bytes and their printable characters, with the differing bytes shaded. set_images stores the
 * images and works out a differs flag for each address once, so painting only looks flags up;
 * set_current marks a range as the current difference, shaded in a stronger colour, and scrolls to
 * it. The vertical scroll bar counts rows and the horizontal one counts pixels, and
 * update_scroll_range must run after the images or the viewport size change so that paintEvent
 * draws the right rows. All columns are character cells of a fixed-pitch font, so offsets are
 * multiplied by char_width.
 */
#include "app/hex_view.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {
constexpr int kBytesPerRow = 16;
constexpr int kAddressChars = 6;          // "0120" and two blanks
constexpr int kHexStart = kAddressChars;  // "5A " per byte
// Each byte takes three cells in the hex column, and one blank separates it from the characters: 6
// + 48 + 1 = 55.
constexpr int kCharStart = kHexStart + 3 * kBytesPerRow + 1;
// One side is 55 + 16 = 71 cells wide.
constexpr int kSideChars = kCharStart + kBytesPerRow;
// Added to each side's width so the right side starts four cells past the left side's text; the
// sizes subtract it once, since no gap follows the last side.
constexpr int kGapChars = 4;
constexpr int kMarginPx = 4;
const QColor kDifferent{255, 200, 200};
const QColor kCurrent{255, 120, 60};

// Bytes 0x20 to 0x7E show as themselves and all others as '.'; the cast to uchar keeps bytes of
// 0x80 and above from comparing as negative.
QChar printable(char c) {
    const auto u = uchar(c);
    return u >= 0x20 && u < 0x7F ? QLatin1Char(c) : QLatin1Char('.');
}
}  // namespace

Hex_view::Hex_view(QWidget* parent) : QAbstractScrollArea(parent) {
    // The layout counts in cells the width of '0', which only holds for a fixed-pitch font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    setFont(font);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
}

void Hex_view::set_images(const QByteArray& left, const QByteArray& right) {
    left_ = left;
    right_ = right;
    // Sized to the longer image, so the shorter image's missing tail counts as different: left 20
    // bytes and right 18 bytes mark addresses 18 and 19.
    differs_.assign(std::size_t(std::max(left.size(), right.size())), false);
    // With a single image nothing is compared, and every flag stays false.
    if (!right.isEmpty()) {
        for (qsizetype i = 0; i < qsizetype(differs_.size()); ++i) {
            differs_[std::size_t(i)] = i >= left.size() || i >= right.size() || left[i] != right[i];
        }
    }
    // The old current range may not fit the new images, so it is dropped.
    current_start_ = current_length_ = 0;
    update_scroll_range();
    viewport()->update();
}

bool Hex_view::differs_at(int address) const {
    // paint_side asks for all 16 addresses of a row, including those past the end of the last row,
    // so those must come back false.
    return address >= 0 && std::size_t(address) < differs_.size() && differs_[std::size_t(address)];
}

int Hex_view::rows() const {
    // Rounds up: 33 bytes need 3 rows.
    return int((std::max(left_.size(), right_.size()) + kBytesPerRow - 1) / kBytesPerRow);
}

void Hex_view::set_current(int start, int length) {
    current_start_ = start;
    current_length_ = length;
    // A zero length only clears the highlight, without moving the view.
    if (length > 0) show_address(start);
    viewport()->update();
}

void Hex_view::show_address(int address) {
    const int row = address / kBytesPerRow;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls only when the row is out of view, then centres it: row 100 with 20 rows visible
    // gives value 90; max keeps the start at 0, and the scroll bar clamps values past its range.
    if (row < bar->value() || row >= bar->value() + visible_rows()) {
        bar->setValue(std::max(0, row - visible_rows() / 2));
    }
}

int Hex_view::first_visible_row() const {
    return verticalScrollBar()->value();
}

int Hex_view::visible_rows() const {
    // At least one row, so the page step and the centring never work with zero.
    return std::max(1, (viewport()->height() - kMarginPx) / row_height());
}

QString Hex_view::row_text(const QByteArray& image, int row) {
    const int start = row * kBytesPerRow;
    QString text = QStringLiteral("%1").arg(start, 4, 16, QLatin1Char('0')).toUpper();
    text += QStringLiteral("  ");
    QString chars;
    for (int i = 0; i < kBytesPerRow; ++i) {
        const int at = start + i;
        if (at < image.size()) {
            text += QStringLiteral("%1 ").arg(uchar(image[at]), 2, 16, QLatin1Char('0')).toUpper();
            chars += printable(image[at]);
        } else {
            // Missing bytes are padded with blanks so the character column still starts at
            // kCharStart.
            text += QStringLiteral("   ");
            chars += QLatin1Char(' ');
        }
    }
    // The single blank makes the characters start at 6 + 48 + 1 = kCharStart, where paint_side
    // puts their highlights.
    return text + QLatin1Char(' ') + chars;
}

QSize Hex_view::sizeHint() const {
    const int sides = right_.isEmpty() ? 1 : 2;
    // The content width plus the scroll bar and frame; the height fits 24 rows.
    const int width = (sides * side_width() - kGapChars) * char_width() + 2 * kMarginPx +
                      verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return {width, 24 * row_height() + 2 * kMarginPx};
}

int Hex_view::row_height() const {
    return fontMetrics().height();
}
int Hex_view::char_width() const {
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}
int Hex_view::side_width() const {
    return kSideChars + kGapChars;
}

void Hex_view::update_scroll_range() {
    // Range in rows: 100 rows with 20 visible gives 0 to 80.
    verticalScrollBar()->setRange(0, std::max(0, rows() - visible_rows()));
    verticalScrollBar()->setPageStep(visible_rows());
    const int sides = right_.isEmpty() ? 1 : 2;
    const int content = (sides * side_width() - kGapChars) * char_width() + 2 * kMarginPx;
    // Range in pixels, zero when the content fits.
    horizontalScrollBar()->setRange(0, std::max(0, content - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void Hex_view::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // A new height changes visible_rows, so the ranges must follow.
    update_scroll_range();
    // The current difference stays in sight when the window is made smaller.
    if (current_length_ > 0) show_address(current_start_);
}

void Hex_view::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    p.setPen(palette().text().color());
    // Content is shifted left by the horizontal scroll in pixels.
    const int x0 = kMarginPx - horizontalScrollBar()->value();
    const int first = first_visible_row();
    // One extra row draws the partly visible row at the bottom.
    const int last = std::min(rows(), first + visible_rows() + 1);
    for (int row = first; row < last; ++row) {
        const int y = kMarginPx + (row - first) * row_height();
        paint_side(p, left_, row, x0, y);
        // The right side starts one side width, gap included, to the right.
        if (!right_.isEmpty()) paint_side(p, right_, row, x0 + side_width() * char_width(), y);
    }
}

// The highlights behind the differing bytes first, then the row's text in one call.
void Hex_view::paint_side(QPainter& p, const QByteArray& image, int row, int x, int y) const {
    const int cw = char_width();
    for (int i = 0; i < kBytesPerRow; ++i) {
        const int at = row * kBytesPerRow + i;
        if (!differs_at(at)) continue;
        const bool current = at >= current_start_ && at < current_start_ + current_length_;
        const QColor color = current ? kCurrent : kDifferent;
        // Covers the two hex digits but not the trailing blank: byte 2 of a row starts at cell 6 +
        // 6 = 12.
        p.fillRect(x + (kHexStart + 3 * i) * cw, y, 2 * cw, row_height(), color);
        p.fillRect(x + (kCharStart + i) * cw, y, cw, row_height(), color);
    }
    // The text is drawn after the fills so it sits on top of them.
    p.drawText(QRect(x, y, kSideChars * cw, row_height()), Qt::AlignLeft | Qt::AlignVCenter,
               row_text(image, row));
}
