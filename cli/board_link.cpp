#include "cli/board_link.h"

#include <QFileInfo>

#include "record/session_record.h"
#include "serial/failures.h"
#include "serial/port_backend.h"
#include "serial/port_messages.h"

Board_link::Board_link(Event_services& events, std::unique_ptr<Port_backend> backend,
                       Session_record* record)
    : events_(events),
      record_(record),
      serial_(events, std::move(backend)),
      pump_(events),
      lines_(rx_, {[this](const QString& line) {
                       if (record_) record_->received(line);
                   },
                   [this](const QString& line) {
                       if (on_console_line) on_console_line(line);
                   },
                   [](bool) {}}),
      timer1_(events.make_timer([this] {
          timer1_expired_ = true;
          timer1_->set_enabled(false);
      })),
      timer2_(events.make_timer([this] {
          timer2_expired_ = true;
          timer2_->set_enabled(false);
      })),
      link_{
          serial_, pump_,   {*timer1_, timer1_expired_}, {*timer2_, timer2_expired_}, rx_.Rx_reply,
          files_,  dialogs_} {
    // As in the window: a run of received characters ends with each completed line, so a
    // waiting procedure looks at its mailbox before the next line replaces it.
    serial_.OnComm = [this] { lines_.take(serial_.Input()); };
    serial_.EndOfRun = [this] { return rx_.Rx_partial.isEmpty(); };
    serial_.Sent = [this](const QString& text) {
        if (record_) record_->sent(text);
        if (on_sent) on_sent(text);
    };
    if (record_) serial_.Closed = [this] { record_->note(QStringLiteral("Port closed")); };
}

Board_link::~Board_link() {
    serial_.OnComm = nullptr;
    serial_.EndOfRun = nullptr;
    serial_.Sent = nullptr;
    serial_.Closed = nullptr;
}

QString Board_link::open(const QString& port, int baud) {
    bool number = false;
    const int com = port.toInt(&number);
    try {
        serial_.set_Settings(QString::number(baud) + QStringLiteral(",N,8,1"));
        if (number) {
            serial_.set_CommPort(com);
        } else {
#ifdef Q_OS_WIN
            // A port's name (COM5) may look like a file in any folder: the name goes to the
            // port as given (port files stand for numbers, not names).
            serial_.set_Device_name(port);
#else
            // A name in the working folder (a comN link) is opened by its whole path; any
            // other name goes to the port as given (ttyUSB0 is /dev/ttyUSB0 to it).
            const QFileInfo file(port);
            serial_.set_Device_name(file.exists() ? file.absoluteFilePath() : port);
#endif
        }
        serial_.set_PortOpen(true);
    } catch (const Runtime_failure&) {
        return number ? refusal_line(gather_refusal(port, QString::number(baud), serial_))
                      : refusal_line(gather_device_refusal(serial_));
    }
    if (record_) {
        record_->note(QStringLiteral("Port ") + serial_.Device() + QStringLiteral(" opened at ") +
                      QString::number(baud) + QStringLiteral(" b/s"));
    }
    return {};
}
