// kelcdcopy: the tracks of a disc copy, read from the disc in the source drive as they are written.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "contracts/burn/generator.h"
#include "contracts/compilation/copy_description.h"
#include "modules/cdcopy/source_disc.h"
#include "support/errors/disc_copy_error.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx::cdcopy {
namespace {

constexpr std::u16string_view kSource = u"CopyEngine";
// The user data of one data block. ReadRun also tells data from audio by this size.
constexpr uint32_t kDataBlockSize = 2048;
constexpr uint32_t kBlocksPerUnit = 16;
constexpr int32_t kMillisecondsPerSecond = 1000;
// The track number by which a CD's Q channel and cue sheets name the lead-out.
constexpr uint8_t kLeadOut = 0xAA;
constexpr uint8_t kAdrPosition = 0x01;

const char16_t* BuildFailureText(CopyBuildResult result) {
  switch (result) {
    case CopyBuildResult::NoTrack: return u"The source names no track.";
    case CopyBuildResult::NoMemory: return u"There is no memory for a track.";
    default: return u"The source's layout is missing.";
  }
}

// The source as the copy description's items read it.
class DriveSource final : public CopySource {
 public:
  // The driver is only borrowed and must outlive this object, whose destructor may still call it;
  // the disc and the options are its own.
  DriveSource(CDRDriver& driver, SourceDisc disc, const CopyOptions& options)
      : driver_(driver), disc_(std::move(disc)), options_(options) {}
  ~DriveSource() override { SelectAudio(false); }

  // Items address blocks as the source disc does, so nothing is translated.
  int32_t QueryAddress(int32_t first_block) override { return first_block; }
  int32_t ReadBlocks(void* buffer, int32_t first_block, uint32_t count,
                     uint32_t block_size) override;
  const CTrackInfo* GetDiscInfo() override { return disc_.info.get(); }
  PFileLocation GetDriveLocation() override { return {}; }
  int32_t OpenTrack(int32_t track_index) override { return HasTrack(track_index) ? 0 : -1; }
  void CloseTrack(int32_t) override {}
  int32_t GetDaoRecord(int32_t session, DaoInfoRecord& record) override;
  int32_t GetCueRecords(int32_t session, std::vector<DaoLayoutInfo>& cue) override;
  int32_t GetSessionNumber(int32_t track_index) override {
    return HasTrack(track_index) ? disc_.tracks[static_cast<size_t>(track_index)].session : 1;
  }
  int32_t GetFirstTrackIndex(int32_t session) override;

  const SourceDisc& disc() const { return disc_; }

 private:
  // An index is a place in disc_.tracks, counted from 0, not a track number: on a disc that begins
  // with track 5, index 0 is track 5.
  bool HasTrack(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < disc_.tracks.size();
  }
  bool InSession(const SourceTrack& track, int32_t session) const {
    return session == kAllSessions || track.session == session;
  }
  // Audio is read in blocks of its own size, with READ CD.
  DriveError ReadRun(void* buffer, int32_t block, uint32_t count, uint32_t block_size) {
    // The block size picks the command: 2048 means a plain data read, which needs the audio mode
    // left first; any other size is read as audio.
    if (block_size == kDataBlockSize) {
      SelectAudio(false);
      return driver_.ReadSectors(buffer, block, count);
    }
    SelectAudio(true);
    return driver_.ReadSectorsAlt(buffer, block, count);
  }
  void SelectAudio(bool audio) {
    // The remembered mode spares a mode switch for every run of the same kind. If selecting audio
    // fails, the flag stays false and the next audio run tries again.
    if (audio == audio_selected_) return;
    const ScopedErrorRollback quiet;
    if (audio) {
      audio_selected_ = driver_.SelectReadMode(TRM_AUDIO_NOPRE) == DriveError::Ok;
    } else {
      driver_.LeaveReadMode();
      audio_selected_ = false;
    }
  }
  bool ReadBlockByBlock(uint8_t* buffer, int32_t first_block, uint32_t count, uint32_t block_size);

  CDRDriver& driver_;
  const SourceDisc disc_;
  const CopyOptions options_;
  bool audio_selected_ = false;
};

int32_t DriveSource::ReadBlocks(void* buffer, int32_t first_block, uint32_t count,
                                uint32_t block_size) {
  // The option counts units of 16 blocks, and 0 is taken as 1. With 4, a request for 150 blocks is
  // read in runs of 64, 64 and 22.
  const uint32_t unit = std::max(options_[copy_option::kReadUnitsOf16Blocks], 1u) * kBlocksPerUnit;
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (uint32_t done = 0; done < count;) {
    const uint32_t run = std::min(unit, count - done);
    const int32_t block = first_block + static_cast<int32_t>(done);
    // Widened before multiplying, so the byte offset is not computed in 32 bits.
    uint8_t* target = bytes + size_t{done} * block_size;
    bool read = false;
    {
      // The guard ends with this block, before the single-block pass, so it does not cover the
      // entries which that pass adds.
      const ScopedErrorRollback quiet;
      read = ReadRun(target, block, run, block_size) == DriveError::Ok;
    }
    // A failed run is read again from its first block, one block at a time, which overwrites
    // whatever the run left in the buffer.
    if (!read && !ReadBlockByBlock(target, block, run, block_size)) return -1;
    done += run;
  }
  return 0;
}

// Finds the block to blame. A data block that stays unreadable may be copied as zeros.
bool DriveSource::ReadBlockByBlock(uint8_t* buffer, int32_t first_block, uint32_t count,
                                   uint32_t block_size) {
  // The first try is not a retry: a setting of 3 allows four reads of a block, and 0 still allows
  // one.
  const uint32_t tries = options_[copy_option::kReadRetries] + 1;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t block = first_block + static_cast<int32_t>(i);
    uint8_t* target = buffer + size_t{i} * block_size;
    DriveError error = DriveError::Ok;
    for (uint32_t attempt = 0; attempt < tries; ++attempt) {
      // One guard for each attempt; the entries for a block that stays unreadable are added after
      // the loop, outside it.
      const ScopedErrorRollback quiet;
      error = ReadRun(target, block, 1, block_size);
      if (error == DriveError::Ok) break;
    }
    if (error == DriveError::Ok) continue;
    const bool as_lba = !disc_.is_cd;
    // Zeros stand in for data blocks only; an unreadable audio block ends the copy even with this
    // option set. After filling, the pass goes on and can still succeed, so the added entry is
    // what records the gap.
    if (options_[copy_option::kIgnoreReadErrors] && block_size == kDataBlockSize) {
      std::fill_n(target, block_size, uint8_t{0});
      ERRAdd(CDiscCopyError(kSource, __LINE__, cd_copy_code::kEdcEccError, block, as_lba));
      continue;
    }
    driver_.ReportError(kSource, __LINE__, error);
    ERRAdd(CDiscCopyError(kSource, __LINE__, cd_copy_code::kUnrecoverableReadError, block, as_lba));
    return false;
  }
  return true;
}

int32_t DriveSource::GetDaoRecord(int32_t session, DaoInfoRecord& record) {
  const bool copy_codes = options_[copy_option::kCopyIsrcAndCatalogNumber] != 0;
  if (copy_codes) {
    std::ranges::copy_n(disc_.catalog_number.begin(),
                        std::min(disc_.catalog_number.size(), record.catalog_number.size()),
                        record.catalog_number.begin());
  }
  // Counts the tracks of the wanted session, so the record's array fills from 0 while first_track
  // and last_track keep the disc's numbers. A session with tracks 13 and 14 fills entries 0 and 1
  // and reports 13 to 14.
  size_t entry = 0;
  for (const SourceTrack& track : disc_.tracks) {
    if (!InSession(track, session)) continue;
    // A further track would land past the end of the record's array, so the call fails instead.
    if (entry == DaoInfoRecord::kMaxTracks) return -1;
    if (entry == 0) record.first_track = static_cast<uint8_t>(track.number);
    record.last_track = static_cast<uint8_t>(track.number);
    DaoInfoRecord::Track& target = record.tracks[entry++];
    target.mode = static_cast<uint8_t>(track.mode);
    target.block_size = static_cast<uint16_t>(GetTrackModeBlockSize(track.mode));
    target.first_index = 1;
    // index_starts begins with index 2, so two entries make 3 the last index, and none make it 1.
    target.last_index = static_cast<uint8_t>(track.index_starts.size() + 1);
    if (copy_codes) {
      std::ranges::copy_n(track.isrc.begin(), std::min(track.isrc.size(), target.isrc.size()),
                          target.isrc.begin());
    }
  }
  return entry == 0 ? -1 : 0;
}

int32_t DriveSource::GetCueRecords(int32_t session, std::vector<DaoLayoutInfo>& cue) {
  cue.clear();
  for (size_t i = 0; i < disc_.tracks.size(); ++i) {
    const SourceTrack& track = disc_.tracks[i];
    if (!InSession(track, session)) continue;
    // Control takes the high four bits and the address type the low four: control 4 gives 0x41.
    const auto control_adr = static_cast<uint8_t>(track.control << 4 | kAdrPosition);
    const auto number = static_cast<uint32_t>(track.number);
    // The pause becomes index 0, placed before the track's start: a start of 10000 with a pause of
    // 150 gives 9850. Without a pause there is no such record.
    if (track.pregap > 0) {
      cue.push_back(
          InitCueRecord(control_adr, number, 0, track.start - static_cast<int32_t>(track.pregap)));
    }
    cue.push_back(InitCueRecord(control_adr, number, 1, track.start));
    uint32_t index = 2;
    for (const int32_t start : track.index_starts) {
      cue.push_back(InitCueRecord(control_adr, number, index++, start));
    }
    // Compares neighbours, so the tracks of one session must stand together in the list.
    const bool ends_session =
        i + 1 == disc_.tracks.size() || disc_.tracks[i + 1].session != track.session;
    if (ends_session) {
      // The lead-out begins right behind the session's last track: start 20000 with 5000 blocks
      // gives 25000.
      cue.push_back(InitCueRecord(control_adr, kLeadOut, 1, track.start + track.blocks));
    }
  }
  return cue.empty() ? -1 : 0;
}

// Returns 0 also when no track is in the session, so the result alone does not prove that there is
// one.
int32_t DriveSource::GetFirstTrackIndex(int32_t session) {
  for (size_t i = 0; i < disc_.tracks.size(); ++i) {
    if (InSession(disc_.tracks[i], session)) return static_cast<int32_t>(i);
  }
  return 0;
}

// Runs as Init, Begin, then the getters, then End. Begin analyses the disc and creates source_;
// while that is null the getters answer with null, empty values or one session. The items read
// their blocks through source_, so they can be used only until End.
class CopyEngine final : public CAbstractGenerator {
 public:
  ~CopyEngine() override { End(); }

  bool Init(CProgress* progress, CCompilation& compilation,
            const CTransferSettings& settings) override;
  bool Begin() override;
  CTransferItem* GetFirstItem() override {
    return source_ ? description_->GetFirstTransferItem() : nullptr;
  }
  int32_t GetSessionCount() override {
    // Takes the last track's session as the count, which relies on the list being in session
    // order.
    return source_ && !source_->disc().tracks.empty() ? source_->disc().tracks.back().session : 1;
  }
  std::string GetCatalogNumber() override {
    return source_ && CopiesCodes() ? source_->disc().catalog_number : std::string();
  }
  std::vector<uint8_t> GetCdTextPacks() override {
    return source_ && description_->GetReadOptions()[copy_option::kCopyCdText]
               ? source_->disc().cd_text
               : std::vector<uint8_t>();
  }
  void End() override;

 private:
  bool CopiesCodes() const {
    return description_->GetReadOptions()[copy_option::kCopyIsrcAndCatalogNumber] != 0;
  }
  bool Build(int32_t session);
  bool CheckCdLayout();

  // This and description_ come from the compilation in Init; they are borrowed and never deleted
  // here.
  CDRDriver* driver_ = nullptr;
  CCopyDescription* description_ = nullptr;
  // The description is handed a plain pointer to this object, so it must be told before the object
  // goes away.
  std::unique_ptr<DriveSource> source_;
};

bool CopyEngine::Init(CProgress*, CCompilation& compilation, const CTransferSettings&) {
  // Drops what an earlier run left, so that the engine can be initialised again.
  End();
  driver_ = compilation.GetSourceDisc();
  description_ = compilation.GetCopyCompilation();
  if (!driver_ || !description_) {
    AddVisibleError(u"This generator writes only copies of a disc in a source drive.");
    return false;
  }
  return true;
}

bool CopyEngine::Begin() {
  if (!driver_ || !description_) return false;
  const CopyOptions& options = description_->GetReadOptions();
  {
    const ScopedErrorRollback quiet;
    // The option is in seconds and the driver is given milliseconds: 30 becomes 30000.
    driver_->SetTimeout(static_cast<int32_t>(options[copy_option::kReadTimeoutSeconds]) *
                        kMillisecondsPerSecond);
  }
  std::optional<SourceDisc> disc = AnalyseSourceDisc(*driver_, options);
  if (!disc) return false;
  if (disc->info->GetProtectionSystem() != 0) {
    ERRAdd(CDiscCopyError(kSource, __LINE__, cd_copy_code::kCopyProtected));
    return false;
  }
  // Must come before the disc is moved into the source below.
  if (description_->GetSecondEngineRecord()[copy_engine_record::kReportAnalysis]) {
    CDiscCopyError results(kSource, __LINE__, cd_copy_code::kAnalysisResults);
    for (const std::u16string& line : DescribeSourceDisc(*disc)) results.AddLine(line);
    ERRAdd(results);
  }
  source_ = std::make_unique<DriveSource>(*driver_, std::move(*disc), options);
  // The source is set before any build, because the items are built from it.
  description_->SetCopySource(source_.get());
  // The CD check builds the items of one session at a time, so the build over all sessions has to
  // come last: it is the one that GetFirstItem follows.
  if ((source_->disc().is_cd && !CheckCdLayout()) || !Build(kAllSessions)) {
    // End also forgets the driver and the description, so after a failure here Begin needs a new
    // Init; after a failed analysis it can be called again directly.
    End();
    return false;
  }
  return true;
}

bool CopyEngine::Build(int32_t session) {
  const CopyBuildResult result = description_->BuildItemsForSession(session);
  if (result == CopyBuildResult::Built) return true;
  ERRAdd(CDiscCopyError(kSource, __LINE__, cd_copy_code::kBuildingItemFailed,
                        BuildFailureText(result)));
  return false;
}

// Each session of a CD on its own: its audio is written with a cue sheet, which keeps unusual
// pauses, but a layout that only raw writing keeps cannot be copied.
bool CopyEngine::CheckCdLayout() {
  for (int32_t session = 1; session <= GetSessionCount(); ++session) {
    // The classification below is asked for after this session's items are built, so the two calls
    // must keep this order.
    if (!Build(session)) return false;
    switch (description_->ClassifyTrackLayout()) {
      case CopyTrackLayout::NoTracks:
        ERRAdd(CDiscCopyError(kSource, __LINE__, cd_copy_code::kInvalidTrackInfo));
        return false;
      case CopyTrackLayout::NeedsRaw:
        ERRAdd(CDiscCopyError(kSource, __LINE__, cd_copy_code::kCannotPlaceTrack));
        return false;
      default: break;
    }
  }
  return true;
}

void CopyEngine::End() {
  if (description_) {
    // The description lets go of the source before it is destroyed; the other order would leave it
    // a dangling pointer. The source's destructor may still use the drive, so the driver must
    // exist until then. Calling End twice does no harm.
    description_->SetCopySource(nullptr);
  }
  source_.reset();
  driver_ = nullptr;
  description_ = nullptr;
}

}  // namespace
}  // namespace vorx::cdcopy

extern "C" vorx::CAbstractGenerator* OpenGenerator() {
  // Null when there is no memory; otherwise the caller takes over the object.
  return new (std::nothrow) vorx::cdcopy::CopyEngine;
}
