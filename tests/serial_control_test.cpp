#include "serial/serial_control.h"
#include "serial/failures.h"
#include "serial/port_names.h"
#include "tests/support/fake_port.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class Serial_control_test : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int n = 1; n <= 16; ++n) shared.devices.insert(device_for_com_port(n));
    }
    Virtual_clock clock;
    Fake_port::Shared shared;
    Serial_control serial{clock, std::make_unique<Fake_port>(clock, shared)};
};

TEST_F(Serial_control_test, SettingsAndPortNumberAreCheckedBeforeOpening) {
    EXPECT_NO_THROW(serial.set_Settings("9600,N,8,1"));
    EXPECT_NO_THROW(serial.set_Settings("115200,n,8,1"));
    EXPECT_NO_THROW(serial.set_Settings("2400,N,8,1"));
    for (const char* bad :
         {",N,8,1", "0,N,8,1", "12345,N,8,1", "9600,E,8,1", "9600,N,7,1", "9600", "-9600,N,8,1"}) {
        EXPECT_THROW(serial.set_Settings(bad), Runtime_failure) << bad;
    }
    EXPECT_EQ(serial.Settings(), "2400,N,8,1");
    EXPECT_THROW(serial.set_CommPort(0), Runtime_failure);
    EXPECT_THROW(serial.set_CommPort(17), Runtime_failure);
    serial.set_CommPort(16);
    serial.set_PortOpen(true);
    EXPECT_EQ(shared.opened_device, device_for_com_port(16));
    EXPECT_EQ(shared.opened_baud, 2400);
    EXPECT_THROW(serial.set_PortOpen(true), Runtime_failure);  // already open
    EXPECT_THROW(serial.set_CommPort(3), Runtime_failure);     // not on an open port
}

TEST_F(Serial_control_test, OutputIsOneBytePerCharacterAndFailsOnAClosedPort) {
    EXPECT_THROW(serial.Output("AT\r"), Runtime_failure);
    EXPECT_THROW(serial.Input(), Runtime_failure);
    serial.set_PortOpen(true);
    serial.Output(QString::fromLatin1("A\x00\xB3\xff\r", 5));
    serial.Output(QString(QChar(0x20AC)));  // outside 8 bits
    ASSERT_EQ(shared.writes.size(), 2u);
    EXPECT_EQ(shared.writes[0].bytes, QByteArray("A\x00\xB3\xff\r", 5));
    EXPECT_EQ(shared.writes[1].bytes, QByteArray("?"));
    shared.fail_writes = true;
    EXPECT_THROW(serial.Output("x"), Runtime_failure);
}

TEST_F(Serial_control_test, OneNotificationPerWaitingCharacterUntilTheBufferIsEmpty) {
    serial.set_PortOpen(true);
    QString received;
    int notifications = 0;
    serial.OnComm = [&] {
        ++notifications;
        received += serial.Input();
    };
    shared.port->deliver(QByteArray("ab\xE9", 3));
    clock.run_pending();
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(received, QString::fromLatin1("ab\xE9"));
    EXPECT_EQ(serial.Input(), "");
    // A handler that reads nothing is notified again for as long as characters wait.
    int lazy_calls = 0;
    serial.OnComm = [&] {
        if (++lazy_calls % 3 == 0) serial.Input();
    };
    shared.port->deliver("z");
    clock.run_pending();
    EXPECT_EQ(lazy_calls, 3);
    // Runs end after each completed line: the rest follows as later events.
    serial.OnComm = [&] { received += serial.Input(); };
    serial.EndOfRun = [&] { return received.endsWith('\r'); };
    received.clear();
    shared.port->deliver("one\rtwo\r");
    EXPECT_EQ(received, "one\r");
    clock.run_pending();
    EXPECT_EQ(received, "one\rtwo\r");
    // Closing drops what waits and stops the notifications.
    serial.EndOfRun = [] { return true; };
    shared.port->deliver("qqq");
    EXPECT_EQ(received, "one\rtwo\rq");
    serial.set_PortOpen(false);
    clock.run_pending();
    EXPECT_EQ(received, "one\rtwo\rq");
    EXPECT_EQ(serial.InBufferCount(), 0);
}

// Every error a port can report on a read or a write but a timeout may be its device's loss
// (Windows drivers name an unplug in several ways; Wine reports a broken pipe as unknown):
// one reopening, writing nothing, tells. A loss takes the loss path and the return path
// once; a device still there changes nothing.
TEST_F(Serial_control_test, EveryErrorButATimeoutIsALossOnlyWhenReopeningFails) {
    int lost = 0;
    int back = 0;
    int closed = 0;
    serial.OnPortLost = [&] { ++lost; };
    serial.OnPortBack = [&] { ++back; };
    serial.Closed = [&] { ++closed; };
    QString received;
    serial.OnComm = [&] { received += serial.Input(); };
    serial.set_CommPort(3);
    const QString device = device_for_com_port(3);
    using E = QSerialPort::SerialPortError;
    const auto report = [&](E error) {
        if (error == QSerialPort::WriteError) {
            shared.write_error = error;
            EXPECT_THROW(serial.Output("AT\r"), Runtime_failure);
            shared.write_error = QSerialPort::NoError;
        } else {
            for (int i = 0; i < 50; ++i) shared.port->fail(error);  // a storm of one kind
        }
        clock.run_pending();
    };
    const E kinds[] = {QSerialPort::UnknownError,
                       QSerialPort::PermissionError,
                       QSerialPort::WriteError,
                       QSerialPort::ReadError,
                       QSerialPort::ResourceError,
                       QSerialPort::DeviceNotFoundError,
                       QSerialPort::UnsupportedOperationError};
    int losses = 0;
    for (const E kind : kinds) {
        SCOPED_TRACE(kind);
        serial.set_PortOpen(true);
        shared.writes.clear();
        const int opened = shared.open_count;

        // The device is still there: reopened once, and what had come is kept.
        received.clear();
        serial.EndOfRun = [&] { return received == "o"; };  // "k" waits in the buffer
        shared.port->deliver("ok");
        EXPECT_EQ(received, "o");
        serial.EndOfRun = nullptr;
        report(kind);
        EXPECT_TRUE(serial.PortOpen());
        EXPECT_TRUE(shared.open);
        EXPECT_EQ(shared.open_count, opened + 1);
        EXPECT_EQ(serial.Losses(), losses);
        EXPECT_EQ(received, "ok");
        shared.port->deliver("!");
        EXPECT_EQ(received, "ok!");

        // Gone: the port closes, the loss is told once, the watch brings it back once.
        clock.advance(Serial_control::kReturnWatchMs);
        shared.devices.remove(device);
        closed = 0;
        report(kind);
        ++losses;
        EXPECT_FALSE(serial.PortOpen());
        EXPECT_FALSE(shared.open);
        EXPECT_EQ(serial.Losses(), losses);
        EXPECT_EQ(lost, losses);
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(shared.open_count, opened + 1);  // the failed reopening opened nothing
        shared.devices.insert(device);
        clock.advance(Serial_control::kReturnWatchMs);
        EXPECT_TRUE(serial.PortOpen());
        EXPECT_EQ(back, losses);
        EXPECT_TRUE(shared.writes.empty());  // nothing written for any of it
        clock.advance(10 * Serial_control::kReturnWatchMs);
        EXPECT_EQ(back, losses);
        serial.set_PortOpen(false);
        clock.advance(Serial_control::kReturnWatchMs);
    }

    // A timeout, or a call on a closed port, is no loss: not even reopened.
    serial.set_PortOpen(true);
    const int opened = shared.open_count;
    shared.port->fail(QSerialPort::TimeoutError);
    shared.port->fail(QSerialPort::NotOpenError);
    clock.run_pending();
    EXPECT_TRUE(shared.open);
    EXPECT_EQ(shared.open_count, opened);

    // A device whose errors keep coming is reopened at most once a watch interval: the
    // next look waits for the interval since the last, the one after that too.
    clock.advance(Serial_control::kReturnWatchMs);
    shared.port->fail(QSerialPort::UnknownError);
    clock.run_pending();
    EXPECT_EQ(shared.open_count, opened + 1);
    const std::int64_t looked_at = clock.now_ms();
    clock.advance(300);
    shared.port->fail(QSerialPort::UnknownError);
    clock.advance(Serial_control::kReturnWatchMs - 300 - 1);
    EXPECT_EQ(shared.open_count, opened + 1);
    EXPECT_FALSE(shared.open);  // closed at the error, not yet looked at
    EXPECT_TRUE(serial.PortOpen());
    clock.advance(1);
    EXPECT_EQ(clock.now_ms(), looked_at + Serial_control::kReturnWatchMs);
    EXPECT_EQ(shared.open_count, opened + 2);
    EXPECT_TRUE(shared.open);
    // The user closes the port before a pending look: the look is off.
    shared.port->fail(QSerialPort::UnknownError);
    serial.set_PortOpen(false);
    clock.advance(5 * Serial_control::kReturnWatchMs);
    EXPECT_EQ(shared.open_count, opened + 2);
    EXPECT_EQ(serial.Losses(), losses);
    EXPECT_EQ(lost, losses);
}

TEST(Port_names, ComLinkInTheCurrentFolderWinsOverTheSerialDevices) {
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
#ifdef Q_OS_WIN
    // Windows names its ports itself: COM n is the device COMn, with no link to look for.
    EXPECT_EQ(device_for_com_port(1), "COM1");
    EXPECT_EQ(device_for_com_port(3), "COM3");
    EXPECT_EQ(device_for_com_port(16), "COM16");
    EXPECT_FALSE(com_port_link_present(3));
#else
    EXPECT_EQ(device_for_com_port(1), "/dev/ttyS0");
    EXPECT_EQ(device_for_com_port(16), "/dev/ttyS15");
    QFile target(dir.filePath("fake_tty"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(target.fileName(), dir.filePath("com3")));
    EXPECT_EQ(device_for_com_port(3), QFileInfo(target.fileName()).canonicalFilePath());
    // A dangling link is an unplugged converter: opening it fails, rather than opening the
    // unrelated built-in port.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("com4")));
    EXPECT_EQ(device_for_com_port(4), dir.filePath("com4"));
    EXPECT_TRUE(com_port_link_present(4));
    EXPECT_FALSE(com_port_link_present(5));
#endif
    QDir::setCurrent(old);
}
