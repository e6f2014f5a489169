// A new image, written beside the file that it is to replace.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/files/pfile.h"

namespace vorx::imagerecorder {

// Until Commit() the old image stays as it was, whatever becomes of the burn or of the process; a
// draft that is not committed is removed with the object. Only one thread uses it.
class ImageDraft {
 public:
  // Whether an image at `target` is written aside. A device or a pipe, which cannot be replaced by
  // a name, is written where it is.
  static bool IsWrittenAside(std::u16string_view target);

  // A draft next to the file that `target` leads to, through its links. Null, with the reason in
  // `error`, when none can be made there.
  static std::unique_ptr<ImageDraft> Begin(std::u16string_view target, FileError* error);

  ~ImageDraft();
  ImageDraft(const ImageDraft&) = delete;

  PFile& file() { return *file_; }

  // Ends the draft and gives it the place of the old image, whose surplus parts go. Nothing may
  // hold the old image open meanwhile.
  FileError Commit();

 private:
  ImageDraft(std::u16string target, std::u16string name);

  const std::u16string target_;  // where the links end
  const std::u16string name_;
  std::unique_ptr<PFile> file_;
  bool committed_ = false;
};

}  // namespace vorx::imagerecorder
