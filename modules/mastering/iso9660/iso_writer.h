#pragma once

#include <memory>

#include "modules/mastering/image_plan.h"
#include "modules/mastering/source_tree.h"

namespace vorx::iso9660 {

// Writes the ECMA-119 structures of one session: the primary hierarchy, with Rock Ridge when asked
// for, the Joliet or ISO 9660:1999 hierarchy, and El Torito. It works in steps, so that another
// file system can put its own structures in between and share the file data:
//
//   tree.ReserveFixedFiles(plan);
//   iso.PlaceDescriptors(plan);    // a bridge's recognition sequence follows at the cursor
//   iso.PlaceStructures(plan);
//   tree.PlaceFiles(compilation, plan);
//   iso.Write(plan);               // once plan.end_block() is final
//
// Every step throws mastering::MasteringError when the compilation cannot be represented.
class IsoWriter {
 public:
  // `root` is the node of `tree` that becomes the root directory. All three outlive the writer,
  // and the nodes and their items also the plan, which reads them as it is streamed.
  IsoWriter(CISO9660Compilation& compilation, mastering::SourceTree& tree,
            const mastering::SourceNode& root);
  ~IsoWriter();

  // The volume descriptor set, from block 16 of the session up to its terminator.
  void PlaceDescriptors(mastering::ImagePlan& plan);
  // Path tables, directories, the boot catalog and the boot image, from the cursor on.
  void PlaceStructures(mastering::ImagePlan& plan);
  // Fills the blocks placed above. The plan does not need the writer afterwards.
  // The volume ends with the plan, or at `volume_end` when that is later.
  void Write(mastering::ImagePlan& plan, uint32_t volume_end = 0);

 private:
  class Session;
  std::unique_ptr<Session> session_;
};

}  // namespace vorx::iso9660
