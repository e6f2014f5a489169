/*
 * Flat functions create, fill, question and free the audio, mixed, cue sheet, image and copy
 * compilations, and the classes behind them turn the collected settings into something the engine
 * can burn. Setters mostly just store values. Audio settings take effect in
 * GetGeneratorLibraryName, mixed parts are joined in GetCompilation, and copy settings are applied
 * by MakeCopyCompilation. Tracks count from 1 in the flat functions and from 0 inside the
 * compilation, so the functions convert on the way in. Creating a cue sheet or image also reads
 * it, and an object is handed out only when that succeeds.
 */
#include "ExtendedInterfaces/extended_compilations.h"

#include <new>

#include "ExtendedInterfaces/data_compilation.h"
#include "audiovideo/audio/plug_audio_item.h"
#include "contracts/module_names.h"
#include "core/devices/device_handle.h"
#include "core/operations/drive_survey.h"
#include "core/versions/medium_masks.h"
#include "platform/code_page.h"
#include "platform/format.h"
#include "platform/text_case.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr std::u16string_view kAudioSource = u"ExtendedInterfaces\\AudioCompilation";
constexpr std::u16string_view kCueSheetExtension = u".cue";
// A first track's pause of 2 to 3 seconds is what a recorder writes; 2 seconds where it is not.
constexpr int32_t kFirstPauseFrames = 150;
// At 75 frames a second, 150 frames are 2 seconds and 225 are 3.
constexpr int32_t kLongestFirstPauseFrames = 225;
constexpr int32_t kFramesPerSecond = CRational::kCdFramesPerSecond;
constexpr int32_t kFramesPerMinute = 60 * kFramesPerSecond;
constexpr int32_t kLastEngineValue = 255;
constexpr uint32_t kEngineValueSet = 1;
constexpr uint32_t kEngineModeOn = 16;
// Positions in the engine record of a copy compilation. The value has a flag word beside it, so
// that a value of 0 can be told from one that was not set.
enum EngineWord { kEngineValue = 0, kEngineValueFlag = 1, kEngineMode = 2, kEngineWord3 = 3 };
// Read options are addressed by their own index, and index 0 is refused by both the setter and the
// getter.
constexpr int32_t kFirstReadOption = 1;
constexpr int32_t kLastReadOption = 9;

// The path must be longer than the extension, so a bare ".cue" does not count as a cue sheet.
bool IsCueSheetPath(std::u16string_view path) {
  return path.size() > kCueSheetExtension.size() &&
         EqualsNoCase(path.substr(path.size() - kCueSheetExtension.size()), kCueSheetExtension);
}

// Gives minutes, seconds and frames. 13577 frames are 3 minutes (13500), 1 second (75) and 2
// frames, so "03:01.02".
std::u16string FormatCdTime(int32_t frames) {
  return FormatStringW(u"%02d:%02d.%02d", frames / kFramesPerMinute,
                       frames % kFramesPerMinute / kFramesPerSecond, frames % kFramesPerSecond);
}

// Both ends are turned into frames before the subtraction, so the length is a difference of whole
// frames.
int32_t LengthOf(const CAbstractAudioItem& track) {
  return ToCdFrames(track.GetEffectiveEnd()) - ToCdFrames(track.GetEffectiveStart());
}

// Tracks count from 1 here.
CAbstractAudioItem* Track(CVorxAudioCompilation* audio, int32_t track) {
  return audio ? audio->GetAudioItem(track - 1) : nullptr;
}

}  // namespace

// Does more than name the module: it corrects the first pause, adds a report of the tracks to the
// error list and builds the CD text. Tracks and texts must therefore be complete before it is
// called; a later change to a title reaches the CD text only with another call.
std::u16string CVorxAudioCompilation::GetGeneratorLibraryName(const CTransferSettings*,
                                                              CProgress*) {
  if (CAbstractAudioItem* first = GetAudioItem(0)) {
    const int32_t start = first->GetStartFrame();
    // Both limits are allowed. A pause of 200 frames stays, while 0 or 300 becomes 150.
    if (start < kFirstPauseFrames || start > kLongestFirstPauseFrames) {
      first->SetPositions(CRational::FromFrames(kFirstPauseFrames));
    }
  }
  std::u16string report = u"Audio document burn settings:\n=============================\n";
  // Every mode other than TrackAtOnce is reported as DAO.
  report += FormatStringW(u" Burn mode: %s\n",
                          GetProposalMode() != WriteMode::TrackAtOnce ? u"DAO" : u"TAO");
  report += FormatStringW(u" CD Text:   %s\n", cd_text_on_ ? u"On" : u"Off");
  report += u"List of audio tracks:\n=====================\n";
  int32_t total = 0;
  for (int32_t i = 0; i < GetItemCount(); ++i) {
    const CAbstractAudioItem& track = *GetAudioItem(i);
    const int32_t length = LengthOf(track);
    const int32_t pause = track.GetStartFrame();
    report += FormatStringW(u" Track %02d: Length: %s, Pause frames: %03d, Name: '%s'.\n", i + 1,
                            FormatCdTime(length), i == 0 && pause == 0 ? kFirstPauseFrames : pause,
                            std::u16string(track.GetTitle()));
    // Pauses are part of the total: a track of 1000 frames with a pause of 150 adds 1150.
    total += length + pause;
  }
  report += u" \nTotal size: " + FormatCdTime(total) + u"\n";
  // The report goes into the error list as a detail entry although nothing has failed.
  ERRAdd(
      CTextError(report, kAudioSource, __LINE__, /*detail_only=*/true, {}, false, ErrorIcon::Hand));

  cd_text_.reset();
  if (cd_text_on_) {
    cd_text_ = std::make_unique<CDTextInfo>();
    cd_text_->SetAlbumTexts(album_title, album_performer);
    for (int32_t i = 0; i < GetItemCount(); ++i) {
      const CAbstractAudioItem& track = *GetAudioItem(i);
      // Tracks are added in the order of the compilation, since no number is passed with them.
      cd_text_->AddTrack(track.GetTrackTitle(), track.GetTrackArtist());
    }
  }
  // Only a plain pointer is passed and cd_text_ remains the owner, so the texts must stay alive
  // while the engine uses them. With CD text off the pointer is null, which replaces one from an
  // earlier call.
  SetCdText(cd_text_.get());
  return kOtherGeneratorModule;
}

// Both positions count from 0, and `to` names the place in the list as it is before the removal;
// -1 means the end. Of five tracks, moving 1 to 3 takes track 1 out, shifts the old track 3 to
// place 2 and inserts at 2, just before it. Moving 3 to 1 needs no correction and inserts at 1.
bool CVorxAudioCompilation::MoveItem(int32_t from, int32_t to) {
  const int32_t count = GetItemCount();
  // The last track moved behind itself stays where it is.
  if (to == from + 1 || (from == count - 1 && (to == -1 || to >= count))) return true;
  std::unique_ptr<CAbstractAudioItem> moved = RemoveItem(from);
  if (!moved) return false;
  // The count has to be read again here, as the list is one shorter after the removal and its end
  // has moved.
  const int32_t left = GetItemCount();
  int32_t at = to;
  if (to == -1) {
    at = left;
  } else if (from < to && to < count) {
    at = to - 1;
  } else if (to >= left) {
    at = left;
  }
  // The outcome of the scan is not looked at, so it does not stop the track from going back into
  // the list.
  moved->ScanSource();
  return InsertItem(at, std::move(moved));
}

// Changes the data compilation it is given: its multisession type is set to None and is not
// restored later. The parts are kept as pointers, so changes made to them afterwards are seen when
// the compilation is fetched.
void CVorxMixedModeCompilation::SetParts(CVorxDataCompilation* data, CVorxAudioCompilation* audio) {
  if (data && data->GetMultisessionType() != MultisessionType::None) {
    data->SetMultisessionType(MultisessionType::None);
  }
  data_ = data;
  audio_ = audio;
}

void CVorxMixedModeCompilation::SetDataOption(int32_t value) {
  if (data_) data_->SetDataOption(value);
}

// The parts are joined anew on each call, so the latest ones are used. Null until both are set.
// The result is a member of this object and lives no longer than it does.
CCompilation* CVorxMixedModeCompilation::GetCompilation() {
  if (!data_ || !audio_) return nullptr;
  mixed_.SetParts(data_, audio_, /*mixed_mode=*/true);
  return &mixed_;
}

// The view reads through file_, so file_ has to be declared before view_ in the class; members are
// built in the order of their declaration.
CVorxImageCompilation::CVorxImageCompilation(std::u16string_view path)
    : file_(path, /*write=*/false), view_(&file_) {}

bool CVorxImageCompilation::Read() {
  image_.SetImageFile(&file_);
  if (view_.GetError() != kFileOk) return false;
  const ErrorMark reading;
  if (!image_.ReadImageFile(&view_)) return false;
  // Reached only after a successful read, so a failed one returns without rolling the error list
  // back to the mark.
  reading.RollBack();
  CImageItem* first = image_.GetItem(0);
  // An image without a recognised structure, seen as a single item of illegal mode, is taken as
  // one data track of Mode 1 with blocks of 2048 bytes. The count is tested before `first` is
  // used. The description has to be set before the items are built from it, and the session is
  // appended last.
  if (image_.contents().plain && image_.GetItemCount() == 1 &&
      first->record().track_mode == TRM_ILLEGAL_MODE) {
    image_.PrepareImage({.kind = PlainImageDescription::Kind::Mode1, .block_size = 2048});
    image_.InitItems();
    image_.AppendSession(1);
  }
  return true;
}

// Builds a fresh engine compilation from the stored settings, so later changes to `copy` do not
// reach one already made. The caller owns the result. `progress` may be null, as it is when only
// the size is wanted.
std::unique_ptr<CAPICDCopyCompilation> MakeCopyCompilation(const CVorxCopyCompilation& copy,
                                                           CProgress* progress) {
  auto compilation = std::make_unique<CAPICDCopyCompilation>(copy.source, progress);
  compilation->SetMediumType(copy.media);
  compilation->SetCopyOptions(copy.read_options);
  compilation->SetEngineRecord(copy.engine);
  compilation->SetEjectSourceOnRelease(copy.keep_property);
  compilation->SetCopySettings({.delete_image = copy.delete_image,
                                .on_the_fly = copy.on_the_fly,
                                .read_speed = copy.read_speed});
  return compilation;
}

// Answers null when there is no memory for the object. The caller owns it and gives it back to
// ExtAudioFree.
CVorxAudioCompilation* ExtAudioCreate() { return new (std::nothrow) CVorxAudioCompilation; }
CVorxMixedModeCompilation* ExtMixedModeCreate() {
  return new (std::nothrow) CVorxMixedModeCompilation;
}
CVorxCopyCompilation* ExtCopyCreate() { return new (std::nothrow) CVorxCopyCompilation; }

CVorxCueSheetCompilation* ExtCueSheetCreate(const char16_t* path) {
  if (!path || !IsCueSheetPath(path)) return nullptr;
  // Held by a smart pointer until the sheet is read, so a failed read frees the object and the
  // caller gets null.
  auto cue = std::make_unique<CVorxCueSheetCompilation>();
  if (!cue->GetCompilation().ReadCueFile(path)) return nullptr;
  return cue.release();
}

CVorxImageCompilation* ExtImageCreate(const char16_t* path, uint32_t media) {
  // Cue sheets are refused here because ExtCueSheetCreate handles them; between them the two
  // functions split paths by extension.
  if (!path || IsCueSheetPath(path)) return nullptr;
  auto image = std::make_unique<CVorxImageCompilation>(path);
  if (!image->Read()) return nullptr;
  CAPIImageCompilation& compilation = image->GetCompilation();
  // With VORX_MEDIA_NONE the track information is not created here and the medium type stays as
  // the image gave it.
  if (media != VORX_MEDIA_NONE && compilation.CreateTrackInfo(false)) {
    const DISC_MEDIA_TYPE wanted = ConvertMediumTypeFromAPI(media);
    // The wanted type is forced only when the image does not already allow any of its bits and its
    // first track is data. An image that starts with audio keeps its own type.
    if (!HasAny(wanted, compilation.GetMediumTypeMask()) && compilation.IsFirstTrackData()) {
      compilation.SetMediumType(wanted);
    }
  }
  return image.release();
}

void ExtAudioFree(CVorxAudioCompilation* audio) { delete audio; }

int32_t ExtAudioSetCDText(CVorxAudioCompilation* audio, int32_t on) {
  if (!audio) return 0;
  // Only stores the choice; the texts themselves are built or dropped when the generator's name is
  // asked for.
  audio->SetCdTextOn(on != 0);
  return 1;
}
int32_t ExtAudioGetCDText(const CVorxAudioCompilation* audio) {
  return audio && audio->IsCdTextOn();
}
int32_t ExtAudioSetAlbumTitle(CVorxAudioCompilation* audio, const char16_t* text) {
  if (!audio || !text) return 0;
  // The text is copied, so the caller may release its own. An empty text is accepted and clears
  // the title; only null is refused.
  audio->album_title = text;
  return 1;
}
int32_t ExtAudioSetAlbumPerformer(CVorxAudioCompilation* audio, const char16_t* text) {
  if (!audio || !text) return 0;
  audio->album_performer = text;
  return 1;
}
int32_t ExtAudioSetAlbumExtraText(CVorxAudioCompilation* audio, const char* text) {
  if (!audio || !text) return 0;
  audio->album_extra_text = text;
  return 1;
}
const char16_t* ExtAudioGetAlbumTitle(const CVorxAudioCompilation* audio) {
  // The pointer belongs to the compilation and holds until the title is set again or the
  // compilation is freed.
  return audio ? audio->album_title.c_str() : nullptr;
}
const char16_t* ExtAudioGetAlbumPerformer(const CVorxAudioCompilation* audio) {
  return audio ? audio->album_performer.c_str() : nullptr;
}
const char* ExtAudioGetAlbumExtraText(const CVorxAudioCompilation* audio) {
  return audio ? audio->album_extra_text.c_str() : nullptr;
}

// `position` counts from 1 and a negative one appends, but the place stored in `index` counts from
// 0: position 1 gives index 0. On failure `index` is -1. The compilation owns the returned track.
CAbstractAudioItem* ExtAudioAddTrack(CVorxAudioCompilation* audio, int32_t position, int32_t* index,
                                     const char16_t* source_path) {
  if (index) *index = -1;
  if (!audio || !source_path) return nullptr;
  auto track = std::make_unique<CPlugAudioItem>(source_path);
  CAbstractAudioItem* added = track.get();
  const int32_t at = position < 0 ? audio->GetItemCount() : position - 1;
  if (!audio->InsertItem(at, std::move(track))) return nullptr;
  // The track is scanned only once it is in the compilation, so a failure has to take it out
  // again. Removing it destroys it, which is why the message uses the caller's path and not the
  // track.
  if (!added->ScanSource() || !added->IsValid()) {
    audio->RemoveItem(at);
    AddTextError(u"The file " + std::u16string(source_path) + u" holds no audio to burn.",
                 kAudioSource, __LINE__);
    return nullptr;
  }
  // The track before the new one is scanned again, now that it has a different neighbour.
  if (at > 0) audio->GetAudioItem(at - 1)->ScanSource();
  if (index) *index = at;
  return added;
}

int32_t ExtAudioRemoveTrack(CVorxAudioCompilation* audio, int32_t track) {
  // The removed track is destroyed at once, so a pointer to it from ExtAudioAddTrack must not be
  // used afterwards.
  return audio && audio->RemoveItem(track - 1) != nullptr;
}

int32_t ExtAudioMoveTrack(CVorxAudioCompilation* audio, int32_t from, int32_t to) {
  if (!audio || !audio->GetAudioItem(from - 1)) return 0;
  // -1 is passed on unchanged as the end. A `to` of 0 becomes -1 as well and so also means the
  // end.
  return audio->MoveItem(from - 1, to == -1 ? -1 : to - 1);
}

int32_t ExtAudioSetTrackTitle(CVorxAudioCompilation* audio, int32_t track, const char16_t* text) {
  CAbstractAudioItem* item = Track(audio, track);
  if (!item || !text) return 0;
  item->SetTrackTitle(text);
  return 1;
}
int32_t ExtAudioSetTrackPerformer(CVorxAudioCompilation* audio, int32_t track,
                                  const char16_t* text) {
  CAbstractAudioItem* item = Track(audio, track);
  if (!item || !text) return 0;
  item->SetTrackArtist(text);
  return 1;
}
const char16_t* ExtAudioGetTrackTitle(CVorxAudioCompilation* audio, int32_t track) {
  CAbstractAudioItem* item = Track(audio, track);
  return item ? item->GetTrackTitle().data() : nullptr;
}
const char16_t* ExtAudioGetTrackPerformer(CVorxAudioCompilation* audio, int32_t track) {
  CAbstractAudioItem* item = Track(audio, track);
  return item ? item->GetTrackArtist().data() : nullptr;
}
int32_t ExtAudioGetTrackISRC(CVorxAudioCompilation* audio, int32_t track, char* isrc) {
  CAbstractAudioItem* item = Track(audio, track);
  if (!item || !isrc) return 0;
  // The caller's buffer must hold kIsrcBufferSize characters. A longer code is cut to leave room
  // for the terminator, which copy() does not write.
  const std::string code = item->GetISRC().substr(0, kIsrcBufferSize - 1);
  code.copy(isrc, code.size());
  isrc[code.size()] = '\0';
  return 1;
}
int32_t ExtAudioSetTrackISRC(CVorxAudioCompilation* audio, int32_t track, const char* isrc) {
  CAbstractAudioItem* item = Track(audio, track);
  if (!item || !isrc) return 0;
  item->SetISRC(isrc);
  return 1;
}
// Replaces the whole word and does not add to it. Answers 0 for an item that has no flag word.
int32_t ExtAudioSetTrackFlags(CVorxAudioCompilation* audio, int32_t track, int32_t flags) {
  CAbstractAudioItem* item = Track(audio, track);
  int32_t* word = item ? item->GetTrackFlagWord() : nullptr;
  if (!word) return 0;
  *word = flags;
  return 1;
}
int32_t ExtAudioGetTrackFlags(CVorxAudioCompilation* audio, int32_t track) {
  CAbstractAudioItem* item = Track(audio, track);
  const int32_t* word = item ? item->GetTrackFlagWord() : nullptr;
  return word ? *word : 0;
}
int32_t ExtAudioSetTrackPause(CVorxAudioCompilation* audio, int32_t track, int32_t frames) {
  CAbstractAudioItem* item = Track(audio, track);
  if (!item) return 0;
  // For the first track, a pause outside 150 to 225 frames is set to 150 when the burn is
  // prepared.
  item->SetPositions(CRational::FromFrames(frames));
  return 1;
}
int32_t ExtAudioGetTrackPause(CVorxAudioCompilation* audio, int32_t track) {
  CAbstractAudioItem* item = Track(audio, track);
  return item ? item->GetStartFrame() : 0;
}
int32_t ExtAudioGetTrackLength(CVorxAudioCompilation* audio, int32_t track) {
  CAbstractAudioItem* item = Track(audio, track);
  return item ? LengthOf(*item) : 0;
}
// Start and end call each other back through the tracks until track 0, which is none and gives 0.
// With pauses of 150 and 0 and lengths of 1000 and 2000, track 1 runs from 150 to 1150 and track 2
// from 1150 to 3150. The start lies behind the track's own pause, and each query walks all the
// tracks before it.
int32_t ExtAudioGetTrackStart(CVorxAudioCompilation* audio, int32_t track) {
  if (!Track(audio, track)) return 0;
  return ExtAudioGetTrackPause(audio, track) + ExtAudioGetTrackEnd(audio, track - 1);
}
int32_t ExtAudioGetTrackEnd(CVorxAudioCompilation* audio, int32_t track) {
  if (!Track(audio, track)) return 0;
  return ExtAudioGetTrackStart(audio, track) + ExtAudioGetTrackLength(audio, track);
}
int32_t ExtAudioGetTrackCount(CVorxAudioCompilation* audio) {
  return audio ? audio->GetItemCount() : 0;
}

uint32_t ExtAudioGetTotalBlocks(CVorxAudioCompilation* audio) {
  if (!audio) return 0;
  bool complete = true;
  const uint32_t blocks = audio->GetTotalLengthInBlocks(complete);
  // A sum that is not complete is answered as 0, so 0 can mean either an empty compilation or an
  // unknown length.
  return complete ? blocks : 0;
}
uint64_t ExtAudioGetTotalSize(CVorxAudioCompilation* audio) {
  return audio ? audio->GetTotalSizeInBytes().value_or(0) : 0;
}

void ExtMixedModeFree(CVorxMixedModeCompilation* mixed) { delete mixed; }
uint32_t ExtMixedModeGetTotalBlocks(CVorxMixedModeCompilation* mixed) {
  if (!mixed) return 0;
  const uint32_t data =
      mixed->GetDataPart() ? DataCompEstimateSizeInBlocks(mixed->GetDataPart()) : 0;
  // A part that is not set counts as 0. The data share is an estimate, so the sum is one too.
  return data + ExtAudioGetTotalBlocks(mixed->GetAudioPart());
}
uint64_t ExtMixedModeGetTotalSize(CVorxMixedModeCompilation* mixed) {
  if (!mixed) return 0;
  const uint64_t data = mixed->GetDataPart() ? DataCompEstimateTotalSize(mixed->GetDataPart()) : 0;
  return data + ExtAudioGetTotalSize(mixed->GetAudioPart());
}
int32_t ExtMixedModeSetParts(CVorxMixedModeCompilation* mixed, CVorxDataCompilation* data,
                             CVorxAudioCompilation* audio) {
  // Both parts are required, so a part cannot be taken away again by passing null.
  if (!mixed || !data || !audio) return 0;
  mixed->SetParts(data, audio);
  return 1;
}
int32_t ExtMixedModeSetFlag(CVorxMixedModeCompilation* mixed, int32_t flag) {
  if (!mixed) return 0;
  mixed->SetMixedModeFlag(flag);
  return 1;
}
int32_t ExtMixedModeGetFlag(const CVorxMixedModeCompilation* mixed) {
  return mixed ? mixed->GetMixedModeFlag() : 0;
}

// The value goes straight to the data part, so the parts must be set first. 0 is refused and is
// not a way to reset the option.
int32_t ExtMixedModeSetDataOption(CVorxMixedModeCompilation* mixed, int32_t value) {
  if (!mixed || value == 0) return 0;
  mixed->SetDataOption(value);
  return 1;
}

void ExtCueSheetFree(CVorxCueSheetCompilation* cue) { delete cue; }

void ExtImageFree(CVorxImageCompilation* image) { delete image; }
int32_t ExtImageHasDataTrack(const CVorxImageCompilation* image) {
  return image && const_cast<CVorxImageCompilation*>(image)->GetCompilation().HasDataTrack();
}
int32_t ExtImageSetFixation(CVorxImageCompilation* image, int32_t word) {
  if (!image) return 0;
  image->SetFixation(word);
  return 1;
}
int32_t ExtImageGetFixation(const CVorxImageCompilation* image) {
  return image ? image->GetFixation() : 0;
}
// Any non-null image counts as valid, since ExtImageCreate hands out only those it could read.
int32_t ExtImageIsValid(const CVorxImageCompilation* image) { return image != nullptr; }

void ExtCopyFree(CVorxCopyCompilation* copy) { delete copy; }
int32_t ExtCopySetMediumType(CVorxCopyCompilation* copy, uint32_t media) {
  if (!copy) return 0;
  copy->media = ConvertMediumTypeFromAPI(media);
  // This reaches beyond the copy compilation: the filter is set on all drives, so the last call
  // decides for every copy.
  SetMediaTypeFilterOnAllDrives(copy->media);
  return 1;
}
uint32_t ExtCopyGetMediumType(const CVorxCopyCompilation* copy) {
  return copy ? ConvertMediumTypeToAPI(copy->media) : 0;
}
int32_t ExtCopySetSourceDevice(CVorxCopyCompilation* copy, void* device) {
  // A null device is refused, so a source can be replaced but not cleared.
  if (!copy || !device) return 0;
  copy->source = FromHandle(static_cast<VORX_DEVICE_HANDLE>(device));
  return 1;
}
int32_t ExtCopySetOnTheFly(CVorxCopyCompilation* copy, int32_t on) {
  if (!copy) return 0;
  copy->on_the_fly = on != 0;
  return 1;
}
// A null object answers 1 here, unlike in the other getters.
int32_t ExtCopyGetOnTheFly(const CVorxCopyCompilation* copy) { return !copy || copy->on_the_fly; }
int32_t ExtCopySetDeleteImage(CVorxCopyCompilation* copy, int32_t on) {
  if (!copy) return 0;
  copy->delete_image = on != 0;
  return 1;
}
int32_t ExtCopySetReadSpeed(CVorxCopyCompilation* copy, int32_t speed) {
  if (!copy) return 0;
  copy->read_speed = speed;
  return 1;
}
int32_t ExtCopySetImagePath(CVorxCopyCompilation* copy, const char* path) {
  if (!copy || !path) return 0;
  copy->image_path = ConvertToWide(path);
  return 1;
}
int32_t ExtCopySetKeepProperty(CVorxCopyCompilation* copy, int32_t on) {
  if (!copy) return 0;
  copy->keep_property = on != 0;
  return 1;
}
int32_t ExtCopyGetKeepProperty(const CVorxCopyCompilation* copy) {
  return copy && copy->keep_property;
}
// Makes a temporary compilation from the current settings only to ask for its size. Failure is -1,
// not 0: no object, no source, an unknown size or one that does not fit into 32 bits.
int32_t ExtCopyGetTotalBlocks(const CVorxCopyCompilation* copy) {
  constexpr int32_t kFailed = -1;
  if (!copy || !copy->source) return kFailed;
  const std::optional<int64_t> blocks = MakeCopyCompilation(*copy, nullptr)->GetTotalBlocks();
  return blocks && *blocks <= INT32_MAX ? static_cast<int32_t>(*blocks) : kFailed;
}
int32_t ExtCopySetReadOption(CVorxCopyCompilation* copy, int32_t word, int32_t value) {
  if (!copy || word < kFirstReadOption || word > kLastReadOption) return 0;
  // The bits are stored unchanged, so a negative value comes back from the getter as it was given.
  copy->read_options[static_cast<size_t>(word)] = static_cast<uint32_t>(value);
  return 1;
}
int32_t ExtCopyGetReadOption(const CVorxCopyCompilation* copy, int32_t word) {
  if (!copy || word < kFirstReadOption || word > kLastReadOption) return 0;
  return static_cast<int32_t>(copy->read_options[static_cast<size_t>(word)]);
}
int32_t ExtCopySetEngineMode(CVorxCopyCompilation* copy, int32_t mode) {
  if (!copy) return 0;
  // Only 1 turns the mode on; any other number, such as 2, turns it off.
  copy->engine[kEngineMode] = mode == 1 ? kEngineModeOn : 0;
  return 1;
}
int32_t ExtCopySetEngineValue(CVorxCopyCompilation* copy, int32_t value) {
  if (!copy) return 0;
  // Anything outside 0 to 255 becomes 255, negative numbers included: -1 and 300 both give 255,
  // while 0 stays 0.
  copy->engine[kEngineValue] =
      static_cast<uint32_t>(value < 0 || value > kLastEngineValue ? kLastEngineValue : value);
  copy->engine[kEngineValueFlag] = kEngineValueSet;
  return 1;
}
int32_t ExtCopyGetEngineMode(const CVorxCopyCompilation* copy) {
  return copy && copy->engine[kEngineMode] == kEngineModeOn;
}
// 0 stands both for a value of 0 and for one that was not set; only the flag word in the record
// tells them apart.
int32_t ExtCopyGetEngineValue(const CVorxCopyCompilation* copy) {
  return copy && copy->engine[kEngineValueFlag] != 0
             ? static_cast<int32_t>(copy->engine[kEngineValue])
             : 0;
}
int32_t ExtCopySetEngineWord3(CVorxCopyCompilation* copy, int32_t word) {
  if (!copy) return 0;
  // Stored as given, with no range check.
  copy->engine[kEngineWord3] = static_cast<uint32_t>(word);
  return 1;
}
int32_t ExtCopyGetEngineWord3(const CVorxCopyCompilation* copy) {
  return copy ? static_cast<int32_t>(copy->engine[kEngineWord3]) : 0;
}

}  // namespace vorx
