#pragma once
#include <QString>

// Where COM port n lives on this machine. A comN entry in the current folder wins: on
// Linux a link "comN" (to /dev/ttyUSB0, /dev/ttyACM0, a pty...), on Windows a port file
// "comN-port.txt" naming the port (COM23). Otherwise COM n is /dev/ttyS<n-1>, on Windows
// COMn.
QString device_for_com_port(int n);
// Whether a comN entry is in the current folder, even one whose device is gone.
bool com_port_link_present(int n);
