/*
 * Plans the writing of an audio CD and checks its tracks against what a recorder can do. The
 * planning methods add up or list what each item's GetTrackInfo() reports. CheckAgainstRecorder()
 * either collects problem bits or, with fix set, changes the items until they suit the recorder;
 * in track-at-once mode it leaves the pauses to CheckPausesTrackAtOnce(), which follows the items'
 * next-item links. CAPIAudioCompilation owns the items and must keep those links in step with its
 * vector, as the pause check would otherwise miss tracks.
 */
#include "audiovideo/audio/compilation/audio_compilation.h"

#include "contracts/drive/drive_driver.h"
#include "contracts/module_names.h"
#include "core/cd_text/cd_text_info.h"

namespace vorx {
namespace {

constexpr int32_t kStandardPause = 150;      // frames: 2 seconds
constexpr int32_t kLongestFirstPause = 225;  // 3 seconds
constexpr uint64_t kShortestTrack = 300;     // 4 seconds
constexpr uint64_t kAudioBlockSize = 2352;

// The pause questions name the track's mode and the one before it, which for the first is none.
constexpr int32_t PauseKey(TRACKMODE previous, TRACKMODE mode) {
  // The previous mode takes the upper 16 bits: modes 2 and 3 would give 2 × 65536 + 3 = 131075. A
  // mode has to fit into the lower 16 bits, or it would spill into the previous one.
  return static_cast<int32_t>(previous) << 16 | static_cast<int32_t>(mode);
}
constexpr int32_t kFirstPauseKey = PauseKey(TRM_ILLEGAL_MODE, TRM_AUDIO_NOPRE);
constexpr int32_t kLaterPauseKey = PauseKey(TRM_AUDIO_NOPRE, TRM_AUDIO_NOPRE);

int32_t PauseOf(const CAbstractAudioItem& item) { return item.GetPause().GetCount(); }
void SetPauseOf(CAbstractAudioItem& item, int32_t frames) {
  item.SetPause(CRational::FromFrames(frames));
}

bool AskPause(CDRDriver& driver, DriveProperty property, int32_t key, int32_t& frames) {
  // The same variable carries the question in and the answer out, so frames holds no usable pause
  // when this returns false.
  frames = key;
  return driver.QueryProperty(property, &frames) == DriveError::Ok;
}

}  // namespace

std::u16string CAudioCompilation::GetGeneratorLibraryName(const CTransferSettings*, CProgress*) {
  return kOtherGeneratorModule;
}

std::vector<CAbstractAudioItem*> CAudioCompilationImpl::Items() {
  std::vector<CAbstractAudioItem*> items;
  for (int32_t i = 0; i < GetItemCount(); ++i) {
    // Empty slots are skipped, so a position in this list can differ from the item's index. The
    // pointers are borrowed and hold only while the compilation keeps its items.
    if (CAbstractAudioItem* item = GetAudioItem(i)) items.push_back(item);
  }
  return items;
}

std::optional<CWriteProposal> CAudioCompilationImpl::GetWriteProposal() {
  const WriteMode mode = GetProposalMode();
  CWriteProposal proposal{.media = DISC_MEDIA_TYPE::CD,
                          .mode_value = static_cast<int32_t>(mode),
                          .incremental = mode != WriteMode::TrackAtOnce};
  CWriteProposalSession session;
  for (CAbstractAudioItem* item : Items()) {
    TrackProperties track;
    // One track without a description leaves the whole disc without a proposal.
    if (!item->GetTrackInfo(track)) return std::nullopt;
    session.track_modes.push_back(track.mode);
  }
  proposal.sessions.push_back(std::move(session));
  return proposal;
}

uint32_t CAudioCompilationImpl::GetTotalLengthInBlocks(bool& complete) {
  complete = true;
  uint64_t total = 0;
  for (CAbstractAudioItem* item : Items()) {
    TrackProperties track;
    // The minimum is tested without the pause, but the total includes it: a 150-frame pause before
    // 300 frames of audio adds 450, while the same pause before 299 frames adds nothing and clears
    // complete. The loop still goes on, so the total covers the tracks that are fit to write.
    if (!item->GetTrackInfo(track) || track.last_index < 1 ||
        SumIndexLengthsAfterIndex0(track) < kShortestTrack) {
      complete = false;
      continue;
    }
    total += SumIndexLengths(track);
  }
  return static_cast<uint32_t>(total);
}

std::optional<uint64_t> CAudioCompilationImpl::GetTotalSizeInBytes() {
  bool complete = false;
  const uint64_t blocks = GetTotalLengthInBlocks(complete);
  // A partial total is not handed out as a size. 450 complete blocks give 450 × 2352 = 1058400
  // bytes.
  if (!complete) return std::nullopt;
  return blocks * kAudioBlockSize;
}

std::optional<uint32_t> CAudioCompilationImpl::CheckAgainstRecorder(CDRDriver* driver,
                                                                    WriteMode mode,
                                                                    bool limit_first_pause,
                                                                    bool fix) {
  // No value means that the check could not be made; 0 means that no problem is left, either
  // because there was none or because it was mended.
  if (!driver) return std::nullopt;
  const std::vector<CAbstractAudioItem*> items = Items();

  // Outside track-at-once only the first track's pause is checked, and the recorder is not asked
  // anything.
  if (mode != WriteMode::TrackAtOnce) {
    if (items.empty()) return audio_problem::kNoTracks;
    CAbstractAudioItem& first = *items.front();
    const int32_t pause = PauseOf(first);
    const bool too_long = limit_first_pause && pause > kLongestFirstPause;
    if (pause >= kStandardPause && !too_long) return 0;
    if (!fix) return audio_problem::kFirstPause;
    // Moves the pause to the nearer bound: with the limit on, 300 frames become 225, and 100
    // become 150.
    SetPauseOf(first, too_long ? kLongestFirstPause : kStandardPause);
    return 0;
  }

  // A recorder that does not answer is taken to have none of the abilities.
  int32_t abilities = 0;
  if (driver->QueryProperty(DriveProperty::TaoAbilities, &abilities) != DriveError::Ok) {
    abilities = 0;
  }
  const std::optional<uint32_t> pauses =
      CheckPausesTrackAtOnce(*driver, abilities, limit_first_pause, fix);
  if (!pauses) return std::nullopt;
  uint32_t problems = *pauses;

  // Handles one ability: nothing happens if the recorder has it or no track needs it. Otherwise
  // the feature is removed from all tracks when fixing, or its problem bit is set.
  const auto check = [&](int32_t ability, uint32_t problem, bool present, auto mend) {
    if ((abilities & ability) != 0 || !present) return;
    if (fix) {
      (this->*mend)();
    } else {
      problems |= problem;
    }
  };
  check(tao_ability::kIndexMarks, audio_problem::kIndexMarks, HasIndexMarks(),
        &CAudioCompilationImpl::RemoveIndexMarks);
  check(tao_ability::kIsrc, audio_problem::kIsrc, HasISRC(), &CAudioCompilationImpl::ClearISRC);
  check(tao_ability::kTrackFlag, audio_problem::kTrackFlags, HasTrackFlag(),
        &CAudioCompilationImpl::ClearTrackFlags);
  return problems;
}

std::optional<uint32_t> CAudioCompilationImpl::CheckPausesTrackAtOnce(CDRDriver& driver,
                                                                      int32_t abilities,
                                                                      bool limit_first_pause,
                                                                      bool fix) {
  const std::vector<CAbstractAudioItem*> items = Items();
  const bool all_standard = std::ranges::all_of(
      items, [](const CAbstractAudioItem* item) { return PauseOf(*item) == kStandardPause; });
  // This also covers an empty compilation. With 150 frames everywhere the recorder's limits are
  // not queried.
  if (all_standard) return 0;

  uint32_t problems = 0;
  if ((abilities & tao_ability::kVariablePause) == 0) {
    if (fix) {
      // The loop below reads the pauses afresh, so it checks these new values against the
      // recorder's range.
      for (CAbstractAudioItem* item : items) SetPauseOf(*item, kStandardPause);
    } else {
      problems |= audio_problem::kPauses;
    }
  }

  bool first = true;
  // Follows the links instead of the list; a missing next item or one that is no audio item ends
  // the walk.
  for (CAbstractAudioItem* item = items.empty() ? nullptr : items.front(); item;
       item = dynamic_cast<CAbstractAudioItem*>(item->GetNextItem()), first = false) {
    const int32_t key = first ? kFirstPauseKey : kLaterPauseKey;
    int32_t shortest = 0;
    int32_t longest = 0;
    if (!AskPause(driver, DriveProperty::MinPause, key, shortest)) return std::nullopt;
    if (!AskPause(driver, DriveProperty::MaxPause, key, longest)) {
      return audio_problem::kFirstPause;
    }

    const int32_t pause = PauseOf(*item);
    const bool breaks_first =
        first && (pause < kStandardPause || (limit_first_pause && pause > kLongestFirstPause));
    const bool breaks_range = pause < shortest || pause > longest;
    if (fix) {
      // When fixing, the pause is brought into the recorder's range and no bit is set: with a
      // range of 150 to 225, a pause of 100 becomes 150 and one of 300 becomes 225.
      if (pause < shortest) SetPauseOf(*item, shortest);
      if (pause > longest) SetPauseOf(*item, longest);
    } else if (breaks_first) {
      problems |= audio_problem::kFirstPause;
    } else if (breaks_range) {
      problems |= audio_problem::kPauses;
    }
  }
  return problems;
}

bool CAudioCompilationImpl::HasIndexMarks() {
  // In the other modes the marks do not count as a problem, even if tracks have them.
  if (GetProposalMode() != WriteMode::TrackAtOnce) return false;
  return std::ranges::any_of(
      Items(), [](CAbstractAudioItem* item) { return !item->GetIndexMarks().empty(); });
}

void CAudioCompilationImpl::RemoveIndexMarks() {
  for (CAbstractAudioItem* item : Items()) item->SetIndexMarks({});
}

bool CAudioCompilationImpl::HasISRC() {
  return std::ranges::any_of(Items(),
                             [](CAbstractAudioItem* item) { return !item->GetISRC().empty(); });
}

void CAudioCompilationImpl::ClearISRC() {
  for (CAbstractAudioItem* item : Items()) item->SetISRC({});
}

bool CAudioCompilationImpl::HasTrackFlag() {
  return std::ranges::any_of(Items(), [](CAbstractAudioItem* item) {
    const int32_t* word = item->GetTrackFlagWord();
    // An item without a flag word counts as not flagged, and ClearTrackFlags() passes over it.
    return word && *word != 0;
  });
}

void CAudioCompilationImpl::ClearTrackFlags() {
  for (CAbstractAudioItem* item : Items()) {
    if (int32_t* word = item->GetTrackFlagWord()) *word = 0;
  }
}

CAbstractAudioItem* CAPIAudioCompilation::GetAudioItem(int32_t index) {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return items_[index].get();
}

bool CAPIAudioCompilation::InsertItem(int32_t index, std::unique_ptr<CAbstractAudioItem> item) {
  // An index equal to the count appends. On refusal the item is destroyed, since the caller has
  // already given it up.
  if (!item || index < 0 || index > GetItemCount()) return false;
  CAbstractAudioItem* inserted = item.get();
  items_.insert(items_.begin() + index, std::move(item));
  // Both links are set after the insertion, so index + 1 is the item that was pushed back; at the
  // end GetAudioItem() gives null, which closes the chain.
  inserted->SetNextItem(GetAudioItem(index + 1));
  if (index > 0) items_[index - 1]->SetNextItem(inserted);
  return true;
}

std::unique_ptr<CAbstractAudioItem> CAPIAudioCompilation::RemoveItem(int32_t index) {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  std::unique_ptr<CAbstractAudioItem> removed = std::move(items_[index]);
  items_.erase(items_.begin() + index);
  // After the erase, index names the item that followed the removed one, or nothing at the end, so
  // the predecessor skips the gap.
  if (index > 0) items_[index - 1]->SetNextItem(GetAudioItem(index));
  // The removed item now belongs to the caller and must not point back into this compilation.
  removed->SetNextItem(nullptr);
  return removed;
}

CAbstractCDTextInfo* CAPIAudioCompilation::GetCdTextInfo() {
  if (!cd_text_) return nullptr;
  CDTextInfo* texts = cd_text_->AsCDTextInfo();
  // Texts of another kind are returned as they are, without being filled from the items.
  if (!texts) return cd_text_;
  // Only tracks that exist on both sides are filled.
  const int32_t count = std::min(GetItemCount(), texts->GetTrackCount());
  for (int32_t track = 0; track < count; ++track) {
    const CAbstractAudioItem& item = *items_[track];
    // Texts already present win over the item's own. The gaps are filled in the stored object
    // itself, not in a copy.
    if (texts->GetTrackArtist(track).empty()) texts->SetTrackArtist(track, item.GetTrackArtist());
    if (texts->GetTrackTitle(track).empty()) texts->SetTrackTitle(track, item.GetTrackTitle());
  }
  return cd_text_;
}

}  // namespace vorx
