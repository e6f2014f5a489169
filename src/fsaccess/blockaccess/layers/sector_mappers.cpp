#include "fsaccess/blockaccess/layers/sector_mappers.h"

#include <vector>

#include "contracts/file_system/extension_collector.h"
#include "fsaccess/blockaccess/blocks.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

constexpr uint64_t kTableDistanceFromEnd = 32;  // blocks
constexpr uint32_t kGroup = RsatTable::kGroupBlocks;

bool IsDvdPlusR(IVorxFileSystemBlockAccess& access) {
  auto* info = FindExtensionOf<IVorxBAExtMediumInfo>(access);
  const auto type = info ? info->GetMediumType() : VorxMediumTypeSpecifier::None;
  return type == VorxMediumTypeSpecifier::DvdPlusR ||
         type == VorxMediumTypeSpecifier::DvdPlusRDualLayer;
}

}  // namespace

CRSATSectorMapper::CRSATSectorMapper(IVorxFileSystemBlockAccess& access) {
  if (!IsDvdPlusR(access) || access.GetTrackCount() <= 0) return;
  const VorxFSBlockTrackInfo& last = *access.GetTrackInfo(access.GetTrackCount() - 1);
  track_ = {
      .block_count = EndOf(last), .read_state = last.read_state, .block_size = last.block_size};
  if (track_.block_count < kTableDistanceFromEnd || track_.block_size != kDiscBlockSize) return;

  const ScopedErrorRollback only_probing;
  std::vector<uint8_t> blocks(BytesOf(kTableDistanceFromEnd, kDiscBlockSize));
  uint64_t done = 0;
  if (access.ReadDirect(blocks.data(), track_.block_count - kTableDistanceFromEnd,
                        kTableDistanceFromEnd, &done) == FSResult::Ok)
    table_ = RsatTable::Parse(blocks);
}

std::optional<uint64_t> CRSATSectorMapper::MapToMedium(uint64_t block) const {
  if (!table_ || block / kGroup >= RsatTable::kEntryCount) return block;
  const std::optional<uint32_t> group = table_->GetEntry(block / kGroup);
  return group ? std::optional(*group + block % kGroup) : std::nullopt;
}

uint64_t CRSATSectorMapper::MapFromMedium(uint64_t block) const {
  for (uint32_t index = 0; table_ && index < RsatTable::kEntryCount; ++index) {
    if (table_->GetEntry(index) == AlignDown(block, kGroup)) return index * kGroup + block % kGroup;
  }
  return block;
}

}  // namespace vorx
