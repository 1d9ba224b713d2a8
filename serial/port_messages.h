#pragma once
#include <QString>
#include <optional>

#include "serial/com_links.h"
#include "serial/port_backend.h"
#include "serial/port_holders.h"

class Serial_control;

// What a refused opening was about, gathered right after it, so that the log can say what
// COM n stood for and what to do about it.
struct Refused_opening {
    enum class Step { rate, number, device };
    Step step = Step::device;
    QString com;                 // the port number as text
    QString rate;                // the baud rate as text
    QString device;              // what COM n stood for
    QString link;                // comN (on Windows its port file) standing for COM n
    QString link_target;         // where that link points, the port the file names
    bool dangling = false;       // the link points at nothing, the port named is not there
    bool names_no_port = false;  // a port file whose text names no port
    Open_error error;
    QString group;  // the group that owns the device
    std::optional<Port_holder> holder;
};

// Looks at the port number, the rate and the device the serial control tried, in the order
// the opening uses them.
Refused_opening gather_refusal(const QString& com_number, const QString& baud_rate,
                               const Serial_control& serial);

// The same for a device named directly (no COM number): the line then begins with the device.
Refused_opening gather_device_refusal(const Serial_control& serial);

// What COM n's port file (Windows) adds to a refusal.
void note_port_file(Refused_opening& refused, const Com_link& file);

// The log line that follows "Invalid COM port number!".
QString refusal_line(const Refused_opening& refused);

// The help box of repeated failures: the Windows steps there, the Linux steps here.
QString windows_help_text();
QString linux_help_text();
QString open_help_text();

// "COMM:n is back: ..." once a lost port is open again; moved_to names the new device of a
// converter that came back under another name.
QString port_back_line(int com, const QString& rate, const QString& moved_to,
                       const QString& serial_number);
