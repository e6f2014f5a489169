/*
 * Finds a display name for a drive's underrun protection, taken from the drive itself or else from
 * a fixed table. The query class reads the technology id from its drive and hands it to the free
 * functions, and an id of 0 ends in an empty name.
 */
#include "core/devices/underrun_protection.h"

#include "platform/code_page.h"

namespace vorx {
namespace {

constexpr std::pair<int32_t, std::string_view> kProtectionNames[] = {
    {0, ""},
    {2, "BURN-Proof"},
    {3, "Seamless Link"},
    {4, "ExacLink"},
    {5, "Super Link"},
    {6, "JustLink"},
    {8, "Power-Burn"},
    {9, "BURN-Free"},
    {10, "Buffer under-run error protection"},
    {11, "FlextraLink"},
    {12, "SafeLink"},
    {13, "SMART-BURN"},
    {14, "SmoothLink"},
    {15, "Right-Link"},
    {16, "FreeLink"},
    {17, "Buffer under run proof"},
    {18, "Burn Guarantee"},
    {19, "Active Link"},
    {20, "Lossless Linking"},
    {21, "Burn Proof"},
};

}  // namespace

std::string_view GetBufferUnderrunProtectionName(int32_t technology) {
  for (const auto& [id, name] : kProtectionNames) {
    if (id == technology) return name;
  }
  // Ids that the table leaves out, such as 1 or 7, get the general name.
  return kDefaultProtectionName;
}

std::u16string GetDriveProtectionNameById(CDRDriver& driver, int32_t technology) {
  // The drive's text counts only if it belongs to the technology asked for; a missing or empty one
  // falls through to the table.
  if (driver.GetProperty(DriveProperty::NamedUnderrunTechnology) == technology) {
    const std::string own = driver.GetText(DriveProperty::UnderrunTechnologyName).value_or("");
    if (!own.empty()) return ConvertToWide(own);
  }
  return ConvertToWide(GetBufferUnderrunProtectionName(technology));
}

bool CBufferUnderrunQuery::IsProtectionAvailable() const {
  // A technology alone is not enough: a state of -1 rules the protection out.
  return driver_.GetProperty(DriveProperty::UnderrunTechnology) != 0 &&
         driver_.GetProperty(DriveProperty::UnderrunState) != -1;
}

std::u16string CBufferUnderrunQuery::GetDriveProtectionName() const {
  const int32_t technology = driver_.GetProperty(DriveProperty::UnderrunTechnology);
  // 0 is caught here, before the drive could be asked for a name of its own.
  return technology != 0 ? GetDriveProtectionNameById(driver_, technology) : u"";
}

}  // namespace vorx
