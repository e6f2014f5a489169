#pragma once

#include <memory>
#include <string>

#include "core/recorders/burn_context.h"

namespace vorx {

// The file that a burn makes for an image recorder to which the caller has attached none. Only a
// completely written image replaces the one that had its name.
class ImageTarget {
 public:
  ImageTarget(IBurnContext& context, size_t recorder) : context_(context), recorder_(recorder) {}
  ~ImageTarget() { Release(); }
  ImageTarget(const ImageTarget&) = delete;

  size_t recorder() const { return recorder_; }

  // Asks the caller for the next copy's name and makes the file. Throws BurnCDEx_t without one.
  void ChooseImageFileName();
  // `use` is DriveProperty::OutputFile or SimulationFile.
  void Attach(DriveProperty use);
  void Detach(DriveProperty use) { driver().SetPropertyPtr(use, nullptr); }
  void MarkComplete() { complete_ = true; }

 private:
  CDRDriver& driver() const { return context_.GetRecorder(recorder_).driver(); }
  std::u16string AskForName();
  void Release();

  IBurnContext& context_;
  const size_t recorder_;
  std::unique_ptr<PFile> file_;
  bool complete_ = false;
};

struct ImageNameAnswer {
  std::u16string name;  // empty when the caller gave none
  bool aborted = false;
};
ImageNameAnswer AskForImageName();

// Whether the volume of that file has room for the burn's tracks. When not, the caller is told, and
// `with_message` also adds an error entry.
bool CheckFreeSpaceForImage(std::u16string_view file_name, IBurnContext& context,
                            bool with_message);

}  // namespace vorx
