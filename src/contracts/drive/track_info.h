// The layout of a disc: of one in a drive, or of the one that a compilation describes.
#pragma once

#include <cstdint>
#include <optional>

#include "formats/mmc/track_information.h"
#include "foundation/track_mode.h"
#include "support/media_type.h"

namespace vorx {

// The disc-type byte of a CD session.
enum class DISC_TOC_TYPE : uint8_t { CdRom = 0x00, CdI = 0x10, CdRomXa = 0x20, Unknown = 0xFF };

enum class SessionStatus : int32_t { NoInfo = 0, Closed = 1, Open = 2, Faked = 3 };

// Of the last session.
enum class DiscStatus : int32_t { Empty = 0, Complete = 1, SessionOpen = 2 };

// Tracks are addressed by an index from 0 below GetTrackCount(), sessions by a number from 1.
// Addresses and lengths are in blocks. The object is a snapshot: it never asks the drive again.
class CTrackInfo {
 public:
  // Bits of GetTrackInfoFlags().
  static constexpr uint8_t kCopy = 0x01;
  static constexpr uint8_t kDamaged = 0x02;
  static constexpr uint8_t kFixedPackets = 0x04;
  static constexpr uint8_t kIncremental = 0x08;
  static constexpr uint8_t kBlank = 0x10;
  static constexpr uint8_t kReserved = 0x20;
  static constexpr uint8_t kOpen = 0x40;
  static constexpr uint8_t kLayerJump = 0x80;
  // The bit of GetTrackControl() that marks data.
  static constexpr uint8_t kDataControl = mmc::kDataControl;

  virtual ~CTrackInfo() = default;

  virtual DISC_MEDIA_TYPE GetMediumType() const { return DISC_MEDIA_TYPE::NONE; }
  virtual int32_t GetDiscFlags() const { return 0; }  // disc_flag bits
  virtual DiscStatus GetDiscStatus() const { return DiscStatus::Empty; }
  virtual bool IsFormatted() const { return false; }
  virtual bool IsPacketWritten() const { return false; }
  // 1 for CSS or CPPM, 2 for CPRM, as a DVD's copyright information has it; 0 for none.
  virtual int32_t GetProtectionSystem() const { return 0; }
  // Its tracks lie apart, so that it cannot be copied block by block.
  virtual bool NeedsLogicalCopy() const { return false; }

  virtual int32_t GetSessionCount() const { return 0; }
  virtual SessionStatus GetSessionStatus(int32_t /*session_index*/) const {
    return SessionStatus::NoInfo;
  }  // from 0
  virtual DISC_TOC_TYPE GetSessionDiscType(int32_t /*session*/) const {
    return DISC_TOC_TYPE::Unknown;
  }
  virtual int32_t GetFirstTrackOfSession(int32_t /*session*/) const { return 0; }  // a number
  virtual int32_t GetLastTrackOfSession(int32_t /*session*/) const { return 0; }

  virtual int32_t GetTrackCount() const = 0;
  virtual int32_t GetFirstTrackNumber() const = 0;
  virtual int32_t GetLastTrackNumber() const = 0;
  virtual int32_t GetTrackIndex(int32_t /*number*/) const { return -1; }

  virtual int32_t GetTrackNumber(int32_t index) const = 0;
  virtual int32_t GetTrackSession(int32_t /*index*/) const { return -1; }
  virtual int32_t GetTrackStart(int32_t index) const = 0;
  virtual int32_t GetTrackLength(int32_t index) const = 0;
  virtual void SetTrackLength(int32_t index, int32_t length) = 0;
  // The recorded part of the length.
  virtual int32_t GetTrackBlocks(int32_t index) const { return GetTrackLength(index); }
  // The length without the run-out blocks of a CD track, which cannot be read.
  virtual int32_t GetReadableLength(int32_t index) const { return GetTrackLength(index); }
  virtual int32_t GetTrackNextWritable(int32_t /*index*/) const { return -1; }  // -1 for none
  virtual int32_t GetTrackLastBlock(int32_t /*index*/) const { return -1; }     // last recorded
  virtual TRACKMODE GetTrackMode(int32_t index) const = 0;
  virtual uint8_t GetTrackControl(int32_t index) const = 0;  // the Q sub-channel's nibble
  virtual uint8_t GetTrackInfoFlags(int32_t index) const = 0;

  bool IsDataTrack(int32_t index) const { return GetTrackControl(index) & kDataControl; }
  bool IsAudioTrack(int32_t index) const { return !IsDataTrack(index); }

  bool IsOneDataTrackPerSession() const;
  bool IsAudioOnlyLayout() const;
  bool IsAudioThenDataLayout() const;  // CD Extra
  bool IsDataThenAudioLayout() const;  // mixed mode
  bool IsMode2OnlyLayout() const;      // Video CD
  bool IsSpecialLayout() const;
  bool HasFirstSessionGap11400() const;
  bool HasSessionGaps2048() const;
  bool HasStandardSessionGaps() const;

 private:
  // The end of the session before `session`, and the start of that one.
  struct Transition {
    int64_t end;
    int64_t start;
  };
  std::optional<Transition> GetTransition(int32_t session) const;
  bool IsPlainData() const;
};

// The first block after the border zone that closes a DVD-R session (numbered from 1).
int64_t NextSessionStart(int32_t session, int64_t last_block);

// Whether each session's tracks could be written as one: they hold data and lie back to back.
bool TrackInfoCanBeCompressed(const CTrackInfo& disc);

}  // namespace vorx
