#pragma once
// The serial device behind a Windows-style port number: "COM" + n is
// /dev/ttyS(n-1), unless the environment variable CORVANE_COM<n> names
// another device (a USB adapter such as /dev/ttyUSB0, or a test's
// pseudo-terminal).
#include <QString>

namespace corvane {

// The device path of port number `comPort` (1 = COM1).
QString comPortDevice(int comPort);

// "COM" + n, the name the status lines and the options show.
QString comPortName(int comPort);

}  // namespace corvane
