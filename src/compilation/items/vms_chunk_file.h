#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "compilation/items/iso_item.h"

namespace vorx {

// The record that a virtual-multisession disc keeps of its sessions, as a file held in memory.
class CVMSChunkFile : public CBaseIsoItemInfo {
 public:
  // Copies the bytes.
  CVMSChunkFile(IsoItemOwner* owner, std::span<const uint8_t> chunk);

  std::u16string GetPlainContentPath() override { return {}; }

 protected:
  std::unique_ptr<PFile> CreateContentFile() override;

 private:
  const std::vector<uint8_t> chunk_;
};

}  // namespace vorx
