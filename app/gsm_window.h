#pragma once
#include <QWidget>
#include <cstdint>
#include <vector>

#include "gsm/gsm_report.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

// One AT+CSQ reading of the signal meter.
struct Signal_reading {
    std::int64_t wall_ms = 0;
    int rssi = 99;
};

// The last ten minutes of readings as a line of dBm over time.
class Signal_plot : public QWidget {
  public:
    explicit Signal_plot(QWidget* parent = nullptr);
    void set_readings(const std::vector<Signal_reading>* readings) { readings_ = readings; }
    static constexpr std::int64_t kSpanMs = 10 * 60 * 1000;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    const std::vector<Signal_reading>* readings_ = nullptr;
};

// The GSM check at a glance: the engine, the SIM, the network, the operator and the signal
// with a coloured verdict; below it the signal meter for placing the antenna.
class Gsm_window : public QWidget {
  public:
    explicit Gsm_window(QWidget* parent = nullptr);

    void show_checking();
    void show_report(const Gsm_report& report);
    // The meter: the newest reading, the lowest and highest since following began.
    void show_reading(const std::vector<Signal_reading>& readings, int lowest, int highest);
    void show_meter_status(const QString& text);
    // The credit request's progress, then the network's answer.
    void show_credit(const QString& text);

    QPushButton* follow = nullptr;  // checkable: polls AT+CSQ while down
    QSpinBox* interval = nullptr;   // seconds between polls, 1-10
    QCheckBox* tick_sound = nullptr;
    QPushButton* save_csv = nullptr;
    QPushButton* ask_credit = nullptr;  // "Ask credit...": the USSD request, after a question
    QLabel* credit = nullptr;
    QLabel* verdict = nullptr;
    QLabel* dbm = nullptr;
    QLabel* bars = nullptr;
    QLabel* range = nullptr;
    QLabel* meter_status = nullptr;
    Signal_plot* plot = nullptr;
    // Called when the window closes: the polling stops.
    std::function<void()> on_close;

    static QColor verdict_color(const std::optional<gsm::Signal>& signal);
    static QColor report_color(const Gsm_report& report);

    // Its contents whole; on a screen with less room it is made smaller and they scroll.
    QSize sizeHint() const override;

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QLabel* facts_ = nullptr;
    QWidget* contents_ = nullptr;
};
