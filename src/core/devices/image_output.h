#pragma once

#include <memory>
#include <string_view>

#include "contracts/drive/drive_driver.h"
#include "foundation/files/pfile.h"

namespace vorx {

// The file that the caller has attached to the image recorder. Attaching leaves an older image of
// that name as it is; the driver replaces it when it has written the new one.
class ImageOutput {
 public:
  ImageOutput() = default;
  ~ImageOutput() { Detach(); }

  bool IsAttached() const { return file_ != nullptr; }

  // Also chooses the medium that the recorder holds. False when a file is attached already, the
  // name is not an ISO image's (which is reported, and leaves the file alone), or the file cannot
  // be opened. The driver must stay until Detach().
  bool Attach(CDRDriver& driver, std::u16string_view file_name, DISC_MEDIA_TYPE media);

  // False when no file was attached, or what was written to it could not be completed.
  bool Detach();

 private:
  CDRDriver* driver_ = nullptr;
  std::unique_ptr<PFile> file_;
};

}  // namespace vorx
