// The tracks of Video CDs and Super Video CDs: MPEG files, delivered as Mode 2 Form 2 sectors of
// 2336 bytes (an 8-byte CD-XA sub-header, 2324 MPEG bytes, 4 zero bytes).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audiovideo/vcd/mpeg_sector_reader.h"
#include "audiovideo/vcd/mpeg_stream_info.h"
#include "contracts/compilation/media_item.h"
#include "contracts/vcd/video_cd_engine.h"

namespace vorx {

class PFile;
class MpegSimpleReader;

enum class VideoStandard : int32_t { Pal = 0, Ntsc = 1 };

// A track of video. Items that keep their format ignore the video standard.
class CAbstractVideoItem : public CAbstractMediaItem {
 public:
  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::VideoItem || CAbstractMediaItem::IsKindOf(kind);
  }
  virtual void SetVideoStandard(VideoStandard /*standard*/) {}
};

// A Video CD track with the stream information of its MPEG file, and the view that the engine
// that lays out the disc's structures has of it.
class CVCDItem : public CAbstractVideoItem, public vcd_engine::IVideoItem {
 public:
  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::VideoCdItem || CAbstractVideoItem::IsKindOf(kind);
  }
  CTransferItem* GetNextItem() override { return next_; }
  void SetNextItem(CTransferItem* next) override { next_ = next; }

  const MpegStreamInfo& GetStreamInfo() const { return info_; }
  // The streams, as a Video CD's INFO file describes a track; 0 when nothing was scanned.
  uint8_t GetContentByte() override;

  // vcd_engine::IVideoItem; the items stay the compilation's.
  vcd_engine::InterfaceBase* GetInterface(int32_t id) override;
  void Destroy() override {}
  int32_t GetVersion() override { return 1; }
  void Reserved4() override {}
  uint32_t GetBlockCount() override { return SizeInBlocks(); }
  bool HasNumber() override { return HasTrackNumber(); }
  int32_t GetNumber() override { return GetTrackNumber(); }
  uint32_t GetIFrameCount() override;
  uint32_t GetIFrameSector(uint32_t index) override;
  uint32_t GetPlayingTime() override { return info_.iframes.PlayingTime(); }
  uint32_t GetIFrameTime(uint32_t index) override;
  uint32_t GetHeight() override { return info_.height; }
  void SetEngineValue(int32_t value) override { engine_value_ = value; }
  int32_t GetEngineValue() override { return engine_value_; }

 protected:
  virtual uint32_t SizeInBlocks() const = 0;

  MpegStreamInfo info_;

 private:
  CTransferItem* next_ = nullptr;
  int32_t engine_value_ = 0;
};

// One MPEG program stream, or a RIFF/CDXA copy of a Video CD track. A scan indexes its sectors and
// learns its streams; a burn reads it through the same index. One thread at a time.
class CVCDFileItem : public CVCDItem {
 public:
  // Blocks of silence around the MPEG sectors, which players need to start and stop.
  static constexpr uint32_t kFrontMargin = 30;
  static constexpr uint32_t kRearMargin = 60;
  static constexpr uint32_t kSectorSize = 2336;
  static constexpr int32_t kDefaultPause = 150;  // CD frames

  CVCDFileItem(std::u16string_view path, int32_t options);
  ~CVCDFileItem() override;

  // Whether the file begins as an MPEG program stream or as a RIFF/CDXA file does.
  static bool LooksLikeProgramStream(std::u16string_view path);

  std::u16string_view GetName() const override { return path_; }
  MediaKindTag GetKindTag() const override { return MediaKindTag::VcdFile; }
  bool IsPluginItem() const override { return false; }
  std::unique_ptr<CAbstractMediaItem> Clone() const override;

  // Indexes and scans the file. False, with an entry, for a file that cannot be read, cannot be
  // cut into Video CD sectors, or names no frame rate for its video. A stream that lacks what
  // players want (a system header for each MPEG-1 stream, a picture size, an audio rate) is
  // scanned as rebuilt into one packet per sector, and its information is marked as faulty.
  bool ScanSource() override;
  bool ScanSource(VideoScanProgress* progress);
  bool IsValid() const override { return info_.width != 0 || info_.sample_rate != 0; }

  bool Open() override;
  // Whole sectors only: size / 2336 of them. False at a read error.
  bool Read(void* buffer, uint32_t size, uint32_t* read) override;
  void Close() override;
  bool GetTrackInfo(TrackProperties& track) override;
  bool WantsCaching() override { return true; }

  std::u16string_view GetFileName() const override { return path_; }
  uint64_t GetDataSize() const override { return file_size_; }
  uint32_t GetSizeInBlocks() const override { return SizeInBlocks(); }

  // The time before the track, in CD frames; Invalid() for none.
  CRational GetPause() const { return pause_; }
  CRational GetLastPause() const { return last_pause_; }
  // The copy changes only for a value with a count.
  void SetPause(CRational pause);
  int32_t GetPauseFrames() override;

  // In video frames at the stream's frame rate.
  CRational GetDuration() const;
  uint64_t TimeToBytes(CRational duration) const override;
  CRational BytesToTime(uint64_t bytes) const override;
  CRational GetEffectiveStart() const override { return CRational::FromFrames(0, 1); }
  CRational GetEffectiveEnd() const override { return GetDuration(); }
  CRational GetStartPosition() const override { return pause_; }
  CRational GetEndPosition() const override { return last_pause_; }
  void SetPositions(CRational start) override { SetPause(start); }

  int32_t GetVideoOption() const { return options_; }
  int32_t SetVideoOption(int32_t options) { return options_ = options; }
  uint16_t* GetTrackNumberRef() { return &track_number_; }
  uint16_t GetTrackNumber16() override { return track_number_; }
  int32_t GetEntryPointSector(uint32_t index) override;
  uint32_t GetEntryPointCount() override { return static_cast<uint32_t>(entry_points_.size()); }
  // The frame count that an encoder plug-in read at construction, when one did.
  std::optional<int64_t> GetProbedFrameCount() const { return probed_frames_; }

  // Video that is first encoded into MPEG overrides these: whether it still must be, the
  // encoding into a temporary MPEG file within the progress's percentage range, and the removal
  // of that file.
  virtual bool NeedsEncoding() const { return false; }
  virtual bool Encode(VideoScanProgress* /*progress*/, int32_t /*first_percent*/,
                      int32_t /*last_percent*/) {
    return true;
  }
  virtual void DeleteTemporaryFile() {}

  // These have no meaning for video.
  bool PrepareFilters() override { return true; }
  bool ResetReader() override { return true; }
  bool PrepareRead() override { return true; }
  bool ReadTags() override { return false; }
  bool IsEmptyAudio() const override { return false; }
  std::u16string_view GetTitle() const override { return path_; }
  std::string GetISRC() const override { return {}; }
  void SetISRC(std::string_view /*isrc*/) override {}
  std::u16string_view GetCdTextPerformer() const override { return {}; }
  void SetCdTextPerformer(std::u16string_view /*performer*/) override {}
  std::u16string_view GetCdTextTitle() const override { return {}; }
  void SetCdTextTitle(std::u16string_view /*title*/) override {}

 protected:
  // For the placeholder, which has no file.
  struct NoFile {};
  CVCDFileItem(std::u16string_view path, NoFile);
  // For video that an encoder plug-in reads: the plug-in opens the file at once and tells its
  // frame count; where it cannot open the path but can open its short form, the item takes that.
  // A file that is read as it lies is never given to a plug-in, so it is not probed.
  struct ProbedByEncoder {};
  CVCDFileItem(std::u16string_view path, int32_t options, ProbedByEncoder);

  uint32_t SizeInBlocks() const override { return info_.sector_count + kFrontMargin + kRearMargin; }
  void SetTrackDescription();
  // The MPEG file that is scanned and read: the item's own, or the one made of it.
  virtual std::u16string_view GetReadPath() const { return path_; }

 private:
  // The 8-byte sub-header of sector `index` of a track of `blocks` blocks, whose MPEG sector
  // (outside the margins) is of `kind`.
  void WriteSubHeader(uint8_t* out, uint32_t index, uint32_t blocks, SectorKind kind) const;
  // Scans `file` again as the filter rebuilds it, for a stream that the track does not carry as
  // players want it; the track keeps its `sectors`.
  bool ScanThroughFilter(PFile& file, uint32_t sectors, VideoScanProgress* progress);

  std::u16string path_;
  int32_t options_ = 0;
  uint64_t file_size_ = 0;
  std::unique_ptr<PFile> file_;
  std::unique_ptr<MpegSimpleReader> reader_;
  std::vector<CRational> entry_points_;
  uint32_t sector_index_ = 0;
  std::vector<SectorKind> kinds_;  // of the sectors that one Read() delivers
  uint16_t track_number_ = 0;
  CRational pause_ = CRational::FromFrames(kDefaultPause);
  CRational last_pause_ = CRational::FromFrames(kDefaultPause);
  std::optional<int64_t> probed_frames_;
};

// Stands for the video of a compilation that has none.
class CVCDDummyItem : public CVCDFileItem {
 public:
  static constexpr std::u16string_view kName = u"<< dummy >>";
  static constexpr uint32_t kPlayBlocks = 300;

  CVCDDummyItem();

  bool ScanSource() override;
  bool Open() override { return true; }
  bool Read(void* buffer, uint32_t size, uint32_t* read) override;
  void Close() override {}
  int32_t GetNumber() override { return -1; }
};

}  // namespace vorx
