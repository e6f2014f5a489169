#include "core/devices/short_lead_out.h"

#include "core/api/vorx_api.h"

namespace vorx {

void SetShortLeadOut(int32_t blocks) {
  constexpr int32_t kShortest = 75;
  constexpr int32_t kStandard = 2250;
  if (blocks < 0) blocks = kDefaultShortLeadOut;
  if (blocks < kShortest || blocks >= kStandard) blocks = 0;

  CVorxAPI& api = GetVorxAPI();
  api.SetInt(u"Recorder", u"ShortLeadOut", blocks);
  for (CSourceDriveInfo* drive : api.LockDriveList()) {
    if (CDRDriver* driver = drive->GetConnection()) {
      driver->SetProperty(DriveProperty::ShortLeadOut, blocks);
    }
  }
}

}  // namespace vorx
