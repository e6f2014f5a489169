/*
 * Assembles the error log as one growing text, to which the `Add` methods append line by line.
 * `WriteSystemInfo` sets the order: system, library, recorders, device maps, settings, date,
 * caller and last the error entries. `WriteSystemInfoForDriver` finds the drive that belongs to a
 * driver and then takes the same path with a list of one. Values that cannot be had mostly appear
 * as question marks or blanks, so that the rest of the report is still written.
 */
#include "core/report/report.h"

#include "core/api/vorx_api.h"
#include "core/report/device_maps.h"
#include "foundation/time/portable_time.h"
#include "platform/file_version.h"
#include "platform/format.h"
#include "support/text/text.h"

namespace vorx {
namespace {

// The tests run from old systems to new, and each relies on the ones before it: "Windows XP" means
// XP or later but not yet Vista. Version 6.1 gives "Windows 7", while 6.2 and above fall through
// to the general name.
std::u16string_view WindowsName(const WindowsVersion& version) {
  if (version.Is3x()) return u"Windows";
  if (version.Is9x() && version.Is98OrLater()) return u"Windows 98";
  if (version.Is9x()) return version.Is95OSR2() ? u"Windows 95B" : u"Windows 95";
  if (!version.Is2000OrLater()) return u"Windows NT";
  if (!version.IsXPOrLater()) return u"Windows 2000";
  if (!version.IsVistaOrLater()) return u"Windows XP";
  if (version.major == 6 && version.minor == 0) return u"Windows Vista";
  if (version.major == 6 && version.minor == 1) return u"Windows 7";
  return u"Windows NT based";
}

std::u16string_view BusTypeText(int32_t type) {
  constexpr std::u16string_view kTexts[] = {u"default", u"via Inquiry data", u"set to SCSI",
                                            u"set to ATAPI"};
  // The cast covers negative types as well: -1 becomes 4294967295, which is beyond the table and
  // gives "?".
  return static_cast<uint32_t>(type) < std::size(kTexts) ? kTexts[type] : u"?";
}

std::u16string DriverVersionText(const CRecorderInfo& recorder) {
  const auto [major, minor, release, build] =
      platform::GetFileVersion(GetAPIDirectory() + recorder.identity().driver_name);
  const InterfaceVersion version(major, minor, release, build);
  // A version equal to the default one is taken as not known.
  return version != InterfaceVersion() ? version.ToString() : u"?.?.?.?";
}

std::u16string ClockText(int64_t time) {
  // When the time cannot be converted, the fields of -1 show up as "-1:-1:-1", which cannot be
  // mistaken for a real time.
  const std::tm unknown = {.tm_sec = -1, .tm_min = -1, .tm_hour = -1};
  const std::tm fields = CPortableTime(time).GetLocalTm().value_or(unknown);
  return FormatStringW(u"%02d:%02d:%02d", fields.tm_hour, fields.tm_min, fields.tm_sec);
}

}  // namespace

std::u16string DescribeWindowsVersion(const WindowsVersion& version) {
  return FormatStringW(u"%s %d.%d", WindowsName(version), version.major, version.minor);
}

// Can be defined here instead of in the header because it is private and used only by the members
// below. Names, paths and other outside text must come in as arguments: within `format`, a percent
// sign would be read as a placeholder.
template <typename... Arguments>
void CReport::AddLine(std::u16string_view format, const Arguments&... arguments) {
  text_ += FormatStringW(format, arguments...) + u"\r\n";
}

void CReport::WriteSystemInfo(const CVorxErrorList& list, const CRecArray& recorders,
                              ErrorPosition start, std::u16string_view caller) {
  AddLine(u"");
  AddSystem();
  AddLibrary();
  for (const auto& status : recorders) AddRecorder(*status);
  text_ += IsWindowsNT() ? DescribeNtDevices() : DescribeWindows9xDevices();
  AddSettings();
  AddLine(u"");
  const CPortableTime now = CPortableTime::Now();
  AddLine(u"%d.%d.%d", now.GetDay(), now.GetMonth(), now.GetYear());
  AddLine(u"%s", caller);
  AddErrorList(list, start);
}

void CReport::WriteSystemInfoForDriver(const CVorxErrorList& list, const CDRDriver* driver,
                                       ErrorPosition start, std::u16string_view caller) {
  // Held until the function returns. It is declared before `recorders`, so it is also released
  // after it, and `owner` stays in the list while the report uses it.
  const LockedDrives drives = GetVorxAPI().LockDriveList();
  CRecorderInfo* owner = nullptr;
  for (CSourceDriveInfo* drive : drives) {
    if (drive->GetDriver() == driver) owner = drive;
  }
  CRecArray recorders;
  // Without a matching drive `owner` is still null and this throws, before anything has been added
  // to the text.
  recorders.Add(owner);
  WriteSystemInfo(list, recorders, start, caller);
}

void CReport::AddSystem() {
  const std::u16string other_system = GetOtherSystemName();
  // The name of another system, where there is one, takes the place of the Windows version.
  AddLine(u"%s", other_system.empty() ? DescribeWindowsVersion(GetWindowsVersion()) : other_system);
  AddLine(IsProcessorAMD64() ? u"AMD64" : IsProcessorIA64() ? u"IA64" : u"IA32");
  if (IsWow64()) AddLine(u"Wow64Process");
}

void CReport::AddLibrary() {
  const CVorxAPI& api = GetVorxAPI();
  AddLine(u"Vorx API version: %s", api.GetLibraryVersion().ToString());
  AddLine(u"Using interface version: %s", api.GetExpectedVersion().ToString());
  AddLine(u"Installed in: %s", GetAPIDirectory());
  // One call that gives three lines; the last is blank except on IA64.
  AddLine(u"Application: %s\nInternal Version: %s\n%s", api.GetApplicationPath(),
          api.GetLibraryVersion().ToString(u','), IsProcessorIA64() ? u" (32-Bit)" : u"");
}

void CReport::AddRecorder(const CRecorderStatus& status) {
  CRecorderInfo& recorder = status.recorder();
  // The label, name and bracket are joined before formatting, so that the padding to 50 characters
  // covers them together and the next column lines up. A longer name pushes that column to the
  // right.
  AddLine(u"%-50sFW version: %s - HA %d TA %d - %s", u"Recorder         : <" + status.name + u"> ",
          recorder.GetFirmwareVersion(), recorder.host(), recorder.target(),
          DriverVersionText(recorder));
  AddLine(u"%-50sHA %d", u" Device bus      :  <" + recorder.GetDeviceBus(/*fresh=*/true) + u"> ",
          recorder.host());
  AddLine(u" Host system bus :  <%s> ", recorder.GetHostBus());
  AddDriver(status.driver());
}

void CReport::AddDriver(CDRDriver& driver) {
  int32_t buffer_size = 0;
  // Tells a failed query from a size of 0: after a failure the value is left blank instead of
  // reading "0kB".
  const bool known =
      driver.QueryProperty(DriveProperty::BufferSize, &buffer_size) == DriveError::Ok;
  AddLine(u" Drive buffer    :  %s", known ? FormatStringW(u"%dkB", buffer_size) : u"");

  // Used in two ways: any value but 0 marks the drive as autodetected, and a positive one is also
  // printed as the class number. An image recorder gets neither the bus type nor the number, but
  // can still get the line with the class name.
  const int32_t guessed_class = driver.GetProperty(DriveProperty::IsUnknownRecorder);
  if (!driver.IsImageRecorder()) {
    AddLine(u" Bus Type        :  %s", BusTypeText(driver.GetProperty(DriveProperty::BusType)));
    if (guessed_class > 0) {
      AddLine(u" Connected to MMC as unknown drive with class-nr : %d", guessed_class);
    }
  }
  if (guessed_class != 0) {
    AddLine(u" Drive is autodetected - recorder class: %s",
            driver.GetText(DriveProperty::RecorderClassName).value_or(""));
  }
}

void CReport::AddSettings() {
  CVorxAPI& api = GetVorxAPI();
  AddLine(u"Excluded drive IDs: %s", api.GetString(u"General", u"ExcludeDriveId", u""));
  // The first number is the value in force and the one in brackets the stored setting, 0 if there
  // is none, so that a difference between them shows.
  AddLine(u"WriteBufferSize: %d (%d) Byte", api.settings().write_buffer_size,
          api.GetInt(u"Recorder", u"WriteBufferSize", 0));
  AddLine(u"BUFE           : %d", api.GetInt(u"Recorder", u"BUFE", 0));
  AddMemory();
  AddLine(u"Uncached PFiles: 0x%X", api.settings().cache.unbuffered_file_flags);
  const int32_t bus_type = api.GetInt(u"Recorder", u"BusType", 0);
  AddLine(u"Global Bus Type: %s (%d)", BusTypeText(bus_type), bus_type);
  const int32_t check_media = api.GetInt(u"Recorder", u"Checksupportedmedia", 0);
  AddLine(u"Check supported media : %s (%d) ", check_media ? u"Enabled" : u"Disabled", check_media);
}

// The amounts are in bytes: 1073741824 is shown as 1024MB and 1048576kB. For the share in use, the
// multiplication comes before the integer division: with 8 units in total and 2 free, 6 * 100 / 8
// gives 75, whereas 6 / 8 would already be 0. A total of 0 is caught to avoid dividing by it.
void CReport::AddMemory() {
  const auto [total, available] = GetMemoryStatus();
  AddLine(u"Physical memory     : %uMB (%ukB)", total >> 20, total >> 10);
  AddLine(u"Free physical memory: %uMB (%ukB)", available >> 20, available >> 10);
  AddLine(u"Memory in use       : %u %%", total > 0 ? (total - available) * 100 / total : 0);
}

// Numbers the entries from 1 beginning at `start`, so the numbers are not positions in the list.
// `GetAt` hands out a clone of the entry, and a position that no longer yields one ends the
// listing.
void CReport::AddErrorList(const CVorxErrorList& list, ErrorPosition start) {
  int number = 0;
  for (ErrorPosition at = start; at != kNoErrorPosition; at = list.GetNext(at)) {
    const std::optional<CErrorClone> entry = list.GetAt(at);
    if (!entry) return;
    AddEntry(++number, *entry);
  }
}

void CReport::AddEntry(int number, const CVorxError& entry) {
  // Only the last part of the source path is printed, with either kind of separator:
  // "src/core/a.cpp" becomes "a.cpp".
  AddLine(u"%s\t#%d %s %d File %s, Line %d", ClockText(entry.GetTime()), number,
          entry.GetTypeName(), entry.GetError(), Split(entry.GetErrorFile(), u"\\/").back(),
          entry.GetLine());
  for (const std::u16string& line : entry.Describe({.detail = true, .translated = false})) {
    if (!line.empty()) AddLine(u"\t%s", line);
  }
  // A line with just a tab sets the entry apart from the next.
  AddLine(u"\t");
}

}  // namespace vorx
