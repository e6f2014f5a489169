#pragma once

#include <memory>

#include "contracts/file_system/block_access_forwarder.h"
#include "fsaccess/blockaccess/blocks.h"
#include "fsaccess/blockaccess/layers/sector_mappers.h"

namespace vorx {

// Translates block numbers. A block without a place reads as zeros, and a write to it is dropped
// but counts as done.
class CMappingBlockAccess final : public CBlockAccessForwarder {
 public:
  // Owns or borrows the access below, as the forwarder does. Mapping is on when there is a mapper.
  template <typename Inner>
  CMappingBlockAccess(std::unique_ptr<ISectorMapper> mapper, Inner&& below)
      : CBlockAccessForwarder(std::forward<Inner>(below)),
        mapper_(std::move(mapper)),
        enabled_(mapper_ != nullptr) {
    AddControl();
  }

  int32_t GetTrackCount() override;
  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t index) override;
  const VorxFSBlockTrackInfo* FindTrack(uint64_t block) override;
  FSResult Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult ReadDirect(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult Write(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;

 private:
  class Control;

  void AddControl();
  template <typename Byte, typename Operation>
  FSResult Transfer(Operation operation, Byte* buffer, uint64_t first, uint64_t count,
                    uint64_t* done);

  const std::unique_ptr<ISectorMapper> mapper_;
  bool enabled_;  // never without a mapper
};

}  // namespace vorx
