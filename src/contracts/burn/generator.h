// The module that turns a compilation into tracks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "contracts/burn/transfer.h"
#include "contracts/compilation/compilation.h"
#include "contracts/compilation/transfer_item.h"

namespace vorx {

// The disc that the tracks are made for.
struct TargetDisc {
  uint32_t session_start = 0;                      // the block at which the first track will lie
  DISC_MEDIA_TYPE medium = DISC_MEDIA_TYPE::NONE;  // NONE while it is not known
  uint32_t layer0_blocks = 0;  // of a blank disc with two layers; 0 for one layer or unknown

  bool operator==(const TargetDisc&) const = default;
};

struct PacketWriteInfo {
  enum class Kind : int32_t { None = 0, MountRainier = 1, FixedPackets = 2 };

  DISC_MEDIA_TYPE media = DISC_MEDIA_TYPE::NONE;
  Kind kind = Kind::None;
  int32_t layer_break = 0;  // the last block of layer 0; 0 leaves it to the drive
};

// The order of calls: Init, Begin, then any of the others, End; after that again from Init. All on
// one thread. An operation that answers false has added an entry to the thread's error list.
class CAbstractGenerator {
 public:
  virtual ~CAbstractGenerator() = default;

  // The arguments stay valid until End(); `progress` may be null.
  virtual bool Init(CProgress* progress, CCompilation& compilation,
                    const CTransferSettings& settings) = 0;
  // Makes the tracks, for a session at block 0.
  virtual bool Begin() = 0;
  // The burn's write mode is settled; a generator that cannot serve it may change it.
  virtual bool Configure(WriteMode& /*mode*/, bool /*keep_sessions*/, bool /*dao_possible*/) {
    return true;
  }
  // The tracks stay the same objects, but their bytes and lengths may change.
  virtual bool SetTarget(const TargetDisc&) { return true; }

  virtual CTransferItem* GetFirstItem() = 0;  // null unless begun
  virtual int32_t GetSessionCount() { return 1; }
  virtual std::optional<PacketWriteInfo> GetPacketWriteInfo() { return std::nullopt; }
  // What a CD records besides its tracks: the media catalogue number (13 digits, or empty) and the
  // CD-TEXT packs of the lead-in (18 bytes each with their CRC, or none). Valid once begun.
  virtual std::string GetCatalogNumber() { return {}; }
  virtual std::vector<uint8_t> GetCdTextPacks() { return {}; }

  // Before each copy is written.
  virtual void Reset() {}
  // Of a compilation whose copies differ, between End() and Init().
  virtual void SetCopyIndex(int32_t /*index*/) {}
  // Drops the tracks and every reference. Harmless at any time.
  virtual void End() = 0;
};

// A generator module's one entry point. The caller deletes the generator before it frees the
// module.
inline constexpr char kOpenGeneratorName[] = "OpenGenerator";
using OpenGeneratorFunction = CAbstractGenerator*();

}  // namespace vorx
