#include "serial/qt_port_backend.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>
#include <utility>

namespace {
// QSerialPort names both a device the user may not open and one that another program holds
// (its lock file, or exclusive use) a permission error; the file's permissions tell which.
// On Windows a held port is refused as "access denied".
Open_error classify_open_error(const QString& device, QSerialPort::SerialPortError error,
                               const QString& text) {
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return {Open_error::Kind::no_device, text};
        case QSerialPort::OpenError:
            return {Open_error::Kind::busy, text};
        case QSerialPort::PermissionError: {
#ifdef Q_OS_WIN
            Q_UNUSED(device);
            return {Open_error::Kind::busy, text};
#else
            const QFileInfo file(device);
            const bool allowed = file.isReadable() && file.isWritable();
            return {allowed ? Open_error::Kind::busy : Open_error::Kind::permission, text};
#endif
        }
        default:
            return {Open_error::Kind::other, text};
    }
}
}  // namespace

Qt_port_backend::Qt_port_backend() {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] {
        if (on_ready_read) on_ready_read();
    });
    // An opening reports its own failure by its result; every other error may be a loss.
    QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
        if (opening_) return;
        const bool was_open = port_.isOpen();
        report_error(e);
#ifndef Q_OS_WIN
        // A hang-up (the converter unplugged, a pseudo-terminal's other side closed: a read
        // or resource error here) proves the loss: a device of the same name may already be
        // a new one.
        hung_up_ = was_open && (e == QSerialPort::ResourceError || e == QSerialPort::ReadError);
#else
        Q_UNUSED(was_open);
#endif
    });
}

bool Qt_port_backend::open(const QString& device, int baud) {
    open_error_ = {};
    if (std::exchange(hung_up_, false)) {
        open_error_ = {Open_error::Kind::no_device, QStringLiteral("the device hung up")};
        return false;
    }
    opening_ = true;
    const bool opened = open_port(device, baud);
    opening_ = false;
    return opened;
}

bool Qt_port_backend::open_port(const QString& device, int baud) {
    port_.setPortName(device);
    if (!port_.setBaudRate(baud) || !port_.setDataBits(QSerialPort::Data8) ||
        !port_.setParity(QSerialPort::NoParity) || !port_.setStopBits(QSerialPort::OneStop) ||
        !port_.setFlowControl(QSerialPort::NoFlowControl) || !port_.open(QIODevice::ReadWrite)) {
        open_error_ = classify_open_error(device, port_.error(), port_.errorString());
        return false;
    }
    port_.clear(QSerialPort::Input);  // bytes from before the opening are stale
    return true;
}

void Qt_port_backend::close() {
    hung_up_ = false;
    if (port_.isOpen()) port_.close();
}

bool Qt_port_backend::present(const QString& device) const {
#ifdef Q_OS_WIN
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    return std::any_of(ports.begin(), ports.end(), [&](const QSerialPortInfo& info) {
        return info.portName().compare(device, Qt::CaseInsensitive) == 0;
    });
#else
    // Pseudo-terminals are not listed as serial ports, so ask the file system.
    return QFileInfo::exists(device);
#endif
}

bool Qt_port_backend::write(const QByteArray& bytes) {
    if (!port_.isOpen()) return false;
    if (port_.write(bytes) != bytes.size()) return false;
    // Hands the bytes to the driver now, as far as it takes them without blocking, instead
    // of on a later turn of the loop: one wake-up less for each line a transfer sends.
    port_.flush();
    return true;
}
