// The machine's optical drives. While VORX_SIMULATED_DRIVES is set, the simulated drives that it
// lists take their place (see simulated_drives.h). Any thread may call these functions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scsi.h"

namespace vorx::platform {

struct OpticalDrive {
  int number = 0;   // N of the device name "CdRomN"; /dev/srN on Linux
  char letter = 0;  // 'A' to 'Z', or 0. Linux has no letters: drive N is given 'D' + N
  bool simulated = false;
  std::u16string lock_path;  // the file on which all processes lock this drive
};

// The drives that are attached now, by rising number.
std::vector<OpticalDrive> ListOpticalDrives();
std::optional<OpticalDrive> FindOpticalDrive(int number);
// None for a letter that is not an optical drive's.
std::optional<int> CdRomNumberOfLetter(char letter);

// Null when the drive is not there or may not be opened.
std::unique_ptr<ScsiTransport> OpenOpticalDrive(int number);

// "CdRom" and the number, and back. Names compare without case; any other text has no number.
std::string CdRomName(int number);
std::optional<int> CdRomNumber(std::string_view name);

// The engine addresses a drive by host adapter and target; CdRom0 is host 1, target 0.
constexpr int kTargetsPerHost = 8;
constexpr int CdRomNumber(int host, int target) { return kTargetsPerHost * (host - 1) + target; }
constexpr int HostOfCdRom(int number) { return number / kTargetsPerHost + 1; }
constexpr int TargetOfCdRom(int number) { return number % kTargetsPerHost; }

}  // namespace vorx::platform
