#pragma once
#include <QString>
#include <memory>

#include "base/dialogs.h"
#include "base/open_files.h"
#include "serial/event_services.h"
#include "serial/pump.h"
#include "serial/receive_lines.h"
#include "serial/serial_control.h"
#include "transfer/transfer_link.h"

class Port_backend;
class Session_record;

// A program without a window answers the procedures' boxes itself: the input box with the
// name given on the command line, the message box into the log of what happened.
class Scripted_dialogs : public Dialogs {
  public:
    void message_box(const QString& text) override { boxes.append(text); }
    QString input_box(const QString&, const QString&, const QString&) override { return answer; }
    QString answer;
    QStringList boxes;
};

// The link to one board without a window: the serial control on a real port (or a test's),
// the receive line assembly with its mailbox, the two one-shot timeouts, the pump the
// procedures wait on, and the session record of everything that passes.
class Board_link {
  public:
    Board_link(Event_services& events, std::unique_ptr<Port_backend> backend,
               Session_record* record);
    ~Board_link();
    Board_link(const Board_link&) = delete;
    Board_link& operator=(const Board_link&) = delete;

    // Opens a COM number 1-16 (as the window maps it) or a device at baud, 8N1. Returns
    // empty, or the reason line the window logs when a port does not open.
    QString open(const QString& port, int baud);

    const Transfer_link& link() const { return link_; }
    Serial_control& port() { return serial_; }
    Pump& pump() { return pump_; }
    Event_services& events() { return events_; }
    Receive_state& received() { return rx_; }
    Scripted_dialogs& dialogs() { return dialogs_; }
    Session_record* record() { return record_; }

    // Every completed line that does not begin with "#" (the console's lines).
    std::function<void(const QString&)> on_console_line;
    // The text of every output call once it has gone to the device.
    std::function<void(const QString&)> on_sent;

  private:
    Event_services& events_;
    Session_record* record_;
    Serial_control serial_;
    Pump pump_;
    Receive_state rx_;
    Receive_lines lines_;
    bool timer1_expired_ = false;
    bool timer2_expired_ = false;
    std::unique_ptr<Window_timer> timer1_;
    std::unique_ptr<Window_timer> timer2_;
    Open_files files_;
    Scripted_dialogs dialogs_;
    Transfer_link link_;
};
