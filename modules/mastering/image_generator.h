#pragma once

#include <memory>
#include <optional>

#include "contracts/burn/generator.h"
#include "contracts/compilation/data_compilation.h"
#include "modules/mastering/image_plan.h"
#include "modules/mastering/later_tracks.h"
#include "modules/mastering/source_tree.h"

namespace vorx::mastering {

// One session as laid out: its tree and its plan.
struct Layout;

// A generator whose one track is a file-system image. A format supplies the layout; streaming,
// laying out anew for a later session and the error entries are done here.
class ImageGenerator : public CAbstractGenerator {
 public:
  ImageGenerator();
  ~ImageGenerator() override;

  bool Init(CProgress* progress, CCompilation& compilation,
            const CTransferSettings& settings) override;
  bool Begin() override;
  // The tracks behind the data track lie, when they are written track by track, behind the
  // run-out of the one before.
  bool Configure(WriteMode& mode, bool keep_sessions, bool dao_possible) override;
  bool SetTarget(const TargetDisc& target) override;
  CTransferItem* GetFirstItem() override;
  // The compilation shows that copy from the next Init() on.
  void SetCopyIndex(int32_t index) override { copy_index_ = index; }
  // The layer break that the tracks need, when they need one.
  std::optional<PacketWriteInfo> GetPacketWriteInfo() override;
  void End() override;

 protected:
  // Plans the session that begins at `first_block`. `tree` is empty, and lives as long as the plan.
  // Throws MasteringError.
  virtual ImagePlan LayOut(CISO9660Compilation& compilation, SourceTree& tree,
                           uint32_t first_block) = 0;
  virtual bool WritesMode2(CISO9660Compilation& compilation);
  // Once the data track's end is planned: places the tracks that follow it in the session, and
  // the files that lie in them. Answers the block behind the last of them, 0 when there are none.
  uint32_t PlaceLaterTracks(SourceTree& tree, const ImagePlan& plan);

  // From Init() to End().
  const CTransferSettings& settings() const { return *settings_; }

 private:
  class Track;

  bool LayOutAt(uint32_t first_block);
  // Where layer 1 can begin within the files of a DVD-Video disc; lays out again where that
  // patches files. Throws MasteringError.
  void PlaceVideoLayerBreak(std::unique_ptr<Layout>& layout);
  std::unique_ptr<Layout> MakeLayout(uint32_t first_block);
  // Before any new layout: the patches of an earlier break would make the files grow twice.
  void ReleaseLayerBreakPatches();

  CCompilation* whole_ = nullptr;
  CISO9660Compilation* compilation_ = nullptr;
  std::unique_ptr<LaterTracks> later_;
  uint32_t run_out_ = 0;  // blocks behind each track that is written on its own
  const CTransferSettings* settings_ = nullptr;
  std::unique_ptr<Track> track_;
  std::optional<int32_t> copy_index_;
  uint32_t layer0_blocks_ = 0;
  int32_t layer_break_ = 0;  // the last block of layer 0; 0: none chosen
};

}  // namespace vorx::mastering
