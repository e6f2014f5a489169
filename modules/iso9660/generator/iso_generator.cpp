#include <algorithm>
#include <new>

#include "formats/iso9660/session_table.h"
#include "modules/mastering/image_generator.h"
#include "modules/mastering/iso9660/iso_writer.h"
#include "modules/mastering/iso9660/virtual_session.h"

namespace vorx::iso9660 {
namespace {

using mastering::ImagePlan;

// Drives that read ahead fail on the run-out at a track's end, and take the last file with it.
constexpr uint32_t kTrailingPadding = 150;

class IsoGenerator final : public mastering::ImageGenerator {
  ImagePlan LayOut(CISO9660Compilation& compilation, mastering::SourceTree& tree,
                   uint32_t first_block) override {
    ImagePlan plan(first_block);
    IsoWriter iso(compilation, tree, tree.AddTree(compilation.GetRootItem()));
    tree.ReserveFixedFiles(plan);
    iso.PlaceDescriptors(plan);
    const bool is_virtual = IsVirtualSession(compilation, settings());
    if (is_virtual) ReserveSessionHead(plan);
    iso.PlaceStructures(plan);
    tree.PlaceFiles(compilation, plan);
    plan.SkipTo(std::max(uint64_t{plan.end_block()} + kTrailingPadding,
                         uint64_t{first_block} + mastering::kShortestTrack));
    if (is_virtual) plan.Align(kSessionAlignment);
    // The volume takes in the MPEG tracks of a Video CD, into which its files point.
    iso.Write(plan, PlaceLaterTracks(tree, plan));
    if (is_virtual) WriteSessionHead(compilation, plan);
    return plan;
  }
};

}  // namespace
}  // namespace vorx::iso9660

extern "C" vorx::CAbstractGenerator* OpenGenerator() {
  return new (std::nothrow) vorx::iso9660::IsoGenerator;
}
