// The process's transports, shared by port: each recorder association holds a proxy, one share
// of the transport of its port, and one proxy at a time holds the port from Open() to Close().
#pragma once

#include <memory>
#include <string>

#include "robots/transports/serial.h"

namespace vorx {

// A proxy for the transport of (type, port number). Printer ports (type 3) are named by
// `printer_name` and never shared; serial ports of types 1 and 2 are not found again either,
// since their transport answers type 0. Null when no memory. Any thread may call it.
std::unique_ptr<CSerial> GetSharedSerial(TransportType type, int32_t port_number,
                                         const char16_t* printer_name);

// How many transports are registered, and how many shares the one of a serial port has.
size_t CountSharedTransports();
int32_t CountShares(int32_t serial_port_number);

}  // namespace vorx
