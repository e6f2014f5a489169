// Turning an MPEG file into the 2324-byte sectors of a Video CD track.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "audiovideo/vcd/mpeg_stream_info.h"
#include "foundation/bytes/byte_view.h"
#include "foundation/files/pfile.h"

namespace vorx {

// The user data of a Mode 2 Form 2 sector, which holds one MPEG pack.
inline constexpr uint32_t kVideoSectorDataSize = 2324;

enum class SectorKind : int32_t {
  None = 0,  // no content that a player looks for
  Video = 1,
  Audio = 2,
  Undecided = 3,
  End = 4,  // the end of the stream, or an error
};

// The item's progress while its file is scanned. Any of its calls may be skipped.
class VideoScanProgress {
 public:
  virtual ~VideoScanProgress() = default;
  virtual void SetTotal(uint64_t total) = 0;
  virtual void SetValue(uint64_t value) = 0;
  virtual bool IsAborted() = 0;
};

class MpegSectorReader {
 public:
  virtual ~MpegSectorReader() = default;

  // Learns where the sectors lie. False when the file cannot be cut into them.
  virtual bool Prepare(VideoScanProgress* progress) = 0;
  // Reads `file` (which the caller keeps) from its first sector on.
  virtual bool Attach(PFile* file) = 0;
  // Fills `sector` with kVideoSectorDataSize bytes.
  virtual SectorKind ReadSector(uint8_t* sector) = 0;
  // The next sector as ReadSector() gives it, in `buffer` (kVideoSectorDataSize bytes) or, where
  // the reader holds the sector's bytes already, in its own memory. `*sector` stays valid until
  // the reader's next call.
  virtual SectorKind ViewSector(uint8_t* buffer, ByteView* sector) {
    *sector = ByteView(buffer, kVideoSectorDataSize);
    return ReadSector(buffer);
  }
  // A reader that knows where each sector lies may let other threads read runs of them, each
  // thread with a file object of its own: OpenAnotherFile() answers one, or null where the reader
  // cannot. ReadRun() then reads sectors from `first` on with `file`, one after the other into
  // `sectors`, as ReadSector() would give them; from one that cannot be read on, each kind is
  // End. It notes the streams that they show in `streams`, and the reader learns of them only
  // from NoteStreams(). Neither moves the current sector.
  virtual std::unique_ptr<PFile> OpenAnotherFile() const { return nullptr; }
  virtual void ReadRun(PFile& /*file*/, uint32_t /*first*/, uint32_t count, uint8_t* /*sectors*/,
                       SectorKind* kinds, StreamsSeen& /*streams*/) const {
    std::fill(kinds, kinds + count, SectorKind::End);
  }
  virtual void NoteStreams(const StreamsSeen& /*streams*/) {}
  virtual bool WasRepaired() const = 0;
  virtual bool HasStream(MpegStream stream) const = 0;
  virtual bool GetSystemHeaderFlag() const = 0;
  virtual std::optional<uint32_t> GetSectorCount() const = 0;
  virtual const IFrameBlocks* GetIFrameList() const = 0;  // null when it has none
};

}  // namespace vorx
