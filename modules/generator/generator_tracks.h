// The tracks that the audio generator hands to the transfer engine: each stands for one track of
// the compilation, or of the data part of a mixed-mode disc, and links to the next one of the disc.
#pragma once

#include <cstdint>

#include "contracts/compilation/transfer_item.h"

namespace vorx::generator {

// Keeps one track open at a time: a track that opens closes the one before it, so that an audio
// track has left its end for the next one's cross-fade before that begins to read.
class OpenTrackGuard {
 public:
  void Opened(CTransferItem& track);
  void Closed(const CTransferItem& track);
  void CloseAny();

 private:
  CTransferItem* open_ = nullptr;
};

class DiscTrack : public CTransferItem {
 public:
  DiscTrack(CTransferItem& source, OpenTrackGuard& guard) : source_(source), guard_(guard) {}

  std::u16string_view GetName() const override { return source_.GetName(); }
  CTransferItem* GetNextItem() override { return next_; }
  const CTransferItem& source_item() const { return source_; }
  void SetNext(CTransferItem* next) { next_ = next; }

  void Close() override;
  bool WantsCaching() override { return source_.WantsCaching(); }
  bool NeedsPreparationFor(DISC_MEDIA_TYPE medium, int32_t next_writable_block,
                           int32_t free_blocks) override {
    return source_.NeedsPreparationFor(medium, next_writable_block, free_blocks);
  }

 protected:
  CTransferItem& source() { return source_; }
  bool OpenSource();

 private:
  CTransferItem& source_;
  OpenTrackGuard& guard_;
  CTransferItem* next_ = nullptr;
  bool open_ = false;
};

// A track of the data generator, as that made it.
class DataTrack final : public DiscTrack {
 public:
  using DiscTrack::DiscTrack;

  bool Open() override { return OpenSource(); }
  bool Read(void* buffer, uint32_t size, uint32_t* read) override {
    return source().Read(buffer, size, read);
  }
  bool Seek(uint64_t byte) override { return source().Seek(byte); }
  bool GetTrackInfo(TrackProperties& track) override { return source().GetTrackInfo(track); }
  TRACKMODE GetSourceTrackMode() override { return source().GetSourceTrackMode(); }
  PFileLocation GetDriveLocation() override { return source().GetDriveLocation(); }
};

// An audio track of the compilation, as long as its description says: the source's audio is read
// in pieces that its chain passes at once, and a source that ends early is followed by silence.
// The description is the item's, with its number, with indexes of no length left out and at
// least the 4 seconds that every audio track lasts.
class AudioTrack final : public DiscTrack {
 public:
  AudioTrack(CTransferItem& source, OpenTrackGuard& guard, uint8_t number)
      : DiscTrack(source, guard), number_(number) {}

  // Describes the track anew; false with an error entry when it cannot be written.
  bool Describe();

  bool Open() override;
  bool Read(void* buffer, uint32_t size, uint32_t* read) override;
  bool GetTrackInfo(TrackProperties& track) override;

 private:
  const uint8_t number_;
  uint64_t length_ = 0;  // bytes after the pause
  uint64_t position_ = 0;
  bool source_ended_ = false;
};

}  // namespace vorx::generator
