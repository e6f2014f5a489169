// The builder of disc copies.
#include "burn/call/compilation_builder.h"
#include "core/devices/device_handle.h"
#include "core/devices/recorder_info.h"
#include "core/errors/error_texts.h"
#include "core/versions/medium_masks.h"
#include "imagecopy/copy/cd_copy_compilation.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

// Starts from the defaults, so options not named here keep theirs. ISRC and catalog number are
// copied whatever the record says, and either of the two CD text options is enough to turn the
// texts on.
CopyOptions CopyOptionsOf(const VORX_WRITE_COPY& record) {
  CopyOptions options = InitCopyOptions();
  options[copy_option::kIgnoreReadErrors] = record.options[VORX_COPY_IGNORE_READ_ERRORS];
  options[copy_option::kCopyIsrcAndCatalogNumber] = 1;
  options[copy_option::kCopyCdText] =
      record.options[VORX_COPY_CD_TEXT] != 0 || record.options[VORX_COPY_CD_TEXT_TOO] != 0;
  options[copy_option::kCopyIndexMarks] = record.options[VORX_COPY_INDEX_MARKS];
  options[copy_option::kReadRetries] = record.options[VORX_COPY_READ_RETRIES];
  return options;
}

// A CD is written at once, which keeps its pauses, index marks and texts; so are the media that
// are written no other way.
bool SourceHoldsCd(CRecorderInfo& source) {
  CDRDriver* driver = source.GetDriver();
  if (!driver) return false;
  const ScopedErrorRollback quiet;
  MediumTypes media;
  // A drive that does not answer counts as holding no CD, and the caller's flags then stand.
  return driver->GetMediumTypes(media) == DriveError::Ok &&
         HasAny(media.in_drive, DISC_MEDIA_TYPE::CD_FAMILY);
}

// Makes the compilation of a disc copy and keeps it. What Build() answers points into `copy_`, so
// the builder has to outlive the burn.
class CopyBuilder final : public CompilationBuilder {
 public:
  explicit CopyBuilder(const BurnRequest& request)
      : request_(request),
        record_(*static_cast<const VORX_WRITE_COPY*>(request.record)),
        source_(FromHandle(record_.source)) {}

  uint32_t AdjustFlags(uint32_t flags) const override {
    // Runs before Build() has refused a missing source, so `source_` can still be null.
    const bool at_once = source_ && SourceHoldsCd(*source_);
    return WithModeFor(request_.media, at_once ? flags | VORX_BURN_DISC_AT_ONCE : flags);
  }

  BuiltCompilation Build(BurnSettings& settings) override {
    if (!source_ || !source_->GetDriver()) {
      AddTextError(u"The copy names no source drive.", kApiErrorSource, __LINE__);
      return {};
    }
    copy_ = std::make_unique<CAPICDCopyCompilation>(source_, request_.progress);
    // A copy of the call's settings. The burn is therefore handed these through `built.settings`,
    // and later changes to `settings` do not reach it.
    copy_->GetBurnSettings() = settings;
    // Compared as a signed number: 0 and values with the top bit set leave the compilation's own
    // media in place.
    if (static_cast<int32_t>(record_.media) > 0) {
      copy_->SetMediumType(ConvertMediumTypeFromAPI(record_.media));
    }
    copy_->SetCopyOptions(CopyOptionsOf(record_));
    copy_->SetCopySettings({.delete_image = record_.delete_image != 0,
                            .on_the_fly = record_.on_the_fly != 0,
                            .read_speed = static_cast<int32_t>(record_.read_speed)});
    {
      const ScopedErrorRollback quiet;
      // Must follow SetMediumType(), as the filter is taken from the resulting mask. A failure
      // here does not stop the copy.
      source_->GetDriver()->SetProperty(DriveProperty::MediumFilter,
                                        static_cast<int32_t>(copy_->GetMediumTypeMask()));
    }
    BuiltCompilation built{.compilation = copy_.get(), .settings = &copy_->GetBurnSettings()};
    // The record check saw to the image's name.
    if (!record_.on_the_fly) {
      built.through_image = ImagePass{.image_name = record_.image_file_name,
                                      .delete_image = record_.delete_image == 1,
                                      .source = source_->GetDriver()};
    }
    return built;
  }

 private:
  const BurnRequest& request_;
  const VORX_WRITE_COPY& record_;
  // Not owned, and null when the handle gives no recorder.
  CRecorderInfo* const source_;
  std::unique_ptr<CAPICDCopyCompilation> copy_;
};

}  // namespace

std::unique_ptr<CompilationBuilder> MakeCopyBuilder(const BurnRequest& request) {
  return std::make_unique<CopyBuilder>(request);
}

}  // namespace vorx
