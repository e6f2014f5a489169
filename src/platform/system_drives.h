// What each back end supplies to optical_drives.cpp: the real drives alone.
#pragma once

#include "platform/optical_drives.h"

namespace vorx::platform {

std::vector<OpticalDrive> ListSystemDrives();
std::unique_ptr<ScsiTransport> OpenSystemDrive(int number);

}  // namespace vorx::platform
