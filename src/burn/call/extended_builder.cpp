// The builder of the extended interface's compilation objects, which the caller has filled and
// which stay the caller's.
#include "ExtendedInterfaces/data_compilation.h"
#include "ExtendedInterfaces/extended_compilations.h"
#include "burn/call/compilation_builder.h"
#include "core/errors/error_texts.h"
#include "core/versions/medium_masks.h"
#include "imagecopy/copy/cd_copy_compilation.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

// Cleared together in DataFlags when a recorder cannot append at once, as leaving either one would
// still ask for more than track-by-track writing.
constexpr uint32_t kAtOnceFlags = VORX_BURN_DISC_AT_ONCE | VORX_BURN_RAW_96;

// Burns an object that the caller has set up through the extended interface. The kind in the
// record picks both the flags and the build step. Most kinds are used in place, with the burn
// settings copied into the caller's object; a copy gets a compilation made for this burn. Progress
// objects are lent to the data parts and taken back in the destructor.
class ExtendedBuilder final : public CompilationBuilder {
 public:
  explicit ExtendedBuilder(const BurnRequest& request)
      : request_(request), record_(*static_cast<const VORX_WRITE_EXTENDED*>(request.record)) {}

  // The data compilation is the caller's, and outlives the progress of this burn.
  ~ExtendedBuilder() override {
    // Data returns null for the other kinds, so nothing is cast to a type that it does not have.
    if (CVorxDataCompilation* data = Data()) data->SetProgress(nullptr);
    // Set only once a mixed-mode build has lent its progress to the data part.
    if (mixed_data_) mixed_data_->SetProgress(nullptr);
  }

  uint32_t AdjustFlags(uint32_t flags) const override {
    switch (record_.kind) {
      case VORX_EXTENDED_DATA: return DataFlags(flags);
      case VORX_EXTENDED_CUE_SHEET: return flags | VORX_BURN_DISC_AT_ONCE;
      case VORX_EXTENDED_COPY: return CopyFlags(flags);
      default: return flags;
    }
  }

  BuiltCompilation Build(BurnSettings& settings) override {
    // Tested before the switch, because the build steps dereference the object without looking
    // again.
    if (!record_.compilation) return Refuse();
    switch (record_.kind) {
      case VORX_EXTENDED_DATA: return BuildData();
      case VORX_EXTENDED_AUDIO: return BuildAudio(settings);
      case VORX_EXTENDED_MIXED_MODE: return BuildMixedMode(settings);
      case VORX_EXTENDED_CUE_SHEET: return BuildCueSheet(settings);
      case VORX_EXTENDED_IMAGE: return BuildImage(settings);
      case VORX_EXTENDED_COPY: return BuildCopy(settings);
      default: return Refuse();
    }
  }

 private:
  template <typename Object>
  Object* As() const {
    // The pointer carries no type of its own, so the kind in the record is all that vouches for
    // it; call this only under the matching kind.
    return static_cast<Object*>(record_.compilation);
  }
  CVorxDataCompilation* Data() const {
    return record_.kind == VORX_EXTENDED_DATA ? As<CVorxDataCompilation>() : nullptr;
  }
  // The record's progress object, for a burn without a progress record.
  CProgress* RecordProgress() const {
    return static_cast<CVorxExtendedProgress*>(record_.progress);
  }

  // Serves both a missing object and an unknown kind.
  static BuiltCompilation Refuse() {
    AddTextError(u"No correct compilation\n", kApiErrorSource, __LINE__);
    return {};
  }

  // A multisession CD is written at once only by a recorder that can append so.
  uint32_t DataFlags(uint32_t flags) const {
    CVorxDataCompilation* data = Data();
    // The flags may be asked for before Build has refused a record without an object.
    if (!data) return flags;
    const VORX_MEDIA_TYPE media = GetClientMediumType(data);
    flags = WithModeFor(media, flags);
    // Writing at once takes precedence over raw writing: a DVD with VORX_BURN_RAW_96 leaves with
    // VORX_BURN_DISC_AT_ONCE in its place.
    if (flags & VORX_BURN_DISC_AT_ONCE) flags &= ~VORX_BURN_RAW_96;
    const int32_t multisession = GetCompilationMultisessionType(data);
    const bool sessions = multisession == ToNumber(MultisessionType::Start) ||
                          multisession == ToNumber(MultisessionType::Continue);
    // Undoes what was asked for only if all of this holds: a first or continued session, an
    // at-once flag, a CD and a recorder without the append ability.
    if (sessions && (flags & kAtOnceFlags) && media == VORX_MEDIA_CD &&
        !(request_.driver.GetProperty(DriveProperty::DaoAbilities) & dao_ability::kAppend)) {
      flags &= ~kAtOnceFlags;
    }
    return flags;
  }

  uint32_t CopyFlags(uint32_t flags) const {
    const auto* copy = As<CVorxCopyCompilation>();
    // Decided by the medium that the copy names, not by the one in the request.
    return copy && HasAny(copy->media, DISC_MEDIA_TYPE::CD_FAMILY) ? flags | VORX_BURN_DISC_AT_ONCE
                                                                   : flags;
  }

  BuiltCompilation BuildData() {
    CVorxDataCompilation& data = *As<CVorxDataCompilation>();
    CProgress* progress = request_.progress;
    // The request's progress comes first, then the one set on the compilation, then the one in the
    // record. The last two spare such callers the progress record that other burns need.
    if (!progress)
      progress = data.GetExtendedProgress() ? data.GetExtendedProgress() : RecordProgress();
    if (!progress) {
      AddVisibleError(u"A data disc cannot be burned without a progress object.");
      return {};
    }
    // Set before the preparation is reported, so that the report has somewhere to go.
    data.SetProgress(progress);
    // Bridge discs hold UDF beside their other file system, so they need the flag just as pure UDF
    // discs do.
    const uint32_t iso_flags = data.IsUDFOnly() || data.IsBridge() ? VORX_ISO_UDF : 0;
    data.ReportPreparation(InterfacePhase::GatheringFiles);
    if (!PrepareDataPart(request_, data, iso_flags, progress)) return {};
    // A continued disc is accepted only where it has the stamp of the imported one.
    return {.compilation = &data,
            .stamp = data.GetCDStamp(),
            .is_dvd_video = IsDvdVideo(data),
            .progress = progress};
  }

  BuiltCompilation BuildAudio(BurnSettings& settings) {
    CVorxAudioCompilation& audio = *As<CVorxAudioCompilation>();
    // The settings are copied into the caller's object, and the returned pointer leads there, so
    // later changes by the burn show up in it.
    audio.GetBurnSettings() = settings;
    return {
        .compilation = &audio, .settings = &audio.GetBurnSettings(), .progress = RecordProgress()};
  }

  BuiltCompilation BuildMixedMode(BurnSettings& settings) {
    CVorxMixedModeCompilation& mixed = *As<CVorxMixedModeCompilation>();
    CVorxAudioCompilation* audio = mixed.GetAudioPart();
    CCompilation* compilation = mixed.GetCompilation();
    // Has to come before the data and audio parts are used, since either may be missing when there
    // is no joint compilation.
    if (!compilation) {
      AddVisibleError(u"A mixed-mode compilation needs its data part and its audio part.");
      return {};
    }
    CVorxDataCompilation& data = *mixed.GetDataPart();
    CProgress* progress = request_.progress ? request_.progress : RecordProgress();
    if (!progress) {
      AddVisibleError(u"A data disc cannot be burned without a progress object.");
      return {};
    }
    data.SetProgress(progress);
    // Remembered so that the destructor detaches the progress even if the preparation below fails.
    mixed_data_ = &data;
    data.ReportPreparation(InterfacePhase::GatheringFiles);
    if (!PrepareDataPart(request_, data, 0, progress)) return {};
    // A mixed-mode disc takes its burn settings from the audio part, as the disc builders do.
    audio->GetBurnSettings() = settings;
    return {
        .compilation = compilation, .settings = &audio->GetBurnSettings(), .progress = progress};
  }

  BuiltCompilation BuildCueSheet(BurnSettings& settings) {
    CAPICueSheetCompilation& cue = As<CVorxCueSheetCompilation>()->GetCompilation();
    cue.GetBurnSettings() = settings;
    SetMedia(request_, cue);
    return {.compilation = &cue, .settings = &cue.GetBurnSettings(), .progress = RecordProgress()};
  }

  BuiltCompilation BuildImage(BurnSettings& settings) {
    CVorxImageCompilation& object = *As<CVorxImageCompilation>();
    CAPIImageCompilation& image = object.GetCompilation();
    *image.GetBurnSettings() = settings;
    // The fixation is kept on the outer object, so it has to be carried over to the image that is
    // burned.
    image.SetCallersFixation(object.GetFixation());
    return {
        .compilation = &image, .settings = image.GetBurnSettings(), .progress = RecordProgress()};
  }

  BuiltCompilation BuildCopy(BurnSettings& settings) {
    const CVorxCopyCompilation& wanted = *As<CVorxCopyCompilation>();
    // Both the drive object and its driver are needed, because the driver is used below without a
    // further test.
    if (!wanted.source || !wanted.source->GetDriver()) {
      AddTextError(u"The copy names no source drive.", kApiErrorSource, __LINE__);
      return {};
    }
    // A direct copy has no image file, so a missing name matters only on the way through one.
    if (!wanted.on_the_fly && wanted.image_path.empty()) {
      AddVisibleError(u"A copy through an image file needs the name of that file.");
      return {};
    }
    CProgress* progress = request_.progress ? request_.progress : RecordProgress();
    // Owned by the builder, as the caller's object only describes the copy. The progress may be
    // null here, since no data part has to be prepared.
    copy_ = MakeCopyCompilation(wanted, progress);
    copy_->GetBurnSettings() = settings;
    {
      // Discards the error entries from this block: a source drive that does not take the filter
      // is no reason to stop the copy.
      const ScopedErrorRollback quiet;
      // The filter goes to the drive that is read from, and it needs the finished copy compilation
      // for its mask.
      wanted.source->GetDriver()->SetProperty(DriveProperty::MediumFilter,
                                              static_cast<int32_t>(copy_->GetMediumTypeMask()));
    }
    BuiltCompilation built{
        .compilation = copy_.get(), .settings = &copy_->GetBurnSettings(), .progress = progress};
    // Left unset for a direct copy, which is how the burn can tell the two ways apart.
    if (!wanted.on_the_fly) {
      built.through_image = ImagePass{.image_name = wanted.image_path,
                                      .delete_image = wanted.delete_image,
                                      .source = wanted.source->GetDriver()};
    }
    return built;
  }

  const BurnRequest& request_;
  const VORX_WRITE_EXTENDED& record_;
  CVorxDataCompilation* mixed_data_ = nullptr;
  // Empty for the other kinds. The result of BuildCopy points into it, so the builder has to
  // outlive the burn.
  std::unique_ptr<CAPICDCopyCompilation> copy_;
};

}  // namespace

std::unique_ptr<CompilationBuilder> MakeExtendedBuilder(const BurnRequest& request) {
  return std::make_unique<ExtendedBuilder>(request);
}

}  // namespace vorx
