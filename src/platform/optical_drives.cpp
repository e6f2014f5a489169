#include "platform/optical_drives.h"

#include <algorithm>
#include <charconv>

#include "platform/simulated_drives.h"
#include "platform/system_drives.h"
#include "platform/text_case.h"
#include "platform/unicode.h"

namespace vorx::platform {
namespace {

constexpr std::string_view kNamePrefix = "CdRom";

}  // namespace

std::vector<OpticalDrive> ListOpticalDrives() {
  const std::vector<SimulatedDriveSpec> specs = SimulatedDriveSpecs();
  if (specs.empty()) return ListSystemDrives();
  std::vector<OpticalDrive> drives;
  for (const SimulatedDriveSpec& spec : specs) {
    if (!OpenSimulatedDrive(spec)) continue;
    drives.push_back({spec.number, spec.letter, /*simulated=*/true, spec.file + u".lock"});
  }
  return drives;
}

std::optional<OpticalDrive> FindOpticalDrive(int number) {
  const std::vector<OpticalDrive> drives = ListOpticalDrives();
  const auto drive = std::ranges::find(drives, number, &OpticalDrive::number);
  return drive != drives.end() ? std::optional(*drive) : std::nullopt;
}

std::optional<int> CdRomNumberOfLetter(char letter) {
  const auto find_in = [&](const auto& drives) -> std::optional<int> {
    for (const auto& drive : drives) {
      if (drive.letter == letter) return drive.number;
    }
    return std::nullopt;
  };
  const std::vector<SimulatedDriveSpec> specs = SimulatedDriveSpecs();
  return specs.empty() ? find_in(ListSystemDrives()) : find_in(specs);
}

std::unique_ptr<ScsiTransport> OpenOpticalDrive(int number) {
  if (number < 0) return nullptr;
  const std::vector<SimulatedDriveSpec> specs = SimulatedDriveSpecs();
  if (specs.empty()) return OpenSystemDrive(number);
  return number < std::ssize(specs) ? OpenSimulatedDrive(specs[number]) : nullptr;
}

std::string CdRomName(int number) { return std::string(kNamePrefix) + std::to_string(number); }

std::optional<int> CdRomNumber(std::string_view name) {
  const std::string_view prefix = name.substr(0, kNamePrefix.size());
  if (!EqualsNoCase(FromUtf8(prefix), FromUtf8(kNamePrefix))) return std::nullopt;
  int number = 0;
  const char* const end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, number);
  if (error != std::errc() || stop != end || number < 0) return std::nullopt;
  return number;
}

}  // namespace vorx::platform
