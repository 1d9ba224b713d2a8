/*
 * Turns a refused port opening into one line the user can act on, and also holds the fixed help
 * texts and the line for a port that has come back. gather_refusal checks the rate, then the COM
 * number, and only for a usable pair asks the serial control which device it tried and why it was
 * refused. It then adds the link, the owning group or the holding program; on Windows the port
 * file fills the link fields instead. refusal_line reads the result in a fixed order: a bad rate
 * or number, a dangling link, a port file naming no port, then the kind of open error.
 */
#include "serial/port_messages.h"

#include <QDir>
#include <QFileInfo>

#include "base/sentence.h"
#include "serial/number_text.h"
#include "serial/serial_control.h"

namespace {
const QString kChoose = QStringLiteral("Right-click [Com/usb] to choose the converter.");

QString com_is(const Refused_opening& r) {
    // Without a COM number, the line starts with the device alone.
    if (r.com.isEmpty()) return r.device + QStringLiteral(": ");
    return QStringLiteral("COM ") + r.com + QStringLiteral(" = ") + r.device + QStringLiteral(": ");
}

// What the device the serial control tried says about the refusal: a link and where it
// points, the group that owns the device, the program that holds it.
void gather_device(Refused_opening& r, const Serial_control& serial, const QString& link_path) {
    r.device = serial.Device();
    r.error = serial.Refusal();
#ifndef Q_OS_WIN
    // gather_refusal passes the working folder's comN here. gather_device_refusal passes the
    // device path itself, so there the link fields describe the device when it is a link.
    const QFileInfo link(link_path);
    if (link.isSymLink()) {
        r.link = link.fileName();
        r.link_target = link.symLinkTarget();
        r.dangling = !link.exists();
    }
    // The group is looked up only for a permission error, and the holder only for a busy port,
    // since only those lines use them.
    if (r.error.kind == Open_error::Kind::permission) r.group = QFileInfo(r.device).group();
    if (r.error.kind == Open_error::Kind::busy) r.holder = find_port_holder(r.device);
#else
    Q_UNUSED(link_path);
#endif
}
}  // namespace

Refused_opening gather_refusal(const QString& com_number, const QString& baud_rate,
                               const Serial_control& serial) {
    Refused_opening r;
    r.com = com_number;
    r.rate = baud_rate;
    const double port = round_half_even(leading_number(com_number));
    // The rate is checked before the number, so when both are bad the line speaks of the rate.
    if (!Serial_control::usable_rate(baud_rate.toInt())) {
        r.step = Refused_opening::Step::rate;
        return r;
    }
    if (port < 1 || port > 16) {
        r.step = Refused_opening::Step::number;
        return r;
    }
    // The number is written back as the rounded integer, so the line and the link name comN use
    // the same number.
    r.com = QString::number(int(port));
    gather_device(r, serial, QDir::current().filePath(QStringLiteral("com") + r.com));
#ifdef Q_OS_WIN
    // On Windows the port file of that number fills link, link_target, names_no_port and dangling.
    note_port_file(r, port_file(QDir::current(), int(port)));
#endif
    return r;
}

Refused_opening gather_device_refusal(const Serial_control& serial) {
    Refused_opening r;
    gather_device(r, serial, serial.Device());
    return r;
}

void note_port_file(Refused_opening& r, const Com_link& file) {
    // An n of 0 means there is no port file, and the refusal keeps its device fields alone.
    if (file.n == 0) return;
    r.link = port_file_name(file.n);
    r.link_target = file.target;
    r.names_no_port = !file.is_link;
    // A port file counts as dangling only when it names a port and the opening found no such
    // device.
    r.dangling = file.is_link && r.error.kind == Open_error::Kind::no_device;
}

QString refusal_line(const Refused_opening& r) {
    using Kind = Open_error::Kind;
    switch (r.step) {
        case Refused_opening::Step::rate:
            return QStringLiteral(
                       "COM %1: %2 b/s is not a rate the port can use. Type 2400 to "
                       "115200 or double-click the box.")
                .arg(r.com, r.rate.isEmpty() ? QStringLiteral("0") : r.rate);
        case Refused_opening::Step::number:
            return QStringLiteral(
                       "COM %1: there is no such port. Type a number 1 to 16, or "
                       "right-click [Com/usb] to choose the converter.")
                .arg(r.com.isEmpty() ? QStringLiteral("0") : r.com);
        case Refused_opening::Step::device:
            break;
    }
    const QString com =
        r.com.isEmpty() ? QString() : QStringLiteral("COM ") + r.com + QStringLiteral(" = ");
    // A link to nothing explains a missing device better than the error does, so it is checked
    // before the error kind.
    if (r.dangling) {
        return com + r.link + QStringLiteral(" -> ") + r.link_target +
               QStringLiteral(": not plugged in. ") + kChoose;
    }
    if (r.names_no_port) {
        return com + r.link +
               QStringLiteral(
                   ": names no port. Write the port's name in it (COM23, say), or right-click "
                   "[Com/usb] to choose the converter.");
    }
    switch (r.error.kind) {
        case Kind::no_device:
            return com_is(r) + QStringLiteral("no such device. ") + kChoose;
        case Kind::permission: {
            // A Windows refusal never gathers a group, and an empty one falls back to dialout.
            const QString group = r.group.isEmpty() ? QStringLiteral("dialout") : r.group;
            return com_is(r) +
                   QStringLiteral("permission denied, the device belongs to the group ") + group +
                   QStringLiteral(": add your user to the group ") + group +
                   QStringLiteral(" (sudo adduser $USER ") + group +
                   QStringLiteral(") and log in again.");
        }
        case Kind::busy: {
            const QString by =
                r.holder ? QStringLiteral("%1 (pid %2)").arg(r.holder->program).arg(r.holder->pid)
                         : QStringLiteral("another program");
            return com_is(r) + QStringLiteral("in use by ") + by +
                   QStringLiteral(". Close it and click [Com/usb] again.");
        }
        case Kind::none:
        case Kind::other:
            break;
    }
    // A none or other error ends with the system's own words, or a general phrase when there are
    // none.
    const QString text =
        r.error.text.isEmpty() ? QStringLiteral("the port cannot be opened") : r.error.text;
    return com_is(r) + as_sentence(text);
}

QString windows_help_text() {
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    // Paragraphs are joined with two CR LF pairs, so a blank line separates them.
    return QStringLiteral("Use command [Read infos] and see chapiter; USB Converter.") + crlf2 +
           QStringLiteral(
               "By problem open the Windows Control Panel, go to [System], [Hardware] and "
               "select [Com & Lpt]. ") +
           crlf2 +
           QStringLiteral(
               "Select then the (connected) [USB Serial Port(Com x)] in the listed devices "
               "and go to Tab [Port Settings]. ") +
           QStringLiteral(
               "Choose [Advanced] and change there the USB converter [COM Port Number] to "
               "any free 1 to 16.") +
           crlf2 +
           QStringLiteral(
               "Unplug the USB converter and plug it again after a few secondes. It should "
               "then automatically be assigned the choosed Port number. Check by "
               "[Hardware], [Com & Lpt].") +
           crlf2 +
           QStringLiteral("Select the same port in the vimbo program with command [Com/Usb].");
}

QString linux_help_text() {
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    return QStringLiteral("Use command [Read infos] and see chapiter; USB Converter.") + crlf2 +
           QStringLiteral(
               "Right-click [Com/usb] to see the serial ports of this computer. Pick the USB "
               "converter: VIMBO links it to a COM number 1 to 16 in the working folder and "
               "opens it.") +
           crlf2 +
           QStringLiteral(
               "By hand: the names under /dev/serial/by-id/ stay the same for the same "
               "converter. Link one to a COM number in the working folder, for example "
               "ln -sfn /dev/serial/by-id/usb-...-port0 com1") +
           crlf2 +
           QStringLiteral(
               "Serial devices belong to the group dialout: add your user to it (sudo adduser "
               "$USER dialout) and log in again.") +
           crlf2 +
           QStringLiteral("Select the same port in the vimbo program with command [Com/Usb].");
}

QString open_help_text() {
#ifdef Q_OS_LINUX
    return linux_help_text();
#else
    return windows_help_text();
#endif
}

QString port_back_line(int com, const QString& rate, const QString& moved_to,
                       const QString& serial_number) {
    QString where;
    // The where part appears only with moved_to, and the serial number only inside it. COM 3 at
    // 9600 with neither gives "COMM:3 is back: open again at 9600b/s.N.8.1..."; with /dev/ttyUSB1
    // and serial A1 it inserts "/dev/ttyUSB1 (serial A1), ".
    if (!moved_to.isEmpty()) {
        where = moved_to;
        if (!serial_number.isEmpty()) where += QStringLiteral(" (serial ") + serial_number + ')';
        where += QStringLiteral(", ");
    }
    return QStringLiteral("COMM:") + QString::number(com) + QStringLiteral(" is back: ") + where +
           QStringLiteral("open again at ") + rate + QStringLiteral("b/s.N.8.1...");
}
