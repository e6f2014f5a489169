// The compilation objects of the extended interface that a caller fills step by step and hands to
// VorxBurn as a VORX_WRITE_EXTENDED record. Each is made by its factory and freed by its free
// function; the burn does not delete it. All of them are used on one thread.
//
// The flat functions take the object first, do nothing and answer 0 or null for a null object, and
// count tracks from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audiovideo/audio/compilation/audio_compilation.h"
#include "audiovideo/audio/compilation/mixed_mode_compilation.h"
#include "core/cd_text/cd_text_info.h"
#include "core/devices/recorder_info.h"
#include "foundation/files/fake_pfile.h"
#include "foundation/files/split_file.h"
#include "imagecopy/copy/cd_copy_compilation.h"
#include "imagecopy/copy/copy_description.h"
#include "imagecopy/cue/cue_compilation.h"
#include "imagecopy/image/image_compilation.h"

namespace vorx {

class CVorxDataCompilation;

// An audio CD. It owns its tracks and the CD-TEXT that it makes for a burn.
class CVorxAudioCompilation final : public CAPIAudioCompilation {
 public:
  CVorxAudioCompilation() : CAPIAudioCompilation(nullptr) {}

  // Moves the first pause into 2 to 3 seconds, logs the settings and the tracks, and makes the
  // CD-TEXT when it is switched on.
  std::u16string GetGeneratorLibraryName(const CTransferSettings* settings,
                                         CProgress* progress) override;

  // Indexes from 0. -1 for `to` is the end. Answers true when nothing had to move.
  bool MoveItem(int32_t from, int32_t to);

  void SetCdTextOn(bool on) { cd_text_on_ = on; }
  bool IsCdTextOn() const { return cd_text_on_; }
  std::u16string album_title;
  std::u16string album_performer;
  std::string album_extra_text;

 private:
  std::unique_ptr<CDTextInfo> cd_text_;
  bool cd_text_on_ = false;
};

// A data track and the audio tracks after it. Neither part is its own.
class CVorxMixedModeCompilation {
 public:
  void SetParts(CVorxDataCompilation* data, CVorxAudioCompilation* audio);
  CVorxDataCompilation* GetDataPart() const { return data_; }
  CVorxAudioCompilation* GetAudioPart() const { return audio_; }
  // Handed to the data part, when there is one.
  void SetDataOption(int32_t value);
  void SetMixedModeFlag(int32_t flag) { flag_ = flag; }
  int32_t GetMixedModeFlag() const { return flag_; }
  // Null without parts.
  CCompilation* GetCompilation();

 private:
  CVorxDataCompilation* data_ = nullptr;
  CVorxAudioCompilation* audio_ = nullptr;
  int32_t flag_ = 0;
  CAPIMixedModeCompilation mixed_;
};

// A cue sheet, read when it is made.
class CVorxCueSheetCompilation {
 public:
  CAPICueSheetCompilation& GetCompilation() { return cue_; }

 private:
  CAPICueSheetCompilation cue_;
};

// A disc image, read when it is made; it owns the open image file.
class CVorxImageCompilation {
 public:
  explicit CVorxImageCompilation(std::u16string_view path);

  CAPIImageCompilation& GetCompilation() { return image_; }
  // False when the file cannot be opened or is no image.
  bool Read();
  void SetFixation(int32_t word) { fixation_ = word; }
  int32_t GetFixation() const { return fixation_; }

 private:
  // In the order that lets each outlive what refers to it.
  CSplittedImageFile file_;
  FakePFile view_;
  CAPIImageCompilation image_;
  int32_t fixation_ = 0;
};

// What a copy of a disc is made with; the burn makes the copy's compilation from it.
struct CVorxCopyCompilation {
  CRecorderInfo* source = nullptr;  // the caller's device handle
  bool on_the_fly = true;
  bool delete_image = false;
  int32_t read_speed = 0;
  std::u16string image_path;
  bool keep_property = false;
  DISC_MEDIA_TYPE media = DISC_MEDIA_TYPE::CD;
  CopyOptions read_options = InitCopyOptions();  // words 1 to 9 are the caller's
  CopyEngineRecord engine = {1, 0, 0, 0};  // the value, whether it is set, the mode and a word
  BurnSettings settings;
};

// The compilation of the copy that the object describes; `progress` may be null.
std::unique_ptr<CAPICDCopyCompilation> MakeCopyCompilation(const CVorxCopyCompilation& copy,
                                                           CProgress* progress);

// Factories. Null when the object cannot be made.
CVorxAudioCompilation* ExtAudioCreate();
CVorxMixedModeCompilation* ExtMixedModeCreate();
CVorxCopyCompilation* ExtCopyCreate();
// Only a path longer than ".cue" that ends in it, read from its sheet.
CVorxCueSheetCompilation* ExtCueSheetCreate(const char16_t* path);
// Any path but a cue sheet's. A non-zero VORX_MEDIA_TYPE is taken where the first track is data.
CVorxImageCompilation* ExtImageCreate(const char16_t* path, uint32_t media);

// The audio compilation. The texts handed out stay valid while the object and the text do.
void ExtAudioFree(CVorxAudioCompilation* audio);
int32_t ExtAudioSetCDText(CVorxAudioCompilation* audio, int32_t on);
int32_t ExtAudioGetCDText(const CVorxAudioCompilation* audio);
int32_t ExtAudioSetAlbumTitle(CVorxAudioCompilation* audio, const char16_t* text);
int32_t ExtAudioSetAlbumPerformer(CVorxAudioCompilation* audio, const char16_t* text);
int32_t ExtAudioSetAlbumExtraText(CVorxAudioCompilation* audio, const char* text);
const char16_t* ExtAudioGetAlbumTitle(const CVorxAudioCompilation* audio);
const char16_t* ExtAudioGetAlbumPerformer(const CVorxAudioCompilation* audio);
const char* ExtAudioGetAlbumExtraText(const CVorxAudioCompilation* audio);
// A file decoded through the audio plug-ins at track `position`, or after the last for a negative
// one. The track stays the compilation's. `index` gets its index from 0, or -1.
CAbstractAudioItem* ExtAudioAddTrack(CVorxAudioCompilation* audio, int32_t position, int32_t* index,
                                     const char16_t* source_path);
int32_t ExtAudioRemoveTrack(CVorxAudioCompilation* audio, int32_t track);
// -1 for `to` is after the last.
int32_t ExtAudioMoveTrack(CVorxAudioCompilation* audio, int32_t from, int32_t to);
int32_t ExtAudioSetTrackTitle(CVorxAudioCompilation* audio, int32_t track, const char16_t* text);
int32_t ExtAudioSetTrackPerformer(CVorxAudioCompilation* audio, int32_t track,
                                  const char16_t* text);
// Valid while the object lives and the text is unchanged.
const char16_t* ExtAudioGetTrackTitle(CVorxAudioCompilation* audio, int32_t track);
const char16_t* ExtAudioGetTrackPerformer(CVorxAudioCompilation* audio, int32_t track);
int32_t ExtAudioSetTrackISRC(CVorxAudioCompilation* audio, int32_t track, const char* isrc);
// Writes the twelve characters and their end into `isrc`, which holds kIsrcBufferSize bytes;
// empty when the track has none.
inline constexpr size_t kIsrcBufferSize = 13;
int32_t ExtAudioGetTrackISRC(CVorxAudioCompilation* audio, int32_t track, char* isrc);
// The track's flag word: non-zero lets the disc's track be copied.
int32_t ExtAudioSetTrackFlags(CVorxAudioCompilation* audio, int32_t track, int32_t flags);
int32_t ExtAudioGetTrackFlags(CVorxAudioCompilation* audio, int32_t track);
// Frames of 1/75 second.
int32_t ExtAudioSetTrackPause(CVorxAudioCompilation* audio, int32_t track, int32_t frames);
int32_t ExtAudioGetTrackPause(CVorxAudioCompilation* audio, int32_t track);
int32_t ExtAudioGetTrackLength(CVorxAudioCompilation* audio, int32_t track);
// The pauses of tracks 1 to n and the lengths of tracks 1 to n - 1.
int32_t ExtAudioGetTrackStart(CVorxAudioCompilation* audio, int32_t track);
int32_t ExtAudioGetTrackEnd(CVorxAudioCompilation* audio, int32_t track);
int32_t ExtAudioGetTrackCount(CVorxAudioCompilation* audio);
// Of all tracks with their pauses; 0 when a track cannot be measured.
uint32_t ExtAudioGetTotalBlocks(CVorxAudioCompilation* audio);
uint64_t ExtAudioGetTotalSize(CVorxAudioCompilation* audio);  // bytes

// The mixed-mode compilation.
void ExtMixedModeFree(CVorxMixedModeCompilation* mixed);
int32_t ExtMixedModeSetParts(CVorxMixedModeCompilation* mixed, CVorxDataCompilation* data,
                             CVorxAudioCompilation* audio);
int32_t ExtMixedModeSetFlag(CVorxMixedModeCompilation* mixed, int32_t flag);
int32_t ExtMixedModeGetFlag(const CVorxMixedModeCompilation* mixed);
// 0, changing nothing, for a value of 0.
int32_t ExtMixedModeSetDataOption(CVorxMixedModeCompilation* mixed, int32_t value);
// Of both parts, each as its own functions measure it.
uint32_t ExtMixedModeGetTotalBlocks(CVorxMixedModeCompilation* mixed);
uint64_t ExtMixedModeGetTotalSize(CVorxMixedModeCompilation* mixed);

void ExtCueSheetFree(CVorxCueSheetCompilation* cue);

void ExtImageFree(CVorxImageCompilation* image);
int32_t ExtImageHasDataTrack(const CVorxImageCompilation* image);
int32_t ExtImageSetFixation(CVorxImageCompilation* image, int32_t word);
int32_t ExtImageGetFixation(const CVorxImageCompilation* image);
int32_t ExtImageIsValid(const CVorxImageCompilation* image);

// The copy. The source is the caller's device handle, which must outlive the burn.
void ExtCopyFree(CVorxCopyCompilation* copy);
int32_t ExtCopySetMediumType(CVorxCopyCompilation* copy, uint32_t media);
uint32_t ExtCopyGetMediumType(const CVorxCopyCompilation* copy);
int32_t ExtCopySetSourceDevice(CVorxCopyCompilation* copy, void* device);
int32_t ExtCopySetOnTheFly(CVorxCopyCompilation* copy, int32_t on);
// 1 for a null object.
int32_t ExtCopyGetOnTheFly(const CVorxCopyCompilation* copy);
int32_t ExtCopySetDeleteImage(CVorxCopyCompilation* copy, int32_t on);
int32_t ExtCopySetReadSpeed(CVorxCopyCompilation* copy, int32_t speed);
int32_t ExtCopySetImagePath(CVorxCopyCompilation* copy, const char* path);
int32_t ExtCopySetKeepProperty(CVorxCopyCompilation* copy, int32_t on);
int32_t ExtCopyGetKeepProperty(const CVorxCopyCompilation* copy);
// The blocks of the disc in the source drive, as the copy would lay it out; -1 without a source
// or a usable disc there.
int32_t ExtCopyGetTotalBlocks(const CVorxCopyCompilation* copy);
// Words 1 to 9.
int32_t ExtCopySetReadOption(CVorxCopyCompilation* copy, int32_t word, int32_t value);
int32_t ExtCopyGetReadOption(const CVorxCopyCompilation* copy, int32_t word);
int32_t ExtCopySetEngineMode(CVorxCopyCompilation* copy, int32_t mode);
// Outside 0 to 255: 255.
int32_t ExtCopySetEngineValue(CVorxCopyCompilation* copy, int32_t value);
int32_t ExtCopyGetEngineMode(const CVorxCopyCompilation* copy);
int32_t ExtCopyGetEngineValue(const CVorxCopyCompilation* copy);
int32_t ExtCopySetEngineWord3(CVorxCopyCompilation* copy, int32_t word);
int32_t ExtCopyGetEngineWord3(const CVorxCopyCompilation* copy);

}  // namespace vorx
