// The report's lists of the machine's drives. What cannot be read is left out.
#pragma once

#include <string>

namespace vorx {

// The registry's SCSI devices, the drives of the drive list, and the AutoRun switch.
std::u16string DescribeNtDevices();

// The CD-ROM drives that the configuration manager knows.
std::u16string DescribeWindows9xDevices();

}  // namespace vorx
