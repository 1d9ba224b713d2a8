#include "serial/port_backend.h"

bool may_be_lost(QSerialPort::SerialPortError error) {
    switch (error) {
        case QSerialPort::NoError:
        case QSerialPort::TimeoutError:
        case QSerialPort::NotOpenError:  // a call on a closed port: nothing was lost
            return false;
        default:
            return true;
    }
}

// A vanished device may report many errors in a row while the port stays open: closing it
// at once ends them, and the control's one reopening tells a loss from a passing fault.
void Port_backend::report_error(QSerialPort::SerialPortError error) {
    if (!may_be_lost(error) || !is_open()) return;
    close();
    if (on_trouble) on_trouble();
}
