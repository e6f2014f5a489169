// From a caller's write record to the compilation that is burned. There is one builder for each
// format, and the burn call knows none of them by name.
#pragma once

#include <memory>
#include <optional>

#include "burn/call/image_pass.h"
#include "compilation/data/api_iso_compilation.h"
#include "contracts/compilation/compilation.h"
#include "contracts/drive/disc_stamp.h"
#include "core/progress/api_progress.h"
#include "core/recorders/burn_settings.h"

namespace vorx {

// The arguments of one VorxBurn.
struct BurnRequest {
  CDRDriver& driver;
  const void* record;
  VORX_MEDIA_TYPE media;   // of the record; none for a caller whose record has no such field
  uint32_t flags;          // VORX_BURN_
  CAPIProgress* progress;  // null when the caller gave no record
};

// What stays the builder's.
struct BuiltCompilation {
  CCompilation* compilation = nullptr;  // null on failure
  const IDiscStamp* stamp = nullptr;
  bool is_dvd_video = false;
  // The compilation's own, filled from the call's, for the burn to use in place of the call's.
  BurnSettings* settings = nullptr;
  // Burned by way of an image file, which is written first.
  std::optional<ImagePass> through_image;
  // What reports the burn when the caller gave no progress record; may be null.
  CProgress* progress = nullptr;
};

class CompilationBuilder {
 public:
  virtual ~CompilationBuilder() = default;

  // False, after an error entry, when the record names an object that is not the library's.
  virtual bool RecognizesRecord() { return true; }
  // The flags, with those that the record calls for.
  virtual uint32_t AdjustFlags(uint32_t flags) const = 0;
  // Called once, after the settings have been filled from the flags.
  virtual BuiltCompilation Build(BurnSettings& settings) = 0;
  // True when Build() failed because the user declined to go on.
  virtual bool WasAborted() const { return false; }
};

// The request outlives the builder.
using MakeBuilderFunction = std::unique_ptr<CompilationBuilder>(const BurnRequest& request);

MakeBuilderFunction MakeDiscBuilder;       // VORX_FORMAT_ISO_AUDIO
MakeBuilderFunction MakeFreeStyleBuilder;  // VORX_FORMAT_FREESTYLE
MakeBuilderFunction MakeContainerBuilder;  // VORX_FORMAT_CONTAINER
MakeBuilderFunction MakeBackupBuilder;     // VORX_FORMAT_BACKUP
MakeBuilderFunction MakeVideoCdBuilder;    // VORX_FORMAT_VIDEO_CD
MakeBuilderFunction MakeCopyBuilder;       // VORX_FORMAT_COPY
MakeBuilderFunction MakeImageBuilder;      // VORX_FORMAT_IMAGE
MakeBuilderFunction MakeExtendedBuilder;   // VORX_FORMAT_EXTENDED
// The image builder's for a cue sheet at `path`.
std::unique_ptr<CompilationBuilder> MakeCueFileBuilder(const BurnRequest& request,
                                                       std::u16string path);

// Steps that the builders share.
// With the disc-at-once flag for media that cannot be written track by track.
uint32_t WithModeFor(VORX_MEDIA_TYPE media, uint32_t flags);
// False, after an error entry, without a progress record or when the data cannot be burned.
bool PrepareDataPart(const BurnRequest& request, CAPIIsoCompilation& data, uint32_t iso_flags);
// The same with another progress object than the request's.
bool PrepareDataPart(const BurnRequest& request, CAPIIsoCompilation& data, uint32_t iso_flags,
                     CProgress* progress);
// The record's media, the default CD for none.
void SetMedia(const BurnRequest& request, CCompilation& compilation);
bool IsDvdVideo(CAPIIsoCompilation& data);

}  // namespace vorx
