#include <new>

#include "modules/mastering/fat/fat_writer.h"
#include "modules/mastering/image_generator.h"

namespace vorx::fat {
namespace {

// A FAT volume knows nothing of the disc around it, so the session's start does not matter.
class FatGenerator final : public mastering::ImageGenerator {
  mastering::ImagePlan LayOut(CISO9660Compilation& compilation, mastering::SourceTree& tree,
                              uint32_t /*first_block*/) override {
    if (!MakesBootImage(compilation)) {
      return PlanImage(tree.AddTree(compilation.GetRootItem()), WholeDiscOptions(compilation));
    }
    CFileSystemItem* own_root =
        compilation.UsesSharedFatBootImage() ? nullptr : compilation.GetSecondRootItem();
    return PlanImage(tree.AddTree(own_root ? own_root : compilation.GetRootItem()),
                     BootImageOptions(compilation));
  }

  bool WritesMode2(CISO9660Compilation&) override { return false; }

  // A boot image is read by another generator, and so is made for no recorder.
  bool MakesBootImage(CISO9660Compilation& compilation) const {
    return settings().recorders.empty() && compilation.GetBootEntry().has_value();
  }
};

}  // namespace
}  // namespace vorx::fat

extern "C" vorx::CAbstractGenerator* OpenGenerator() {
  return new (std::nothrow) vorx::fat::FatGenerator;
}
