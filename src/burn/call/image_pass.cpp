#include "burn/call/image_pass.h"

#include <memory>

#include "burn/job/burn_cd.h"
#include "core/api/vorx_api.h"
#include "foundation/files/fake_pfile.h"
#include "foundation/files/split_file.h"
#include "imagecopy/image/image_compilation.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

// The image recorder writes into the pass's file while this lives, and then into what it had.
class RecorderOutput {
 public:
  RecorderOutput(CDRDriver& recorder, PFile& file) : recorder_(recorder) {
    recorder_.GetPropertyPtr(DriveProperty::HasOutputFile, &saved_file_);
    saved_switch_ = recorder_.GetProperty(DriveProperty::HasOutputFile);
    recorder_.SetPropertyPtr(DriveProperty::OutputFile, &file);
    recorder_.SetProperty(DriveProperty::HasOutputFile, 1);
  }
  ~RecorderOutput() {
    recorder_.SetPropertyPtr(DriveProperty::OutputFile, saved_file_);
    recorder_.SetProperty(DriveProperty::HasOutputFile, saved_file_ ? saved_switch_ : 0);
  }
  RecorderOutput(const RecorderOutput&) = delete;
  RecorderOutput& operator=(const RecorderOutput&) = delete;

 private:
  CDRDriver& recorder_;
  void* saved_file_ = nullptr;
  int32_t saved_switch_ = 0;
};

// Writes the compilation into the file, with the image recorder alone, once and for real.
bool WriteImage(CCompilation& compilation, const BurnSettings& settings, CProgress& progress,
                PFile& file) {
  CDRDriver* recorder = GetVorxAPI().GetImageRecorder().GetDriver();
  if (!recorder) return false;
  const RecorderOutput output(*recorder, file);
  BurnSettings pass = settings;
  pass.recorder_source = RecorderSource::ImageRecorder;
  pass.recorders = nullptr;
  pass.speed_test = false;
  pass.simulate = false;
  pass.write = true;
  pass.copy_count = 1;
  return BurnCD(compilation, pass, progress, nullptr);
}

// Burns what the first pass wrote, with the burn's own recorders.
bool BurnImage(const std::u16string& name, BurnSettings& settings, CProgress& progress) {
  CSplittedImageFile file(name, /*write=*/false);
  FakePFile view(&file);
  CAPIImageCompilation image;
  *image.GetBurnSettings() = settings;
  image.SetImageFile(&file);
  const ErrorMark reading;
  if (view.GetError() != kFileOk || !image.ReadImageFile(&view)) return false;
  reading.RollBack();
  if (image.contents().plain) {
    image.PrepareImage({.kind = PlainImageDescription::Kind::Mode1, .block_size = 2048});
    image.InitItems();
    image.AppendSession(1);
  }
  const bool burned = BurnCD(image, *image.GetBurnSettings(), progress, nullptr);
  settings = *image.GetBurnSettings();
  return burned;
}

}  // namespace

bool BurnThroughImage(CCompilation& compilation, BurnSettings& settings, CProgress& progress,
                      const ImagePass& pass) {
  bool burned = false;
  {
    CSplittedImageFile file(pass.image_name, /*write=*/true);
    // The image recorder ends and closes the file itself.
    const bool written =
        file.GetError() == kFileOk && WriteImage(compilation, settings, progress, file);
    if (written) {
      burned = BurnImage(pass.image_name, settings, progress);
    } else {
      AddVisibleError(u"The image on the way of the copy could not be written: " + pass.image_name);
    }
    // The pass's own file, removed once; never the caller's.
    if (pass.delete_image) file.Delete();
  }
  if (pass.source) pass.source->LockMedium(false);
  return burned;
}

}  // namespace vorx
