// The copy description that a disc copy hands the copy engine, and its items: one for each track
// of the source, read back through the engine's copy source.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contracts/compilation/copy_description.h"

namespace vorx {

class CCopyCompilation;

class CCopyItem final : public CTransferItem {
 public:
  CCopyItem(CCopyCompilation& owner, int32_t track_index, int32_t first_block)
      : owner_(owner), track_index_(track_index), first_block_(first_block) {}

  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::CopyItem; }
  std::u16string_view GetName() const override;

  bool Open() override;
  bool Read(void* buffer, uint32_t size, uint32_t* read) override;
  void Close() override;
  CTransferItem* GetNextItem() override;
  TRACKMODE GetSourceTrackMode() override { return properties().source_mode; }
  int32_t GetSessionNumber() override;
  PFileLocation GetDriveLocation() override;

  // Gives the track a pause of `blocks`; a pause that the previous audio track loses grows that
  // track's last index.
  bool SetPregapLength(uint32_t blocks);

  int32_t track_index() const { return track_index_; }
  int32_t first_block() const { return first_block_; }
  bool is_audio() const { return GetTrackModeDataKind(properties().mode) == TrackDataKind::Audio; }
  // The track and its pause begin with the blocks of index 0 when the track before is audio.
  bool delivers_pregap() const { return properties().delivers_pregap; }
  const TrackProperties& properties() const { return properties_; }
  TrackProperties& properties() { return properties_; }

  bool GetTrackInfo(TrackProperties& track) override {
    track = properties_;
    return true;
  }
  void SetTrackInfo(const TrackProperties& track) override { properties_ = track; }

 private:
  bool ReadSource(CopySource& source, uint8_t* buffer, uint32_t blocks);
  uint32_t TakeKept(uint8_t* buffer, uint32_t size);

  CCopyCompilation& owner_;
  const int32_t track_index_;
  const int32_t first_block_;  // of index 1
  TrackProperties properties_;
  int64_t position_ = 0;  // the next block to read
  int64_t end_ = 0;
  bool open_ = false;
  std::vector<uint8_t> kept_;  // the block that the last read ended in
  size_t kept_offset_ = 0;     // and what of it has been read
  mutable std::u16string name_;
};

class CCopyCompilation final : public CCopyDescription {
 public:
  static constexpr DISC_MEDIA_TYPE kInitialMedia = DISC_MEDIA_TYPE::CD;

  CCopyCompilation();

  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::CopyCompilation; }
  std::u16string_view GetName() const override { return u"COPYCOMPILATION"; }

  // Builds the items of one session, or of all (kAllSessions), from the copy source's records.
  CopyBuildResult BuildItemsForSession(int32_t session) override;
  // The items of the tracks that `record` and `cue` describe, numbered from `first_track_index`.
  CopyBuildResult BuildItemsFromDAO(const DaoInfoRecord* record,
                                    const std::vector<DaoLayoutInfo>* cue,
                                    int32_t first_track_index);
  CopyTrackLayout ClassifyTrackLayout() override;
  CTransferItem* GetFirstTransferItem() override { return GetItemForTrack(-1); }
  // -1 gives the first item; the others count from the first item's track index.
  CCopyItem* GetItemForTrack(int32_t track_index);
  size_t GetItemCount() const { return items_.size(); }

  int32_t GetWriteMode() const override { return write_mode_; }
  void SetWriteMode(int32_t value) { write_mode_ = value; }
  bool GetCloseDisc() const override { return close_disc_; }
  void SetCloseDisc(bool value) { close_disc_ = value; }
  void SetCopySource(CopySource* source) override { source_ = source; }
  CopySource* GetCopySource() const override { return source_; }
  const CopyOptions& GetReadOptions() const override { return read_options_; }
  void SetReadOptions(const CopyOptions& options) { read_options_ = options; }
  const CopyEngineRecord& GetSecondEngineRecord() const override { return engine_record_; }
  void SetSecondEngineRecord(const CopyEngineRecord& record) { engine_record_ = record; }
  void SetEngineValue(int32_t value) override { engine_value_ = value; }
  int32_t GetEngineValue() const { return engine_value_; }

 private:
  std::vector<std::unique_ptr<CCopyItem>> items_;  // in track order
  CopySource* source_ = nullptr;
  int32_t write_mode_ = 1;
  bool close_disc_ = true;
  CopyOptions read_options_;
  CopyEngineRecord engine_record_{1, 0, 0, 0};
  int32_t engine_value_ = 0;
};

// The read options before the caller's: every word 0 but the copy of index marks, the time-out
// and the size of a read.
CopyOptions InitCopyOptions();

}  // namespace vorx
