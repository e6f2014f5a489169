// A FAT image as the content of another file system's image, made from its plan.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "modules/mastering/image_plan.h"

namespace vorx::fat {

// Streams the image that `plan` describes each time it is opened, so that a generator that has
// laid out a FAT image for itself can also write it. The plan's contents must outlive this.
class PlannedImage final : public mastering::Content {
 public:
  // Seals the plan. Throws mastering::MasteringError as Seal() does.
  explicit PlannedImage(mastering::ImagePlan plan);

  // In bytes: whole sectors of the plan.
  uint64_t size() const { return uint64_t{plan_.block_count()} * plan_.block_size(); }
  const mastering::ImagePlan& plan() const { return plan_; }

  // A file that reads the image from its start and adds the error entry of what it could not
  // read, as a generated image does.
  std::shared_ptr<PFile> Open() const override;
  std::u16string Describe() const override { return u"the boot image"; }

 private:
  mastering::ImagePlan plan_;
};

}  // namespace vorx::fat
