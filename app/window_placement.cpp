#include "app/window_placement.h"

#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QShortcut>
#include <algorithm>

#include "app/controls.h"
#include "app/line_list.h"
#include "app/vimbo_form.h"

namespace {
// The first coordinate from which length fits between low and high, as near to want as may
// be; at low when it does not fit at all.
int clamped(int want, int length, int low, int high) {
    return std::max(low, std::min(want, high + 1 - length));
}

int right_margin(const Placement_room& r) {
    return r.screen.right() - r.main.right();
}
int left_margin(const Placement_room& r) {
    return r.main.left() - r.screen.left();
}
int bottom_margin(const Placement_room& r) {
    return r.screen.bottom() - r.main.bottom();
}

QRect beside_right(const Placement_room& r, QSize size) {
    return {QPoint(r.main.right() + 1,
                   clamped(r.main.top(), size.height(), r.screen.top(), r.screen.bottom())),
            size};
}

QRect beside_left(const Placement_room& r, QSize size) {
    return {QPoint(r.main.left() - size.width(),
                   clamped(r.main.top(), size.height(), r.screen.top(), r.screen.bottom())),
            size};
}

QRect below(const Placement_room& r, QSize size) {
    return {QPoint(clamped(r.main.left(), size.width(), r.screen.left(), r.screen.right()),
                   r.main.bottom() + 1),
            size};
}

// Right of the main window with no side wide enough: it reaches into the button column as
// far as it must, and then only above the command line.
QRect over_the_column(const Placement_room& r, QSize size, QSize minimum) {
    const int reach = r.screen.right() + 1 - r.may_cover.left();
    const int above = r.may_cover.bottom() + 1 - r.screen.top();
    QSize fitted(std::min(size.width(), std::max(minimum.width(), reach)),
                 std::min(size.height(), std::max(minimum.height(), above)));
    if (fitted.height() > above || r.may_cover.isEmpty()) {
        // Too tall to pass above the command line: right of the main window, as narrow as
        // it may be.
        fitted = {std::min(size.width(), std::max(minimum.width(), right_margin(r))),
                  size.height()};
        return beside_right(r, fitted);
    }
    const int x = std::max(r.may_cover.left(), r.screen.right() + 1 - fitted.width());
    int y = clamped(r.main.top(), fitted.height(), r.screen.top(), r.screen.bottom());
    if (x <= r.main.right()) y = std::min(y, r.may_cover.bottom() + 1 - fitted.height());
    return {QPoint(x, y), fitted};
}
}  // namespace

QRect place_beside(const Placement_room& room, QSize size, QSize minimum) {
    // Never larger than the screen where its minimum allows.
    size = size.boundedTo(room.screen.size()).expandedTo(minimum);
    minimum = minimum.boundedTo(size);
    if (right_margin(room) >= size.width()) return beside_right(room, size);
    if (left_margin(room) >= size.width()) return beside_left(room, size);
    if (bottom_margin(room) >= size.height()) return below(room, size);
    // No side takes it whole: the side that takes the largest share of it.
    const int column = room.may_cover.isEmpty() ? 0 : room.main.right() + 1 - room.may_cover.left();
    const double right_share = double(right_margin(room) + column) / size.width();
    const double left_share = double(left_margin(room)) / size.width();
    const double below_share = double(bottom_margin(room)) / size.height();
    if (right_share >= left_share && right_share >= below_share) {
        return over_the_column(room, size, minimum);
    }
    if (left_share >= below_share) {
        return beside_left(
            room,
            {std::min(size.width(), std::max(minimum.width(), left_margin(room))), size.height()});
    }
    return below(room, {size.width(),
                        std::min(size.height(), std::max(minimum.height(), bottom_margin(room)))});
}

namespace {
// Moves and sizes own to its place for size.
void place_now(QWidget& own, const Vimbo_form& main, QSize size) {
    // The frame is not known before the first showing: the main window's stands in.
    const QSize frame = main.frameGeometry().size() - main.size();
    const QPoint column(main.List_1->geometry().right() + 1, 0);
    const QPoint command_line = main.Text_Cmd->geometry().topLeft();
    const QRect frame_rect = main.frameGeometry();
    Placement_room room;
    room.main = frame_rect;
    room.screen = main.screen()->availableGeometry();
    room.may_cover = QRect(QPoint(main.mapToGlobal(column).x(), frame_rect.top()),
                           QPoint(frame_rect.right(), main.mapToGlobal(command_line).y() - 1));
    const QSize minimum = own.minimumSizeHint().expandedTo(own.minimumSize());
    const QRect placed = place_beside(room, size + frame, minimum + frame);
    if (placed.size() - frame != own.size()) own.resize(placed.size() - frame);
    own.move(placed.topLeft());
    own.setProperty("placed_at", own.pos());
}

// A window whose contents grow after it opened (the GSM check's report) is placed again
// for its new size, as long as the user has not moved it; where the room is short it is
// made smaller again, down to its minimum.
class Keep_beside : public QObject {
  public:
    Keep_beside(QWidget& own, const Vimbo_form& main) : QObject(&own), own_(own), main_(main) {
        own.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == &own_ && e->type() == QEvent::Resize && !placing_ && own_.isVisible() &&
            own_.pos() == own_.property("placed_at").toPoint()) {
            placing_ = true;
            place_now(own_, main_, own_.size());
            placing_ = false;
        }
        return false;
    }

  private:
    QWidget& own_;
    const Vimbo_form& main_;
    bool placing_ = false;
};
}  // namespace

void place_beside(QWidget& own, const Vimbo_form& main) {
    if (!own.property("kept_beside").toBool()) {
        new Keep_beside(own, main);
        own.setProperty("kept_beside", true);
    }
    if (own.isVisible()) return;
    own.ensurePolished();
    place_now(own, main,
              own.testAttribute(Qt::WA_Resized) ? own.size()
                                                : own.sizeHint().expandedTo(own.minimumSizeHint()));
}

void show_beside(QWidget& own, const Vimbo_form& main, bool take_focus) {
    // A dialog closes on Escape by itself.
    if (!qobject_cast<QDialog*>(&own) && !own.property("closes_on_escape").toBool()) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &own);
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, &own, &QWidget::close);
        own.setProperty("closes_on_escape", true);
    }
    place_beside(own, main);
    own.setAttribute(Qt::WA_ShowWithoutActivating, !take_focus);
    own.show();
    own.raise();
    if (take_focus) own.activateWindow();
}
