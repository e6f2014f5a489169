// The tracks that follow a data track in its session: a Video CD's MPEG tracks, which its
// compilation lists as a chain of items beside the data part. The data track's generator places
// them behind the data track, so that the files of the data track can point into them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "contracts/compilation/compilation.h"
#include "contracts/compilation/transfer_item.h"

namespace vorx::mastering {

class SourceTree;

// A track of the chain, as the transfer engine reads it: the item's own blocks, with its number in
// the session and the length that the item's record leaves open. A track shorter than a CD allows
// is filled up with empty Mode 2 Form 2 sectors.
class LaterTrack final : public CTransferItem {
 public:
  LaterTrack(CTransferItem& source, uint8_t number);

  bool Open() override;
  // Whole blocks only.
  bool Read(void* buffer, uint32_t size, uint32_t* read) override;
  void Close() override { source_.Close(); }
  CTransferItem* GetNextItem() override { return next_; }
  bool GetTrackInfo(TrackProperties& track) override;
  TRACKMODE GetSourceTrackMode() override { return properties_.mode; }
  bool WantsCaching() override { return source_.WantsCaching(); }
  std::u16string_view GetName() const override { return source_.GetName(); }

  void SetNext(CTransferItem* next) { next_ = next; }
  // In blocks, without the pause.
  uint32_t length() const { return properties_.index_blocks[1]; }
  uint32_t pause() const { return properties_.index_blocks[0]; }
  // The absolute block of its index 1; the item learns it too, for the structures that name it.
  void PlaceAt(uint32_t block);

 private:
  CTransferItem& source_;
  TrackProperties properties_;
  uint64_t source_bytes_ = 0;  // what the item delivers
  uint64_t position_ = 0;      // in bytes, from the track's first block
  CTransferItem* next_ = nullptr;
};

// Null for a compilation that lists no tracks beside its data part.
class LaterTracks {
 public:
  // Throws MasteringError when the chain cannot be written.
  static std::unique_ptr<LaterTracks> Of(CCompilation& compilation, uint8_t first_number);

  CTransferItem* first() { return tracks_.empty() ? nullptr : tracks_.front().get(); }
  // Places the tracks behind a data track that ends before `data_end`, and the files of `tree`
  // that lie in them; `run_out` blocks that cannot be read end each track. Answers the block
  // behind the last track. Throws MasteringError for a file that names a track which the session
  // does not have.
  uint32_t Place(uint32_t data_end, uint32_t run_out, SourceTree& tree);

 private:
  std::vector<std::unique_ptr<LaterTrack>> tracks_;
  uint8_t first_number_ = 0;
};

}  // namespace vorx::mastering
