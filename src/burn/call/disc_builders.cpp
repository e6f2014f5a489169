// The builders of audio, mixed-mode and free-style discs, and of data discs from the same records.
#include <cstring>
#include <optional>

#include "audiovideo/audio/compilation/mixed_mode_compilation.h"
#include "audiovideo/audio/plug_audio_item.h"
#include "burn/call/callback_audio_items.h"
#include "burn/call/compilation_builder.h"
#include "compilation/data/track_conversion.h"
#include "compilation/tracks/import_info.h"
#include "core/api/vorx_api.h"
#include "core/cd_text/cd_text_info.h"
#include "core/cd_text/multibyte_cd_text_info.h"
#include "core/errors/error_texts.h"
#include "core/versions/interface_version.h"
#include "foundation/bytes/endian.h"
#include "platform/code_page.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

// A CD has at most 99 tracks.
constexpr uint32_t kMaxTracks = 99;

// Older callers' tracks began where a later field is now. There a record may lie off the alignment
// that its pointers need on a 64-bit system, so it is copied out.
template <typename Record>
Record CopyTrack(const void* first, uint32_t index) {
  Record track;
  // The offset is counted in whole records: track 2 of a 40-byte record is read from byte 80.
  // Record must be trivially copyable, as only its bytes are taken; pointers in the copy still
  // lead to the caller's memory.
  std::memcpy(&track, static_cast<const std::byte*>(first) + size_t{index} * sizeof track,
              sizeof track);
  return track;
}
// No CD-TEXT for these.
constexpr VORX_MEDIA_TYPE kMediaWithoutCdText = VORX_MEDIA_DVD_ANY;
// Given to both the plain texts and the multibyte ones in ChooseCdText, so that the two describe
// the same block.
constexpr CdTextBlockInfo kJapaneseBlock{
    .language = 0x69, .character_code = 0x80, .double_byte = true};
constexpr uint8_t kDataControl = 4;  // of the Q sub-channel: a data track
constexpr uint8_t kAudioControl = 0;

// An entry of the caller's cross-fade list (VORX_OPTION_CROSS_FADES): its size in bytes, then the
// length of the fade into its track in CD frames.
constexpr size_t kCrossFadeEntrySizeOffset = 0;
// Both fields are read as little-endian 32-bit numbers from raw bytes, so an entry needs no
// alignment.
constexpr size_t kCrossFadeLengthOffset = 4;

// The problem bits go to the user dialog as they are, without translation, so the internal values
// have to equal the public ones.
static_assert(audio_problem::kFirstPause == VORX_AUDIO_PROBLEM_FIRST_PAUSE &&
              audio_problem::kPauses == VORX_AUDIO_PROBLEM_PAUSES &&
              audio_problem::kIndexMarks == VORX_AUDIO_PROBLEM_INDEX_MARKS &&
              audio_problem::kIsrc == VORX_AUDIO_PROBLEM_ISRC &&
              audio_problem::kTrackFlags == VORX_AUDIO_PROBLEM_TRACK_FLAGS &&
              audio_problem::kNoTracks == VORX_AUDIO_PROBLEM_NO_TRACKS);

// Callers before this version have no media field in their record. It decides where DiscBuilder
// finds the tracks and whether Build may apply the medium of the request.
constexpr InterfaceVersion kFirstWithMedia{5, 5, 4, 3};
// The same kind of boundary for the container field of the free-style record, which also moves the
// start of its tracks.
constexpr InterfaceVersion kFirstWithContainer{5, 5, 9, 1};

// Returns false so that a caller can report and give up in one statement; the line is passed in so
// that the entry names the place of the failure and not this helper.
bool Fail(std::u16string_view text, int32_t line) {
  AddTextError(text, kApiErrorSource, line);
  return false;
}

// The inline name, or the one it points to when its first byte is 0.
std::u16string FileNameOf(const VORX_DATA_EXCHANGE& source) {
  const char* inline_name = source.data.file_name;
  // The inline characters are taken only when the first one is set, and the scan for their end
  // stops at the size of the data field, so a name that fills it needs no terminator.
  if (inline_name[0] == 0) return AnsiPtrToWString(source.data.long_file_name.name);
  return ConvertToWide(std::string_view(inline_name, strnlen(inline_name, sizeof(source.data))));
}

// More marks than the record has room for would be read from past it.
bool CheckIndexCount(uint32_t count, uint32_t track) {
  // The message counts tracks from 1, so index 0 is reported as track 1.
  if (count <= VORX_MAX_INDEX_MARKS) return true;
  return Fail(FormatStringW(u"Track %u has %u index marks, more than the %u that a track may have",
                            track + 1, count, uint32_t{VORX_MAX_INDEX_MARKS}),
              __LINE__);
}

// Raw files are left out on purpose of the list: they hold no audio format to decode, and
// FreeStyleBuilder makes their items itself.
bool IsFileSource(int32_t kind) {
  return kind == VORX_EXCHANGE_WAV_FILE || kind == VORX_EXCHANGE_ENCODED_FILE ||
         kind == VORX_EXCHANGE_AUDIO_FILE;
}

// What the two records share.
struct DiscFields {
  const char* performer;
  const char* title;
  CVorxIsoTrack* iso_track;
  VORX_BOOL mixed_mode;
  CAPISessionVolumeInfo* session;
  uint32_t track_count;
  // Stays null unless the record has such a field and the caller's version knows it.
  void* container = nullptr;
  uint32_t iso_flags = 0;
};

// One track as either record gives it.
struct TrackFields {
  uint32_t pause;
  const char* title;
  const char* performer;
};

// Does the whole build for both records. A derived class supplies the common fields up front, then
// the track texts and the items when Build asks for them. The parts of the disc are members, and
// the result of Build points into them, so the builder must live until the burn is over.
class AudioDiscBuilder : public CompilationBuilder {
 public:
  // The fields are copied, because the derived constructors pass a temporary.
  AudioDiscBuilder(const BurnRequest& request, const DiscFields& fields)
      : request_(request), fields_(fields), data_(request.progress) {}

  ~AudioDiscBuilder() override {
    if (container_) container_->GetCompilation().SetProgress(nullptr);
  }

  bool RecognizesRecord() override {
    // A record without a container is nothing to refuse: its data part, if it has one, comes from
    // the track or the session.
    if (!fields_.container) return true;
    container_ = CompilationContainer::From(fields_.container);
    if (!container_) AddTextError(u"Unknown compilation format", kApiErrorSource, __LINE__);
    return container_ != nullptr;
  }

  uint32_t AdjustFlags(uint32_t flags) const override {
    // CD-TEXT lies in the lead-in, which is supplied by the host only when the disc is written at
    // once, so it decides the mode before the medium does.
    return flags & VORX_BURN_CD_TEXT ? flags | VORX_BURN_DISC_AT_ONCE
                                     : WithModeFor(request_.media, flags);
  }

  bool WasAborted() const override { return aborted_; }

  BuiltCompilation Build(BurnSettings& settings) override {
    // Comes first, so that the later steps work with at most 99 tracks: 99 pass here, 100 are
    // refused.
    if (fields_.track_count > kMaxTracks) {
      Fail(FormatStringW(u"%u tracks were given, but a CD holds at most %u", fields_.track_count,
                         kMaxTracks),
           __LINE__);
      return {};
    }
    // The texts have to be complete before this, since the compilation is constructed with them.
    // The data part comes after it, because a mixed-mode disc refers to the audio part.
    audio_.emplace(ChooseCdText());
    audio_->GetBurnSettings() = settings;
    // Points at the copy inside audio_, so a write mode that is changed later in the checks also
    // reaches the burn.
    BuiltCompilation built{.settings = &audio_->GetBurnSettings()};
    if (!BuildDataPart(built)) return {};
    // Nothing was set when there is no data part, and the audio tracks are then the whole disc.
    if (!built.compilation) built.compilation = &*audio_;
    if (ExpectedVersion() >= kFirstWithMedia) SetMedia(request_, *built.compilation);
    if (!AddItems(*audio_)) return {};

    // Has to follow SetMedia, which may change the mask that is read here.
    request_.driver.SetProperty(DriveProperty::MediumFilter,
                                static_cast<int32_t>(built.compilation->GetMediumTypeMask()));
    // Runs after AddItems, as it judges the finished tracks. Without audio tracks beside the data
    // there is nothing to judge.
    if (!IsDataOnly() && !CheckAgainstRecorder()) return {};
    built.stamp = fields_.session ? fields_.session->stamp.get() : nullptr;
    return built;
  }

 protected:
  bool HasDataPart() const {
    // The version is tested again here because an older caller's record has track data where the
    // container would be.
    const bool container = fields_.container && ExpectedVersion() >= kFirstWithContainer;
    return fields_.iso_track || container;
  }
  // The data part is everything that is burned.
  bool IsDataOnly() const { return HasDataPart() && fields_.track_count == 0; }

  // The tracks' titles and performers, in order, for those tracks that have CD-TEXT.
  virtual void AddTrackTexts(CDTextInfo& texts) = 0;
  // False, after an error entry, when a track cannot be made.
  virtual bool AddItems(CAPIAudioCompilation& audio) = 0;

  // Appends the item and gives it what the tracks of both records have.
  // Also the caller's index marks; at most VORX_MAX_INDEX_MARKS.
  bool AddItem(CAPIAudioCompilation& audio, std::unique_ptr<CAbstractAudioItem> item,
               uint32_t index, const TrackFields& track, const std::vector<CRational>& marks) {
    // Covers the derived classes' MakeItem, which returns null for a source kind that it does not
    // know.
    if (!item) return Fail(u"Failed to create audio item", __LINE__);
    // The reference stays usable after the move, because the compilation takes over the object
    // itself and does not make a new one.
    CAbstractAudioItem& added = *item;
    if (!audio.InsertItem(audio.GetItemCount(), std::move(item))) {
      return Fail(u"Failed to insert audio item in compilation", __LINE__);
    }
    // The item is already in the compilation when this fails; Build then gives up as a whole, so
    // it is not taken out again.
    if (!added.ScanSource() || !added.IsValid())
      return Fail(u"Failed to init audio item", __LINE__);
    added.SetPause(CRational::FromFrames(static_cast<int32_t>(track.pause)));
    if (track.performer) added.SetTrackArtist(AnsiPtrToWString(track.performer));
    if (track.title) added.SetTrackTitle(AnsiPtrToWString(track.title));
    // The caller's index starts at 0 and track numbers start at 1, so index 0 becomes track 1.
    const int32_t number = static_cast<int32_t>(index) + 1;
    added.SetTrackNumber(number);
    // A decoded item holds a second track number of its own, which has to be set to the same
    // value.
    if (auto* decoded = dynamic_cast<CPlugAudioItem*>(&added)) {
      *decoded->GetTrackNumberRef() = static_cast<uint16_t>(number);
    }
    // The count was checked against the record's room for marks.
    added.SetIndexMarks(marks);
    return true;
  }

  // Every file, WAV included, is decoded through the audio plug-ins.
  static std::unique_ptr<CAbstractAudioItem> MakeFileItem(const VORX_DATA_EXCHANGE& source) {
    return std::make_unique<CPlugAudioItem>(FileNameOf(source));
  }

 private:
  CAbstractCDTextInfo* ChooseCdText() {
    // The texts are gathered even when they turn out not to be wanted; the decision only affects
    // which pointer is returned.
    texts_.Reset();
    texts_.SetAlbumTexts(AnsiPtrToWString(fields_.title), AnsiPtrToWString(fields_.performer));
    AddTrackTexts(texts_);
    // All three must hold: the caller asks for it, the medium can have it and the recorder can
    // write it. A recorder without CD-TEXT gets the disc without texts and not an error.
    const bool wanted = (request_.flags & VORX_BURN_CD_TEXT) &&
                        (request_.media & kMediaWithoutCdText) == 0 &&
                        request_.driver.GetProperty(DriveProperty::CdTextWriting) != 0;
    if (!wanted) return nullptr;
    if (!(request_.flags & VORX_BURN_JAPANESE_CD_TEXT)) return &texts_;
    texts_.SetBlockInfo(kJapaneseBlock);
    multibyte_.SetBlockInfo(kJapaneseBlock);
    // Must come after the tracks were added, since it fills the multibyte texts from the plain
    // ones.
    multibyte_.FillFrom(&texts_);
    return &multibyte_;
  }

  // Sets the compilation when there is a data part.
  bool BuildDataPart(BuiltCompilation& built) {
    // The caller's container is filled in place when there is one; otherwise the builder's own
    // compilation is used.
    CAPIIsoCompilation& target = container_ ? container_->GetCompilation() : data_;
    if (container_) target.SetProgress(request_.progress);
    DataPart part = CreateApiIsoCompilation({.track = fields_.iso_track,
                                             .container = fields_.container,
                                             .container_flags = fields_.iso_flags,
                                             .session = fields_.session},
                                            target);
    // Failure and absence are told apart: a bad status stops the burn, while a good status without
    // a compilation means that there is no data part.
    if (part.status != DataPart::Status::Ok) return false;
    if (!part.compilation) return true;
    CAPIIsoCompilation& data = *part.compilation;
    built.is_dvd_video = IsDvdVideo(data);
    if (built.is_dvd_video && (request_.flags & VORX_BURN_DVD_VIDEO_LAYOUT)) {
      part.flags |= VORX_ISO_SET_ADP_TY;
    }
    if (!PrepareDataPart(request_, data, part.flags)) return false;

    // The caller's flag alone is not enough: with no audio tracks the data is burned by itself.
    const bool mixed_mode = fields_.mixed_mode && fields_.track_count > 0;
    mixed_.SetParts(&data, &*audio_, mixed_mode);
    // The data track takes one of the 99 places, so 98 audio tracks still fit and 99 do not,
    // although Build let them pass.
    if (mixed_mode && fields_.track_count + 1 > kMaxTracks) {
      return Fail(FormatStringW(u"A data track and %u audio tracks are more than a CD holds",
                                fields_.track_count),
                  __LINE__);
    }
    built.compilation = mixed_mode ? static_cast<CCompilation*>(&mixed_) : &data;
    if (!mixed_mode) {
      AddTextError(u"No audio track specified for the first session", kApiErrorSource, __LINE__);
    }
    // An imported session is continued, except for DvdPlusVr content. Without that, a compilation
    // still marked as continuing has no session to continue here, and it is turned into one that
    // starts a new series.
    if (fields_.session && data.GetContentType() != ContentType::DvdPlusVr) {
      built.compilation->SetMultisessionType(MultisessionType::Continue);
    } else if (built.compilation->GetMultisessionType() == MultisessionType::Continue) {
      built.compilation->SetMultisessionType(MultisessionType::Start);
    }
    return true;
  }

  // A recorder that cannot write at once gets the disc track by track, so that is what the
  // tracks are checked against, before anything is written.
  WriteMode WriteModeOfRecorder() {
    BurnSettings& settings = audio_->GetBurnSettings();
    // Either ability is enough, so only a recorder with neither of them falls back.
    constexpr int32_t kWritesAtOnce = dao_ability::kCueSheet | dao_ability::kRaw;
    if (settings.write_mode != WriteMode::TrackAtOnce &&
        !(request_.driver.GetProperty(DriveProperty::DaoAbilities) & kWritesAtOnce)) {
      AddTextError(u"The recorder cannot write at once; it writes the disc track by track",
                   kApiErrorSource, __LINE__, ErrorIcon::Exclamation);
      // The fallback is changed as well, so that it does not lead back to a mode that the recorder
      // lacks.
      settings.write_mode = settings.fallback_write_mode = WriteMode::TrackAtOnce;
    }
    return settings.write_mode;
  }

  // Puts what the recorder of the burn cannot write to the user, who may have it corrected. A
  // check that cannot be made, of a recorder that cannot say what pauses it writes, asks nothing.
  bool CheckAgainstRecorder() {
    const WriteMode mode = WriteModeOfRecorder();
    // The first pass only reports and leaves the tracks as they are, so that the user can be asked
    // before they are altered.
    const std::optional<uint32_t> problems = audio_->CheckAgainstRecorder(
        &request_.driver, mode, /*limit_first_pause=*/true, /*fix=*/false);
    if (!problems) {
      AddTextError(u"The recorder cannot say which pauses it writes; the tracks keep theirs",
                   kApiErrorSource, __LINE__, ErrorIcon::Exclamation);
      return true;
    }
    if (*problems == 0) return true;
    // Any answer other than a plain no lets the correction go ahead.
    if (GetVorxAPI().UserDialog(VORX_DIALOG_AUDIO_PROBLEMS, static_cast<intptr_t>(*problems)) ==
        VORX_ANSWER_NO) {
      // Lets WasAborted tell a refusal by the user from a failed build, as both return an empty
      // compilation.
      aborted_ = true;
      return Fail(u"Aborted due to audio problems.", __LINE__);
    }
    const std::optional<uint32_t> left = audio_->CheckAgainstRecorder(
        &request_.driver, mode, /*limit_first_pause=*/true, /*fix=*/true);
    // A second check that cannot be made counts as a failure here, unlike the first one, since the
    // correction is then unconfirmed.
    if (left && *left == 0) return true;
    return Fail(u"The audio tracks could not be changed to what the recorder can write", __LINE__);
  }

  const BurnRequest& request_;
  const DiscFields fields_;
  CompilationContainer* container_ = nullptr;
  // In the order that lets each outlive what refers to it.
  CDTextInfo texts_;
  CMultibyteCDTextInfo multibyte_;
  std::optional<CAPIAudioCompilation> audio_;
  CAPIIsoCompilation data_;
  CAPIMixedModeCompilation mixed_;
  bool aborted_ = false;
};

// VORX_WRITE_DISC: data, audio or mixed mode.
class DiscBuilder final : public AudioDiscBuilder {
 public:
  explicit DiscBuilder(const BurnRequest& request)
      : DiscBuilder(request, *static_cast<const VORX_WRITE_DISC*>(request.record)) {}

 private:
  // The initializers follow the order of DiscFields and stop at track_count, so the container
  // stays null and the ISO flags stay 0.
  DiscBuilder(const BurnRequest& request, const VORX_WRITE_DISC& record)
      : AudioDiscBuilder(request, {record.performer, record.title, record.iso_track,
                                   record.mixed_mode, record.imported_session, record.track_count}),
        record_(record) {}

  // Older callers' tracks began where the media field is now.
  VORX_AUDIO_TRACK Track(uint32_t index) const {
    // The track is returned by value in both cases, because the older layout has to be copied out
    // anyway. Callers bind it to a const reference, which keeps the copy alive for their scope.
    return ExpectedVersion() >= kFirstWithMedia
               ? record_.tracks[index]
               : CopyTrack<VORX_AUDIO_TRACK>(&record_.media, index);
  }

  void AddTrackTexts(CDTextInfo& texts) override {
    for (uint32_t i = 0; i < record_.track_count && i < kMaxTracks; ++i) {
      texts.AddTrack(AnsiPtrToWString(Track(i).title), AnsiPtrToWString(Track(i).performer));
    }
  }

  bool AddItems(CAPIAudioCompilation& audio) override {
    // Null when no cross-fades were set; otherwise the list needs an entry for the first track
    // too.
    const auto* fade = static_cast<const uint8_t*>(GetVorxAPI().settings().cross_fades);
    for (uint32_t i = 0; i < record_.track_count; ++i) {
      const VORX_AUDIO_TRACK& track = Track(i);
      if (!CheckIndexCount(track.index_count, i)) return false;
      std::unique_ptr<CAbstractAudioItem> item = MakeItem(track);
      // Kept because the item itself moves into the compilation below. It is null for an unknown
      // source kind, but then AddItem fails and the uses after it are not reached.
      CAbstractAudioItem* made = item.get();
      std::vector<CRational> marks;
      for (uint32_t m = 0; m < track.index_count && made; ++m) {
        // This record gives its marks in bytes, and only the item can turn those into a time.
        marks.push_back(made->BytesToTime(track.index_bytes[m]));
      }
      if (!AddItem(audio, std::move(item), i, {track.pause_blocks, track.title, track.performer},
                   marks)) {
        return false;
      }
      if (fade) {
        // Nothing comes before the first track to fade from, so the length in its entry is passed
        // over. For a later track, a length of 75 frames is a fade of one second.
        if (i > 0) {
          made->SetCrossFadeLength(
              static_cast<int32_t>(ReadLittleEndian32(fade + kCrossFadeLengthOffset)),
              CRational::kCdFramesPerSecond, 1);
        }
        // Steps by the size that the entry states, so entries may be longer than the two fields
        // read here. This is done for the first track as well, which keeps list and tracks in
        // step.
        fade += ReadLittleEndian32(fade + kCrossFadeEntrySizeOffset);
      }
      made->SetTrackRecordWord(static_cast<int32_t>(track.item_value));
    }
    return true;
  }

  std::unique_ptr<CAbstractAudioItem> MakeItem(const VORX_AUDIO_TRACK& track) const {
    if (IsFileSource(track.source.kind)) return MakeFileItem(track.source);
    if (track.source.kind == VORX_EXCHANGE_CALLBACKS) {
      // The callbacks come with the length in blocks from the record, whereas a file item scans
      // its source.
      return std::make_unique<CCallbackAudioItem>(track.source.data.callbacks, track.block_count);
    }
    return nullptr;
  }

  const VORX_WRITE_DISC& record_;
};

// VORX_WRITE_FREESTYLE: audio and data tracks of the caller's modes.
class FreeStyleBuilder final : public AudioDiscBuilder {
 public:
  explicit FreeStyleBuilder(const BurnRequest& request)
      : FreeStyleBuilder(request, *static_cast<const VORX_WRITE_FREESTYLE*>(request.record)) {}

 private:
  FreeStyleBuilder(const BurnRequest& request, const VORX_WRITE_FREESTYLE& record)
      : AudioDiscBuilder(request, Fields(record)), record_(record) {}

  // Static, because it runs to build the argument of the base class, before any member of this
  // class exists.
  static DiscFields Fields(const VORX_WRITE_FREESTYLE& record) {
    DiscFields fields{record.performer,        record.title,
                      record.iso_track,        record.mixed_mode,
                      record.imported_session, record.track_count};
    // In an older record these bytes belong to the first track and must not be read as a pointer.
    if (HasContainerField()) {
      fields.container = record.container;
      fields.iso_flags = record.iso_flags;
    }
    return fields;
  }
  static bool HasContainerField() { return ExpectedVersion() >= kFirstWithContainer; }

  // Older callers' tracks began where the container field is now.
  VORX_FREESTYLE_TRACK Track(uint32_t index) const {
    return HasContainerField() ? record_.tracks[index]
                               : CopyTrack<VORX_FREESTYLE_TRACK>(&record_.container, index);
  }

  // What a free-style item needs to know of its track: the form of the data and the control bits
  // that announce it.
  struct Mode {
    TRACKMODE mode;
    uint8_t control;
  };
  static std::optional<Mode> ModeOf(const VORX_FREESTYLE_TRACK& track) {
    switch (track.mode) {
      case VORX_TRACK_MODE_1: return Mode{TRM_DATA_MODE1, kDataControl};
      case VORX_TRACK_MODE_2_FORM_1: return Mode{TRM_DATA_MODE2_FORM1_NOSUB, kDataControl};
      case VORX_TRACK_MODE_AUDIO: return Mode{TRM_AUDIO_NOPRE, kAudioControl};
      // An unknown mode gives no value, and AddItems then refuses the disc before it makes an item
      // for that track.
      default: return std::nullopt;
    }
  }

  void AddTrackTexts(CDTextInfo& texts) override {
    for (uint32_t i = 0; i < record_.track_count && i < kMaxTracks; ++i) {
      const VORX_FREESTYLE_TRACK& track = Track(i);
      // Data tracks have no titles, so the texts hold only the audio tracks, in their order on the
      // disc.
      if (track.mode != VORX_TRACK_MODE_AUDIO) continue;
      texts.AddTrack(AnsiPtrToWString(track.title), AnsiPtrToWString(track.performer));
    }
  }

  bool AddItems(CAPIAudioCompilation& audio) override {
    for (uint32_t i = 0; i < record_.track_count; ++i) {
      const VORX_FREESTYLE_TRACK& track = Track(i);
      const std::optional<Mode> mode = ModeOf(track);
      if (!mode) return Fail(u"Wrong mode for track, don't know how to burn it", __LINE__);
      if (!CheckIndexCount(track.index_count, i)) return false;
      std::vector<CRational> marks;
      for (uint32_t m = 0; m < track.index_count; ++m) {
        // Here the marks are in blocks, one to a CD frame, so no item is needed to convert them:
        // block 150 lies 2 seconds in.
        marks.push_back(CRational::FromFrames(static_cast<int32_t>(track.index_blocks[m])));
      }
      if (!AddItem(audio, MakeItem(track, *mode), i,
                   {track.pause_blocks, track.title, track.performer}, marks)) {
        return false;
      }
    }
    return true;
  }

  static std::unique_ptr<CAbstractAudioItem> MakeItem(const VORX_FREESTYLE_TRACK& track,
                                                      Mode mode) {
    const VORX_DATA_EXCHANGE& source = track.source;
    // Decoded files become ordinary audio items, and the mode passed in is not used for them.
    if (IsFileSource(source.kind)) return MakeFileItem(source);
    if (source.kind == VORX_EXCHANGE_CALLBACKS) {
      return std::make_unique<CFreeStyleItem>(source.data.callbacks, track.block_count, mode.mode,
                                              mode.control);
    }
    if (source.kind == VORX_EXCHANGE_RAW_FILE) {
      // No length is passed for a raw file, unlike for callbacks, where the record has to state
      // it.
      return std::make_unique<CFreeStyleItem>(FileNameOf(source), mode.mode, mode.control);
    }
    return nullptr;
  }

  const VORX_WRITE_FREESTYLE& record_;
};

}  // namespace

std::unique_ptr<CompilationBuilder> MakeDiscBuilder(const BurnRequest& request) {
  return std::make_unique<DiscBuilder>(request);
}

std::unique_ptr<CompilationBuilder> MakeFreeStyleBuilder(const BurnRequest& request) {
  return std::make_unique<FreeStyleBuilder>(request);
}

}  // namespace vorx
