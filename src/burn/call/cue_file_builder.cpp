// The builder of cue sheets: the tracks that a sheet cuts out of its files, burned at once.
#include <memory>

#include "burn/call/compilation_builder.h"
#include "contracts/drive/drive_driver.h"
#include "core/errors/error_texts.h"
#include "imagecopy/cue/cue_compilation.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

bool TakesHostRwChannels(CDRDriver& driver) {
  return driver.GetProperty(DriveProperty::IsImageRecorder) != 0 ||
         driver.GetProperty(DriveProperty::UltraRaw96) > 0;
}

class CueFileBuilder final : public CompilationBuilder {
 public:
  CueFileBuilder(const BurnRequest& request, std::u16string path)
      : request_(request), path_(std::move(path)) {}

  // A cue sheet lays out the pauses and indexes that only a disc written at once records.
  uint32_t AdjustFlags(uint32_t flags) const override { return flags | VORX_BURN_DISC_AT_ONCE; }

  BuiltCompilation Build(BurnSettings& settings) override {
    cue_ = std::make_unique<CAPICueSheetCompilation>();
    cue_->GetBurnSettings() = settings;
    if (!cue_->ReadCueFile(path_)) {
      AddVisibleError(u"The cue sheet " + path_ +
                      u" cannot be read, or the files it names do not hold its tracks.");
      AddTextError(u"Unknown error while trying to read cue sheet", kApiErrorSource, __LINE__);
      return {};
    }
    if (cue_->WantsUltraRaw96() && !TakesHostRwChannels(request_.driver)) {
      // Written any other way, the graphics in the R to W channels would be lost.
      AddVisibleError(u"The recorder cannot write the CD+G track of the cue sheet " + path_ +
                      u" with the sub-channels from its file: it writes no CD raw.");
      return {};
    }
    SetMedia(request_, *cue_);
    return {.compilation = cue_.get(), .settings = &cue_->GetBurnSettings()};
  }

 private:
  const BurnRequest& request_;
  const std::u16string path_;
  std::unique_ptr<CAPICueSheetCompilation> cue_;
};

}  // namespace

std::unique_ptr<CompilationBuilder> MakeCueFileBuilder(const BurnRequest& request,
                                                       std::u16string path) {
  return std::make_unique<CueFileBuilder>(request, std::move(path));
}

}  // namespace vorx
