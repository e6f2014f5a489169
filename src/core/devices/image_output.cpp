/*
 * Lends the driver a file to write an image to, and takes it back before closing it. The driver
 * only gets a pointer; the object here owns the file.
 */
#include "core/devices/image_output.h"

#include "contracts/compilation/image_formats.h"
#include "core/devices/medium_filter.h"
#include "core/errors/error_texts.h"
#include "foundation/files/split_file.h"

namespace vorx {

bool ImageOutput::Attach(CDRDriver& driver, std::u16string_view file_name, DISC_MEDIA_TYPE media) {
  // Comes first, so the medium is changed even when the file is refused below.
  if (SetMediumFilter(driver, media) != DriveError::Ok) {
    return false;
  }
  if (IsAttached() || driver.GetProperty(DriveProperty::OutputFile) == 0) return false;
  // A burn would refuse the name only after the file was made.
  if (!IsWritableImageName(file_name)) {
    driver.ReportError(kApiErrorSource, __LINE__, DriveError::ImageFormatNotSupported);
    return false;
  }

  auto file = std::make_unique<CSplittedImageFile>(file_name, /*write=*/true);
  if (file->GetError() != kFileOk) return false;
  // Both members are set before the driver is told, so that Detach() can undo a half-finished
  // attachment.
  driver_ = &driver;
  file_ = std::move(file);
  if (driver.SetPropertyPtr(DriveProperty::OutputFile, file_.get()) == DriveError::Ok &&
      driver.SetProperty(DriveProperty::HasOutputFile, 1) == DriveError::Ok) {
    return true;
  }
  Detach();
  return false;
}

bool ImageOutput::Detach() {
  if (!IsAttached()) return false;
  driver_->SetProperty(DriveProperty::HasOutputFile, 0);
  // The driver must drop its pointer before the file is closed and destroyed at the end of this
  // function.
  driver_->SetPropertyPtr(DriveProperty::OutputFile, nullptr);
  const std::unique_ptr<PFile> file = std::move(file_);
  return file->Close() == kFileOk;
}

}  // namespace vorx
