#include "contracts/drive/drive_driver.h"

#include "support/errors/error_list.h"

namespace vorx {

CDriveErrorEntry::CDriveErrorEntry(std::u16string_view source, int32_t line, DriveError error)
    : CVorxError(source, line, ToNumber(error)) {
  SetFatal(true);
}

void CDRDriver::ReportError(std::u16string_view source, int32_t line, DriveError error) {
  ERRAdd(CDriveErrorEntry(source, line, error));
}

int32_t CDRDriver::GetProperty(DriveProperty property) {
  int32_t value = 0;
  return QueryProperty(property, &value) == DriveError::Ok ? value : 0;
}

int32_t GetSubChannelSize(SubChannelMode mode) {
  constexpr int32_t kQSize = 16, kAllSize = 96;
  switch (mode) {
    case SubChannelMode::Q: return kQSize;
    case SubChannelMode::RawPW:
    case SubChannelMode::PackedRW: return kAllSize;
    case SubChannelMode::None: return 0;
    default: return -1;
  }
}

DriveError SetValidMediumType(CDRDriver& driver, bool for_writing) {
  MediumTypes types;
  driver.GetMediumTypes(types);
  DISC_MEDIA_TYPE filter = types.in_drive;
  if (filter == DISC_MEDIA_TYPE::NONE) filter = for_writing ? types.writable : types.readable;
  return driver.SetProperty(DriveProperty::MediumFilter, static_cast<int32_t>(filter));
}

}  // namespace vorx
