#include "fsaccess/blockaccess/layers/mapping_block_access.h"
#include "vorx/helpers.h"

#include <algorithm>
#include <utility>

namespace vorx {

class CMappingBlockAccess::Control final : public ExtensionImpl<IVorxBAExtSectorMappingControl> {
 public:
  explicit Control(CMappingBlockAccess& layer) : layer_(layer) {}

  uint64_t MapToMedium(uint64_t block) override {
    return layer_.mapper_ ? layer_.mapper_->MapToMedium(block).value_or(0) : block;
  }
  uint64_t MapFromMedium(uint64_t block) override {
    return layer_.mapper_ ? layer_.mapper_->MapFromMedium(block) : block;
  }
  bool IsMappingActive() override { return layer_.enabled_; }
  bool SetMappingEnabled(int32_t enabled) override {
    const bool on = enabled && layer_.mapper_;
    return std::exchange(layer_.enabled_, on) != on;
  }

 private:
  CMappingBlockAccess& layer_;
};

void CMappingBlockAccess::AddControl() { AddExtension(MakeVorxPtr<Control>(*this)); }

int32_t CMappingBlockAccess::GetTrackCount() { return enabled_ ? 1 : inner().GetTrackCount(); }

const VorxFSBlockTrackInfo* CMappingBlockAccess::GetTrackInfo(int32_t index) {
  return enabled_ ? &mapper_->GetTrack() : inner().GetTrackInfo(index);
}

const VorxFSBlockTrackInfo* CMappingBlockAccess::FindTrack(uint64_t block) {
  return enabled_ ? &mapper_->GetTrack() : inner().FindTrack(block);
}

template <typename Byte, typename Operation>
FSResult CMappingBlockAccess::Transfer(Operation operation, Byte* buffer, uint64_t first,
                                       uint64_t count, uint64_t* done) {
  if (!enabled_) return (inner().*operation)(buffer, first, count, done);
  constexpr bool kReads = !std::is_const_v<Byte>;
  constexpr FSResult kFailed = kReads ? FSResult::ReadFailed : FSResult::WriteFailed;
  const uint32_t block_size = mapper_->GetTrack().block_size;

  for (*done = 0; *done < count;) {
    Byte* at = buffer + BytesOf(*done, block_size);
    const uint64_t block = first + *done;
    const std::optional<uint64_t> mapped = mapper_->MapToMedium(block);
    if (!mapped) {
      if constexpr (kReads) std::fill_n(at, block_size, 0);
      ++*done;
      continue;
    }
    // The caller's buffer is sized for this layer's blocks.
    if (GetBlockSizeAt(inner(), *mapped) != block_size) return kFailed;
    uint64_t run = 1;
    while (run < count - *done && mapper_->MapToMedium(block + run) == *mapped + run) ++run;
    uint64_t moved = 0;
    const FSResult result = (inner().*operation)(at, *mapped, run, &moved);
    *done += moved;
    if (result != FSResult::Ok || moved < run) return FirstFailure(result, kFailed);
  }
  return FSResult::Ok;
}

FSResult CMappingBlockAccess::Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) {
  return Transfer(&IVorxFileSystemBlockReader::Read, static_cast<uint8_t*>(buffer), first, count,
                  done);
}

FSResult CMappingBlockAccess::ReadDirect(void* buffer, uint64_t first, uint64_t count,
                                         uint64_t* done) {
  return Transfer(&IVorxFileSystemBlockReader::ReadDirect, static_cast<uint8_t*>(buffer), first,
                  count, done);
}

FSResult CMappingBlockAccess::Write(const void* data, uint64_t first, uint64_t count,
                                    uint64_t* done) {
  return Transfer(&IVorxFileSystemBlockWriter::Write, static_cast<const uint8_t*>(data), first,
                  count, done);
}

FSResult CMappingBlockAccess::WriteDirect(const void* data, uint64_t first, uint64_t count,
                                          uint64_t* done) {
  return Transfer(&IVorxFileSystemBlockWriter::WriteDirect, static_cast<const uint8_t*>(data),
                  first, count, done);
}

}  // namespace vorx
