// What the image generator knows of a compilation that burns the tracks of a disc image or of a
// cue sheet: its tracks, session by session, and what the disc records besides them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/compilation/transfer_item.h"

namespace vorx {

// Used on the thread of the burn. The tracks stay the compilation's.
class IImageTracks {
 public:
  virtual ~IImageTracks() = default;

  virtual int32_t GetImageSessionCount() = 0;
  // The first track of a session counted from 0; each track's GetNextItem() is the next one of its
  // session. Null for a session that does not exist.
  virtual CTransferItem* GetFirstTrackOfSession(int32_t session) = 0;
  // 13 digits, or empty for none.
  virtual std::string GetMediaCatalogNumber() = 0;
  // The 18-byte packs of the lead-in with their CRC, or none.
  virtual std::vector<uint8_t> GetCdTextPacks() = 0;
  // The last block of layer 0 of a disc with two layers; 0 leaves it to the drive.
  virtual uint32_t GetLayer0LastBlock() = 0;
};

}  // namespace vorx
