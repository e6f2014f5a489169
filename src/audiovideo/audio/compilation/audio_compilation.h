// The description of an audio CD: its tracks, the settings of its burn and its CD-TEXT.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audiovideo/audio/audio_item.h"
#include "contracts/burn/transfer.h"
#include "contracts/compilation/media_item.h"
#include "core/recorders/burn_settings.h"

namespace vorx {

class CDRDriver;

// What a recorder cannot write of the tracks, as CheckAgainstRecorder() reports it.
namespace audio_problem {
inline constexpr uint32_t kFirstPause = 0x01;  // the first track's pause is not 2 to 3 seconds
inline constexpr uint32_t kPauses = 0x02;      // a pause the recorder cannot write
inline constexpr uint32_t kIndexMarks = 0x04;
inline constexpr uint32_t kIsrc = 0x08;
inline constexpr uint32_t kTrackFlags = 0x10;
inline constexpr uint32_t kNoTracks = 0x20;
}  // namespace audio_problem

class CAudioCompilation : public CGeneratorCompilation {
 public:
  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::AudioCompilation || CGeneratorCompilation::IsKindOf(kind);
  }
  std::u16string_view GetName() const override { return u"Audio Compilation"; }
  int32_t GetSessionCloseMode() override { return 1; }
  std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress*) override;
};

// The checks of a list of audio tracks against a recorder, and what it proposes to write. Used on
// the thread that burns.
class CAudioCompilationImpl : public CAudioCompilation {
 public:
  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::AudioCompilationImpl || CAudioCompilation::IsKindOf(kind);
  }

  virtual CAbstractAudioItem* GetAudioItem(int32_t index) = 0;  // null past the end
  // Zero for track-at-once.
  virtual WriteMode GetProposalMode() = 0;

  // One session of the tracks' modes on a CD; none when a track has no description.
  std::optional<CWriteProposal> GetWriteProposal() override;
  // The tracks with their pauses, in CD frames. A track without a description, without index 1
  // or shorter than 4 seconds is not counted, and makes `complete` false.
  uint32_t GetTotalLengthInBlocks(bool& complete);
  // Of CD audio; nothing when a track was not counted.
  std::optional<uint64_t> GetTotalSizeInBytes();

  // The problems (audio_problem bits) of writing the tracks in `mode` with the recorder of
  // `driver`; with `fix` the tracks are changed instead, and those problems are not reported.
  // With `limit_first_pause` the first pause may not pass 3 seconds. Nothing when there is no
  // driver or it cannot say what pauses it writes: that is no problem that a fix could mend.
  std::optional<uint32_t> CheckAgainstRecorder(CDRDriver* driver, WriteMode mode,
                                               bool limit_first_pause, bool fix);

  bool HasIndexMarks();  // track-at-once only
  void RemoveIndexMarks();
  bool HasISRC();
  void ClearISRC();
  bool HasTrackFlag();
  void ClearTrackFlags();

 private:
  std::vector<CAbstractAudioItem*> Items();
  std::optional<uint32_t> CheckPausesTrackAtOnce(CDRDriver& driver, int32_t abilities,
                                                 bool limit_first_pause, bool fix);
};

// The compilation that a burn builds from a caller's records. It owns its tracks, not the CD-TEXT.
class CAPIAudioCompilation : public CAudioCompilationImpl {
 public:
  explicit CAPIAudioCompilation(CAbstractCDTextInfo* cd_text) : cd_text_(cd_text) {}

  bool IsIncrementalWrite() override { return GetProposalMode() != WriteMode::TrackAtOnce; }
  WriteMode GetProposalMode() override { return settings_.write_mode; }

  int32_t GetItemCount() override { return static_cast<int32_t>(items_.size()); }
  CTransferItem* GetItem(int32_t index) override { return GetAudioItem(index); }
  CAbstractAudioItem* GetAudioItem(int32_t index) override;
  // Fills in the titles and performers that the CD-TEXT lacks from the tracks. Null for none.
  CAbstractCDTextInfo* GetCdTextInfo() override;

  // Links the track between its neighbours. False for an index past the end.
  bool InsertItem(int32_t index, std::unique_ptr<CAbstractAudioItem> item);
  // Links its neighbours to each other. Null for an index past the end.
  std::unique_ptr<CAbstractAudioItem> RemoveItem(int32_t index);
  // Null for none; it must outlive the burn.
  void SetCdText(CAbstractCDTextInfo* cd_text) { cd_text_ = cd_text; }

  BurnSettings& GetBurnSettings() { return settings_; }

 private:
  std::vector<std::unique_ptr<CAbstractAudioItem>> items_;
  BurnSettings settings_;
  CAbstractCDTextInfo* cd_text_;
};

}  // namespace vorx
