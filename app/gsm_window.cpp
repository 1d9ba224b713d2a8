/*
 * Builds the GSM check's window and its signal plot. The constructor lays every widget into one
 * column inside a scroll area, so a window made smaller than its contents scrolls. Gsm_check
 * drives the window through the show_ methods and reads its public controls. The plot keeps only a
 * pointer to the readings vector it is given and redraws from it, so that vector must outlive its
 * drawing. The colours come from the report's problems first and the signal's verdict second.
 */
#include "app/gsm_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "base/colors.h"

namespace {
constexpr int kLowestDbm = -113;
constexpr int kHighestDbm = -51;

// A reading that is not known shows as "--", any other as its dBm with the unit.
QString dbm_text(int rssi) {
    const gsm::Signal s{rssi, 99};
    return s.known() ? QString::number(s.dbm()) + QStringLiteral(" dBm") : QStringLiteral("--");
}

// A QLabel paints its Window colour only with autoFillBackground on, so that is switched on
// together with the colour.
void set_label_color(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, color);
    label->setAutoFillBackground(true);
    label->setPalette(p);
}
}  // namespace

Signal_plot::Signal_plot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(360, 120);
}

// dBm upwards, time to the right; the newest reading at the right edge; a reading of 99 is
// a gap in the line. The time axis spans the readings, at least a minute, at most ten.
void Signal_plot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const auto y_of = [this](int dbm) {
        // kLowestDbm lands on the bottom row and kHighestDbm on the top one; with a height of 121,
        // -80 dBm gives 120 - 33*120/62 = 120 - 63 = 57.
        return height() - 1 - (dbm - kLowestDbm) * (height() - 1) / (kHighestDbm - kLowestDbm);
    };
    for (int dbm = -110; dbm <= -60; dbm += 10) {
        p.setPen(Qt::lightGray);
        p.drawLine(0, y_of(dbm), width(), y_of(dbm));
        p.setPen(Qt::gray);
        p.drawText(2, y_of(dbm) - 2, QString::number(dbm));
    }
    if (!readings_ || readings_->empty()) return;
    const std::int64_t end = readings_->back().wall_ms;
    // Readings 30 s apart still get a one-minute axis, and an hour of readings is cut to the last
    // ten minutes.
    const std::int64_t span =
        std::clamp(end - readings_->front().wall_ms, std::int64_t(60000), kSpanMs);
    const auto x_of = [&](std::int64_t ms) {
        // The newest reading sits on the last column, and the time one span earlier on column 0.
        return int((width() - 1) - (end - ms) * (width() - 1) / span);
    };
    p.setPen(QPen(Qt::darkBlue, 2));
    QPoint last;
    bool have_last = false;
    for (const Signal_reading& r : *readings_) {
        // Readings older than the span are not drawn, though they stay in the vector.
        if (end - r.wall_ms > span) continue;
        const gsm::Signal s{r.rssi, 99};
        // A reading that is not known breaks the line, so the next known point starts a new
        // segment.
        if (!s.known()) {
            have_last = false;
            continue;
        }
        const QPoint point(x_of(r.wall_ms), y_of(s.dbm()));
        if (have_last) p.drawLine(last, point);
        p.drawEllipse(point, 1, 1);
        last = point;
        have_last = true;
    }
}

Gsm_window::Gsm_window(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("GSM check"));
    facts_ = new QLabel(QStringLiteral("Ctrl+G in the main window asks the GSM engine."));
    facts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    facts_->setWordWrap(true);  // a long answer wraps where the window is narrower
    verdict = new QLabel;
    verdict->setAlignment(Qt::AlignCenter);
    QFont big = verdict->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    verdict->setFont(big);

    follow = new QPushButton(QStringLiteral("Follow signal"));
    follow->setCheckable(true);
    follow->setToolTip(
        QStringLiteral("Asks the engine for its signal again and again while "
                       "you place the antenna"));
    interval = new QSpinBox;
    // From 1 to 10 seconds, 2 by default; Gsm_check turns the value into the poll interval.
    interval->setRange(1, 10);
    interval->setValue(2);
    interval->setSuffix(QStringLiteral(" s"));
    interval->setPrefix(QStringLiteral("every "));
    tick_sound = new QCheckBox(QStringLiteral("Tick sound"));
    tick_sound->setToolTip(QStringLiteral("Ticks faster the stronger the signal"));
    save_csv = new QPushButton(QStringLiteral("Save as CSV"));
    ask_credit = new QPushButton(QStringLiteral("Ask credit..."));
    ask_credit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ask_credit->setToolTip(
        QStringLiteral("Asks the network for the SIM's credit with the operator's code "
                       "(USSD, *100# unless you give another); asks you first"));
    credit = new QLabel;
    credit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    credit->setWordWrap(true);
    // Hidden until show_credit gets a non-empty text.
    credit->hide();

    dbm = new QLabel(QStringLiteral("--"));
    QFont huge = dbm->font();
    huge.setPointSize(40);
    huge.setBold(true);
    dbm->setFont(huge);
    dbm->setAlignment(Qt::AlignCenter);
    bars = new QLabel;
    bars->setAlignment(Qt::AlignCenter);
    range = new QLabel;
    range->setAlignment(Qt::AlignCenter);
    meter_status = new QLabel;
    plot = new Signal_plot;

    auto* controls = new QHBoxLayout;
    controls->addWidget(follow);
    controls->addWidget(interval);
    controls->addWidget(tick_sound);
    controls->addStretch();
    controls->addWidget(save_csv);
    auto* credit_row = new QHBoxLayout;
    credit_row->addWidget(ask_credit);
    credit_row->addWidget(credit, 1);
    credit_row->addStretch(0);  // the button keeps to the left while no answer is shown
    // The report makes the window larger than a small screen's room beside the main window:
    // there it is made smaller, and its contents scroll.
    contents_ = new QWidget;
    auto* layout = new QVBoxLayout(contents_);
    layout->addWidget(facts_);
    layout->addWidget(verdict);
    layout->addLayout(credit_row);
    layout->addLayout(controls);
    layout->addWidget(dbm);
    layout->addWidget(bars);
    layout->addWidget(range);
    layout->addWidget(plot, 1);
    layout->addWidget(meter_status);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable lets the contents stretch with the window, so the plot grows with it.
    scroll->setWidgetResizable(true);
    scroll->setWidget(contents_);
    // The window's own layout holds only the scroll area, without margins. Only after this point
    // are all the labels parented inside the window, which the plain-text loop below needs in
    // order to find them with findChildren.
    auto* window_layout = new QVBoxLayout(this);
    window_layout->setContentsMargins(0, 0, 0, 0);
    window_layout->addWidget(scroll);
    // The facts quote the engine's answers (an operator's name is whatever the network
    // sends): no label takes them for rich text.
    for (QLabel* l : findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
}

QColor Gsm_window::verdict_color(const std::optional<gsm::Signal>& signal) {
    // A missing signal, or one not known, is orange-red; a too_weak or unknown verdict, like any
    // value not listed, ends in red after the switch.
    if (!signal || !signal->known()) return colors::kOrangeRed;
    switch (signal->verdict()) {
        case gsm::Signal::Verdict::good:
            return colors::kGreen;
        case gsm::Signal::Verdict::marginal:
            return QColor(255, 200, 0);
        case gsm::Signal::Verdict::too_weak:
        case gsm::Signal::Verdict::unknown:
            break;
    }
    return colors::kRed;
}

// Red when the board cannot do its job, orange-red when its supply is low, else the signal's
// own colour.
QColor Gsm_window::report_color(const Gsm_report& report) {
    const std::vector<Gsm_problem> problems = gsm_problems(report);
    // A missing engine answer, or any problem for which stops_the_board holds, outranks a low
    // supply, which outranks the signal.
    if (!report.engine_answered || std::any_of(problems.begin(), problems.end(), stops_the_board)) {
        return colors::kRed;
    }
    if (std::find(problems.begin(), problems.end(), Gsm_problem::supply_low) != problems.end()) {
        return colors::kOrangeRed;
    }
    return verdict_color(report.signal);
}

QSize Gsm_window::sizeHint() const {
    // Returns the contents' hint, not the scroll area's, so showing and resizing aim at the whole
    // contents.
    return contents_->sizeHint();
}

void Gsm_window::show_checking() {
    facts_->setText(QStringLiteral("Asking the GSM engine..."));
    verdict->clear();
    // Turning autofill off drops the previous verdict's colour along with its text.
    verdict->setAutoFillBackground(false);
}

void Gsm_window::show_report(const Gsm_report& report) {
    facts_->setText(report.lines.join(QLatin1Char('\n')));
    verdict->setText(gsm_verdict(report));
    set_label_color(verdict, report_color(report));
    // expandedTo keeps any size the user made larger; only a dimension too small for the report
    // grows.
    resize(sizeHint().expandedTo(size()));  // the report whole where there is room
}

void Gsm_window::show_reading(const std::vector<Signal_reading>& readings, int lowest,
                              int highest) {
    // The newest reading sets the big number, its colour and the bar line, so readings must not be
    // empty.
    const gsm::Signal s{readings.back().rssi, 99};
    dbm->setText(dbm_text(s.rssi));
    set_label_color(dbm, verdict_color(s));
    bars->setText(
        s.known()
            ? QStringLiteral("%1 of 5 bars, %2").arg(s.bars()).arg(gsm::verdict_text(s.verdict()))
            : QStringLiteral("not known"));
    range->setText(QStringLiteral("lowest %1, highest %2 since following began")
                       .arg(dbm_text(lowest), dbm_text(highest)));
    // The plot keeps this pointer and draws from it on every repaint.
    plot->set_readings(&readings);
    plot->update();
}

void Gsm_window::show_credit(const QString& text) {
    credit->setText(text);
    credit->setVisible(!text.isEmpty());
}

void Gsm_window::show_meter_status(const QString& text) {
    meter_status->setText(text);
}

void Gsm_window::closeEvent(QCloseEvent* e) {
    // on_close runs before the window closes; in the program it raises Follow signal, which stops
    // the polling.
    if (on_close) on_close();
    QWidget::closeEvent(e);
}
