#include "app/controls.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/key_codes.h"

namespace {
QString rgb(const QColor& c) {
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

void set_base_color(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}
}  // namespace

Vb_button::Vb_button(QWidget* parent) : QPushButton(parent) {}

void Vb_button::repaint_caption_in_ticks(Event_services& events) {
    pacer_ = std::make_unique<Repaint_pacer>(
        events, [this] { return show_caption(); }, Repaint_pacer::Policy::when_held);
}

void Vb_button::set_caption(const QString& caption) {
    if (!pacer_) {
        setText(caption);
        return;
    }
    if (caption == text()) {
        // The face shows it already; nothing need wake the loop.
        pending_caption_.reset();
        pacer_->settled();
        return;
    }
    pending_caption_ = caption;
    pacer_->changed();
}

bool Vb_button::show_caption() {
    if (!pending_caption_) return false;
    setText(*std::exchange(pending_caption_, std::nullopt));
    return true;
}

void Vb_button::set_back_color(const QColor& color) {
    back_color_ = color;
    // A style sheet really paints the face, whatever the platform style does with palettes.
    setStyleSheet(color.isValid()
                      ? QStringLiteral("QPushButton { background-color: %1; border: 1px "
                                       "solid #606060; border-radius: 2px; }")
                            .arg(rgb(color))
                      : QString());
}

void Vb_button::mousePressEvent(QMouseEvent* e) {
    emit mouse_down(e->button());
    QPushButton::mousePressEvent(e);
}

Vb_text_box::Vb_text_box(QWidget* parent) : QLineEdit(parent) {}

void Vb_text_box::set_back_color(const QColor& color) {
    set_base_color(this, color);
}

void Vb_text_box::mousePressEvent(QMouseEvent* e) {
    emit mouse_down(e->button());
    QLineEdit::mousePressEvent(e);
}

void Vb_text_box::mouseReleaseEvent(QMouseEvent* e) {
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

void Vb_text_box::mouseDoubleClickEvent(QMouseEvent* e) {
    QLineEdit::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) emit double_clicked();
}

// The handler sees the key before the box does; no key is consumed.
void Vb_text_box::keyPressEvent(QKeyEvent* e) {
    const int code = key_code_of(e);
    if (code != 0) emit key_pressed(code);
    QLineEdit::keyPressEvent(e);
}

Vb_memo::Vb_memo(QWidget* parent) : QPlainTextEdit(parent) {}

// The document's raw text, not toPlainText(): that one also turns every non-breaking space
// (byte 0xA0 from the board) into a blank, and the box's text is sent back to the board.
QString Vb_memo::text() const {
    const QString raw = document()->toRawText();
    QString text;
    text.reserve(raw.size());
    for (QChar c : raw) {
        switch (c.unicode()) {
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
            case 0xFDD0:  // beginning and end of a frame
            case 0xFDD1:
                text += QLatin1String("\r\n");
                break;
            default:
                text += c;
        }
    }
    return text;
}

void Vb_memo::set_text(const QString& text) {
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(plain);
}

void Vb_memo::append_text(const QString& text) {
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(plain);
}

void Vb_memo::set_back_color(const QColor& color) {
    set_base_color(this, color);
}

void Vb_memo::mouseDoubleClickEvent(QMouseEvent* e) {
    QPlainTextEdit::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) emit double_clicked();
}

File_list::File_list(QWidget* parent) : QListWidget(parent) {
    refresh();
}

QString File_list::path() const {
    return QDir::toNativeSeparators(QDir::currentPath());
}

void File_list::refresh() {
    clear();
    const QStringList names = QDir::current().entryList(QDir::Files | QDir::Hidden | QDir::System,
                                                        QDir::Name | QDir::IgnoreCase);
    addItems(names);
}

QString File_list::picked_name() const {
    const QListWidgetItem* item = currentItem();
    return item ? item->text() : QString();
}

void File_list::mousePressEvent(QMouseEvent* e) {
    emit mouse_down(e->button());
    QListWidget::mousePressEvent(e);
}

void File_list::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && currentItem()) emit double_clicked();
}

Hint_line::Hint_line(QWidget* parent) : QLabel(parent) {
    // It shows records, file names and lines from the board: never guessed to be rich text.
    setTextFormat(Qt::PlainText);
    // Every paint covers the whole line, so nothing is painted under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An upload shows each line it sends here, a new text per picture: plain Latin-1 text
    // needs no text shaping, which was most of a picture's cost.
    // Only the strategy is the line's own; family and size still come from the window.
    QFont plain;
    plain.setStyleStrategy(QFont::PreferNoShaping);
    setFont(plain);
}

void Hint_line::set_back_color(const QColor& color) {
    if (color == back_color_ && !styleSheet().isEmpty()) return;
    back_color_ = color;
    setStyleSheet(QStringLiteral("QLabel { background-color: %1; }").arg(rgb(color)));
    update();
}

void Hint_line::repaint_in_ticks(Event_services& events) {
    pacer_ = std::make_unique<Repaint_pacer>(events, [this] { return show_now(); });
}

void Hint_line::set_text(const QString& text) {
    text_ = text;
    changed();
}

void Hint_line::set_progress(double share) {
    progress_ = share < 0 ? -1 : std::min(share, 1.0);
    if (progress_ < 0 && pacer_) {
        pacer_->show_now();  // the end of a fill shows at once
        return;
    }
    changed();
}

bool Hint_line::face_is_current() const {
    return text() == text_ && filled_width_for(progress_) == filled_width_for(shown_progress_);
}

void Hint_line::changed() {
    if (!pacer_) {
        show_now();
        return;
    }
    if (face_is_current()) {
        shown_progress_ = progress_;
        pacer_->settled();
        return;
    }
    pacer_->changed();
}

bool Hint_line::show_now() {
    const bool new_text = text() != text_;
    const bool new_fill = filled_width_for(progress_) != filled_width_for(shown_progress_);
    shown_progress_ = progress_;
    if (new_text) {
        setText(text_);  // and repaints
    } else if (new_fill) {
        update();
    }
    return new_text || new_fill;
}

int Hint_line::filled_width_for(double share) const {
    if (share <= 0) return 0;
    return int(std::clamp<long>(std::lround(share * width()), 0, width()));
}

// The base colour, the fill in whole pixels, then the text as a plain-text label draws it.
void Hint_line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     back_color_.isValid() ? back_color_ : palette().color(QPalette::Window));
    const int filled = filled_width_for(shown_progress_);
    if (filled > 0) painter.fillRect(QRect(0, 0, filled, height()), fill_color());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()), text());
}
