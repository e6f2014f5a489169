// Where the blocks of a mapping layer lie on the medium.
#pragma once

#include <optional>

#include "formats/dvd/rsat_table.h"
#include "vorx/block_access.h"

namespace vorx {

class ISectorMapper {
 public:
  virtual ~ISectorMapper() = default;

  // None when the block has no place on the medium.
  virtual std::optional<uint64_t> MapToMedium(uint64_t block) const = 0;
  virtual uint64_t MapFromMedium(uint64_t block) const = 0;
  // The one track that the mapped blocks form.
  virtual const VorxFSBlockTrackInfo& GetTrack() const = 0;
};

// Follows the table that a video recorder leaves at the end of a DVD+R. Without one, and beyond
// its reach, every block maps to itself.
class CRSATSectorMapper final : public ISectorMapper {
 public:
  // Reads the table now.
  explicit CRSATSectorMapper(IVorxFileSystemBlockAccess& access);

  bool HasTable() const { return table_.has_value(); }

  std::optional<uint64_t> MapToMedium(uint64_t block) const override;
  uint64_t MapFromMedium(uint64_t block) const override;
  const VorxFSBlockTrackInfo& GetTrack() const override { return track_; }

 private:
  std::optional<RsatTable> table_;
  VorxFSBlockTrackInfo track_{};
};

// Counts from the start of a partition.
class CPartitionToMediumMapper final : public ISectorMapper {
 public:
  explicit CPartitionToMediumMapper(const VorxFSBlockTrackInfo& partition)
      : offset_(partition.first_block), track_(partition) {
    track_.index = 0;
    track_.first_block = 0;
  }

  std::optional<uint64_t> MapToMedium(uint64_t block) const override { return block + offset_; }
  uint64_t MapFromMedium(uint64_t block) const override { return block - offset_; }
  const VorxFSBlockTrackInfo& GetTrack() const override { return track_; }

 private:
  uint64_t offset_;
  VorxFSBlockTrackInfo track_;
};

}  // namespace vorx
