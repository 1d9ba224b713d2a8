#include "app/port_chooser.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/port_opening.h"
#include "app/vimbo_form.h"
#include "app/window_placement.h"
#include "serial/com_links.h"
#include "serial/port_names.h"
#include "serial/port_rows.h"

namespace {
QStringList cells(const Port_row& row) {
    QStringList numbers;
    for (int n : row.com_numbers) numbers << QString::number(n);
    return {numbers.join(QStringLiteral(", ")),
            row.info.device,
            row.info.description,
            row.info.manufacturer,
            row.info.usb_id,
            row.info.serial_number,
            row.info.stable_name,
            row.in_use};
}
}  // namespace

Port_chooser::Port_chooser(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Port_chooser"));
    setWindowTitle(QStringLiteral("Serial ports"));
    table_ = new QTableWidget(0, kColumns, this);
    table_->setHorizontalHeaderLabels({"COM", "Device", "Description", "Maker", "USB id",
                                       "Serial number", "Stable name", "In use"});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
#ifdef Q_OS_WIN
    // The stable names are the links under /dev/serial/by-id/: Windows has none.
    table_->setColumnHidden(kStableNameColumn, true);
#endif

    com_ = new QSpinBox(this);
    com_->setRange(1, 16);
    com_->setPrefix(QStringLiteral("COM "));
    use_ = new QPushButton(QStringLiteral("Use"), this);
    use_->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    message_ = new QLabel(this);
    message_->setWordWrap(true);

    auto* pick_row = new QHBoxLayout;
#ifdef Q_OS_WIN
    // COMn is COM n itself; a port above COM 16 gets a port file for a number 1 to 16.
    pick_row->addWidget(
        new QLabel(QStringLiteral("Pick the converter. A port above COM 16 opens as"), this));
    pick_row->addWidget(com_);
#else
    pick_row->addWidget(new QLabel(QStringLiteral("Link the picked port as"), this));
    pick_row->addWidget(com_);
#endif
    pick_row->addStretch();
    pick_row->addWidget(use_);
    pick_row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(pick_row);
    layout->addWidget(message_);
    resize(760, 260);
    // The message quotes device names and the system's errors: never taken for rich text.
    for (QLabel* l : findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);

    connect(use_, &QPushButton::clicked, this, &Port_chooser::pick_requested);
    connect(table_, &QTableWidget::cellDoubleClicked, this, &Port_chooser::pick_requested);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

// Only what changed is touched: a converter plugged in or out inserts or removes its row,
// the rows before and after it stay as they are.
void Port_chooser::show_rows(const std::vector<Port_row>& rows) {
    if (rows == rows_) return;
    const int selected = selected_row();
    const QString device = selected >= 0 ? rows_[std::size_t(selected)].info.device : QString();
    const std::size_t old_count = rows_.size();
    std::size_t head = 0;
    while (head < old_count && head < rows.size() && rows_[head] == rows[head]) ++head;
    const std::size_t room = std::min(old_count, rows.size()) - head;
    std::size_t tail = 0;
    while (tail < room && rows_[old_count - 1 - tail] == rows[rows.size() - 1 - tail]) ++tail;
    const int changed_old = int(old_count - head - tail);
    const int changed_new = int(rows.size() - head - tail);
    for (int i = changed_new; i < changed_old; ++i) table_->removeRow(int(head));
    for (int i = changed_old; i < changed_new; ++i) table_->insertRow(int(head));
    rows_ = rows;
    for (int r = int(head); r < int(head) + changed_new; ++r) {
        const QStringList texts = cells(rows_[std::size_t(r)]);
        for (int c = 0; c < kColumns; ++c) {
            QTableWidgetItem* item = table_->item(r, c);
            if (!item) {
                table_->setItem(r, c, new QTableWidgetItem(texts[c]));
            } else if (item->text() != texts[c]) {
                item->setText(texts[c]);
            }
        }
    }
    table_->resizeColumnsToContents();
    int reselect = -1;
    for (int r = 0; r < int(rows_.size()) && !device.isEmpty(); ++r) {
        if (rows_[std::size_t(r)].info.device == device) reselect = r;
    }
    if (reselect != selected) select_row(reselect);
}

int Port_chooser::selected_row() const {
    const QList<QTableWidgetSelectionRange> ranges = table_->selectedRanges();
    if (ranges.isEmpty()) return -1;
    const int row = ranges.first().topRow();
    return row < int(rows_.size()) ? row : -1;
}

void Port_chooser::select_row(int row) {
    if (row < 0) {
        table_->clearSelection();
        return;
    }
    table_->selectRow(row);
}

// The window as wide as its columns (sized to their texts by show_rows), so that none is
// cut off, within the screen's width.
void Port_chooser::fit_columns() {
    int width = 2 * table_->frameWidth() + table_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < kColumns; ++c) {
        if (!table_->isColumnHidden(c)) width += table_->horizontalHeader()->sectionSize(c);
    }
    const QMargins margins = layout()->contentsMargins();
    width += margins.left() + margins.right();
    width = std::max(width, minimumSizeHint().width());
    if (const QScreen* s = screen()) width = std::min(width, s->availableGeometry().width());
    resize(width, height());
}

int Port_chooser::com_number() const {
    return com_->value();
}

void Port_chooser::set_com_number(int n) {
    com_->setValue(n);
}

void Port_chooser::show_message(const QString& text) {
    message_->setText(text);
}

QString Port_chooser::message() const {
    return message_->text();
}

void Port_chooser::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    emit hidden();
}

Port_choosing::Port_choosing(Vimbo_form& form) : f_(form) {
    f_.on(f_.Cmd_com_usb, &Vb_button::mouse_down,
          [this](Qt::MouseButton b) { Cmd_com_usb_MouseDown(b); });
    refresh_timer_ = f_.pump.events().make_timer(
        [this] { f_.handle([this] { refresh(); }, "Port_chooser.refresh"); });
    refresh_timer_->set_interval(kRefreshMs);
}

// The chooser goes first, so that its closing reaches no handler of a window being taken down.
Port_choosing::~Port_choosing() {
    if (!chooser_) return;
    QObject::disconnect(chooser_, nullptr, nullptr, nullptr);
    delete chooser_;
}

void Port_choosing::Cmd_com_usb_MouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton) show_chooser();
}

void Port_choosing::show_chooser() {
    if (!chooser_) {
        chooser_ = new Port_chooser(&f_);
        f_.on(chooser_, &Port_chooser::pick_requested, [this] { pick(); });
        f_.on(chooser_, &Port_chooser::hidden, [this] { refresh_timer_->set_enabled(false); });
    }
    chooser_->show_message(QString());
    chooser_->set_com_number(
        default_com_number(f_.Text_com_number->text(), com_links(QDir::current())));
    refresh();
    if (!chooser_->isVisible()) chooser_->fit_columns();
    show_beside(*chooser_, f_, true);  // a pick: it takes the keys
    refresh_timer_->set_enabled(true);
}

void Port_choosing::refresh() {
    if (!chooser_) return;
    const QString open = f_.MSerial.PortOpen() ? f_.MSerial.Device() : QString();
    chooser_->show_rows(port_rows(f_.port_list().ports(), com_links(QDir::current()), open));
}

void Port_choosing::pick() {
    if (!chooser_) return;
    const int row = chooser_->selected_row();
    if (row < 0) {
        tell(QStringLiteral("Pick a port in the list first."));
        return;
    }
    // A copy: the pick may refresh the list under it. Whether the device is still there is
    // looked at when the link is made.
    const Port_row picked = chooser_->rows()[std::size_t(row)];
    pick_row(picked);
}

void Port_choosing::pick_row(const Port_row& row) {
    if (!row.plugged_in) {
        tell(row.info.device + QStringLiteral(" is not plugged in: nothing changed."));
        return;
    }
#ifdef Q_OS_WIN
    const int n = windows_pick_number(row);
    if (n == 0) return;
#else
    const int n = chooser_->com_number();
    const QString target = row.link_target();
    const QString refused = make_com_link(QDir::current(), n, target);
    if (!refused.isEmpty()) {
        tell(refused);
        return;
    }
    f_.log(QStringLiteral("COM %1 = com%1 -> %2").arg(n).arg(target));
#endif
    // A first pick with no rate chosen yet would only fail to open: take the board's usual one.
    if (f_.Text_baud_rate->text().trimmed().isEmpty()) {
        f_.Text_baud_rate->setText(QStringLiteral("9600"));
        f_.log(QStringLiteral("No baud rate given: 9600, the board's usual rate."));
    }
    f_.Text_com_number->setText(QString::number(n));
    f_.port_opening().Cmd_com_usb_Click();
    if (f_.MSerial.PortOpen()) {
        chooser_->hide();
    } else {
        refresh();
        chooser_->show_message(f_.List_1->item(f_.List_1->count() - 1));
    }
}

#ifdef Q_OS_WIN
// A COM number 1 to 16 that leads to the row's port already (its own, or a port file's);
// else a port file for the chooser's number is made to name it. 0 when none could be made.
int Port_choosing::windows_pick_number(const Port_row& row) {
    for (const int n : row.com_numbers) {
        if (n >= 1 && n <= 16 &&
            device_for_com_port(n).compare(row.info.device, Qt::CaseInsensitive) == 0) {
            return n;
        }
    }
    const int n = chooser_->com_number();
    const QString refused = make_port_file(QDir::current(), n, row.info.device);
    if (!refused.isEmpty()) {
        tell(refused);
        return 0;
    }
    f_.log(QStringLiteral("COM %1 = %2 -> %3").arg(n).arg(port_file_name(n), row.info.device));
    return n;
}
#endif

// Bad input is told in the log, where the window's messages go, and under the list.
void Port_choosing::tell(const QString& text) {
    f_.log(text);
    chooser_->show_message(text);
}
