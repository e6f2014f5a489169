/*
 * Turns the registry and the drive list into text for the report, in one of two ways. On NT
 * systems it walks the SCSI device map, adds the listed drives from Windows 2000 on, and ends with
 * the AutoRun value. On Windows 9x it follows the configuration manager's entries to their
 * hardware keys. The helpers return finished lines, or an empty string, which the callers join.
 */
#include "core/report/device_maps.h"

#include "core/api/vorx_api.h"
#include "core/devices/drive_names.h"
#include "platform/format.h"
#include "platform/system_info.h"
#include "support/registry_key.h"

namespace vorx {
namespace {

using platform::RegistryType;

// `DMAEnabled` holds one bit for each target: with 0x5, targets 0 and 2 are on and target 1 is
// off. A target outside 0 to 31 has no bit and must not be used as a shift count. The three texts
// are eight characters wide, so the column stays aligned.
std::u16string_view DmaText(const FReg& port, int32_t target) {
  if (target < 0 || target >= 32) return u"DMA:  ? ";
  return (port.GetDWORD(u"DMAEnabled") >> target & 1) ? u"DMA: On " : u"DMA: Off";
}

// Newer systems keep the targets one level further down, in a key for each bus.
std::u16string DescribeTargets(const FReg& port, std::u16string_view port_name,
                               const FReg& parent) {
  constexpr std::u16string_view kTargetPrefix = u"Target Id";
  std::u16string lines;
  for (const BinChar& target_name : parent.FindKeys(u"Target Id*")) {
    // What follows the prefix is the number: "Target Id 3" leaves " 3". The search pattern begins
    // with the same prefix, so the cut stays within the name.
    const int32_t id = ParseInt(target_name.substr(kTargetPrefix.size()));
    const FReg target(parent, target_name);
    for (const BinChar& unit_name : target.FindKeys(u"Logical Unit Id*")) {
      const FReg unit(target, unit_name);
      if (!unit.IsValid()) continue;
      lines += FormatStringW(u"%-20.20s : %-28.28s%10.10s %s ID %-3d%s\r\n",
                             unit.GetString(u"Type"), unit.GetString(u"Identifier"),
                             port.GetString(u"Driver"), port_name, id, DmaText(port, id));
    }
  }
  // Goes down one level with the same `port`, since `Driver` and `DMAEnabled` are read from the
  // port's key and not from the bus key. Targets directly below the port were handled above, so
  // both layouts are covered.
  for (const BinChar& bus_name : parent.FindKeys(u"Scsi Bus*")) {
    lines += DescribeTargets(port, port_name, FReg(parent, bus_name));
  }
  return lines;
}

std::u16string DescribeScsiDevices() {
  constexpr std::u16string_view kPortPrefix = u"Scsi ";
  std::u16string map = u"\r\n=== Scsi-Device-Map ===\r\n";
  const FReg ports(RegistryRoot::LocalMachine, u"Hardware\\DeviceMap\\SCSI");
  for (const BinChar& name : ports.FindKeys(u"Scsi Port*")) {
    const FReg port(ports, name);
    // "Scsi Port 2" is shown as "Port 2".
    map += DescribeTargets(port, name.substr(kPortPrefix.size()), port);
  }
  return map;
}

std::u16string DescribeCdRomDevices() {
  std::u16string map = u"\r\n=== CDRom-Device-Map ===\r\n";
  // The object that `LockDriveList` returns lives until the loop ends, so the drives are used
  // while it is held.
  for (CSourceDriveInfo* drive : GetVorxAPI().LockDriveList()) {
    CDRDriver* driver = drive->GetDriver();
    if (driver == nullptr) continue;
    map += FormatStringW(u"%-27.27s%-2.2s   %s\r\n",
                         driver->GetText(DriveProperty::DisplayName).value_or("?"),
                         drive->GetDriveLetterText(), MakeCdRomName(GetDeviceAddress(*driver)));
  }
  return map;
}

// A missing value, another type or a length other than one byte gives "?", which keeps "unknown"
// apart from "Off". Any non-zero byte counts as on.
std::u16string_view SwitchText(const FReg& device, std::u16string_view name) {
  const auto value = device.GetValue(name);
  if (!value || value->type != RegistryType::Binary || value->bytes.size() != 1) return u"?";
  return value->bytes[0] != 0 ? u"On" : u"Off";
}

std::u16string DescribeWindows9xDevice(const std::u16string& hardware_key) {
  const FReg device(RegistryRoot::LocalMachine, u"Enum\\" + hardware_key);
  // A device of another class adds nothing to the map.
  if (device.GetString(u"Class") != u"CDROM") return {};
  return FormatStringW(
      u"%s (Target %s, %s:): Autoinsert %s, DMA %s, Disconnect %s, SyncDataXfer %s\r\n",
      Trim(device.GetString(u"DeviceDesc")), device.GetString(u"SCSITargetID"),
      device.GetString(u"CurrentDriveLetterAssignment"),
      SwitchText(device, u"AutoInsertNotification"), SwitchText(device, u"DMACurrentlyUsed"),
      SwitchText(device, u"Disconnect"), SwitchText(device, u"SyncDataXfer"));
}

}  // namespace

std::u16string DescribeNtDevices() {
  const FReg service(RegistryRoot::LocalMachine, u"System\\CurrentControlSet\\Services\\CDRom");
  return DescribeScsiDevices() + (IsWindows2000OrLater() ? DescribeCdRomDevices() : u"") +
         FormatStringW(u"=======================\r\n\r\nAutoRun : %d\r\n",
                       service.GetDWORD(u"AutoRun"));
}

// Takes two steps for a device: its key under `Config Manager\Enum` only names the hardware key,
// and the details are then read below `Enum` in the local machine's part of the registry.
std::u16string DescribeWindows9xDevices() {
  std::u16string map;
  const FReg devices(RegistryRoot::DynamicData, u"Config Manager\\Enum");
  for (const BinChar& name : devices.FindKeys()) {
    const BinChar hardware_key = FReg(devices, name).GetString(u"HardWareKey");
    if (hardware_key.empty()) break;
    map += DescribeWindows9xDevice(hardware_key);
  }
  return map;
}

}  // namespace vorx
