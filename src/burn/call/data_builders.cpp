// The builders of data discs.
#include "burn/call/compilation_builder.h"
#include "compilation/data/track_conversion.h"
#include "compilation/tracks/import_info.h"
#include "core/errors/error_texts.h"
#include "core/errors/localized_error.h"
#include "core/versions/interface_version.h"
#include "core/versions/medium_masks.h"
#include "dvdvideo/check/dvd_video_compilation.h"
#include "dvdvideo/dual/dual_layer.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

// These cannot be written track by track.
constexpr VORX_MEDIA_TYPE kAtOnceMedia = VORX_MEDIA_DVD_ANY | VORX_MEDIA_BD | VORX_MEDIA_HD_DVD;

// Burns a compilation that the caller filled beforehand and handed over inside a container. The
// container is looked up in RecognizesRecord, used in Build and let go in the destructor, so the
// three share container_.
class ContainerBuilder final : public CompilationBuilder {
 public:
  // The record is cast without a check, so the request must carry a VORX_WRITE_CONTAINER. Both
  // references are kept, and so the request and its record must outlive the builder.
  explicit ContainerBuilder(const BurnRequest& request)
      : request_(request), record_(*static_cast<const VORX_WRITE_CONTAINER*>(request.record)) {}

  // The container is the caller's, and outlives the progress adapter.
  ~ContainerBuilder() override {
    // container_ is still null when the record was refused, and then there is no progress to
    // detach.
    if (container_) container_->GetCompilation().SetProgress(nullptr);
  }

  bool RecognizesRecord() override {
    // Must succeed before Build, which dereferences container_ without testing it.
    if (record_.container) container_ = CompilationContainer::From(record_.container);
    if (!container_) AddTextError(u"Unknown compilation format", kApiErrorSource, __LINE__);
    return container_ != nullptr;
  }

  uint32_t AdjustFlags(uint32_t flags) const override { return WithModeFor(request_.media, flags); }

  BuiltCompilation Build(BurnSettings&) override {
    CAPIIsoCompilation& data = container_->GetCompilation();
    data.SetProgress(request_.progress);
    const DataPart part = CreateApiIsoCompilation(
        {.container = record_.container, .container_flags = record_.iso_flags}, data);
    // The flags that count from here on are those in part, not the ones in the caller's record.
    if (!part.compilation || !PrepareDataPart(request_, data, part.flags)) return {};
    SetMedia(request_, data);
    return {&data, nullptr, IsDvdVideo(data)};
  }

 private:
  const BurnRequest& request_;
  const VORX_WRITE_CONTAINER& record_;
  CompilationContainer* container_ = nullptr;
};

}  // namespace

// Adds a flag and removes none: flags of 0 become VORX_BURN_DISC_AT_ONCE for a DVD, while a medium
// outside kAtOnceMedia gets its flags back unchanged.
uint32_t WithModeFor(VORX_MEDIA_TYPE media, uint32_t flags) {
  return media & kAtOnceMedia ? flags | VORX_BURN_DISC_AT_ONCE : flags;
}

bool PrepareDataPart(const BurnRequest& request, CAPIIsoCompilation& data, uint32_t iso_flags) {
  return PrepareDataPart(request, data, iso_flags, request.progress);
}

// The overload for builders whose progress may come from somewhere other than the request.
bool PrepareDataPart(const BurnRequest& request, CAPIIsoCompilation& data, uint32_t iso_flags,
                     CProgress* progress) {
  if (!progress) {
    AddVisibleError(u"A data disc cannot be burned without a progress record.");
    ERRAdd(CLocalizedError(kApiErrorSource, __LINE__, ApiError::InitializationFailed));
    return false;
  }
  // Handed to the preparation as a callback, so this part needs no knowledge of DVD-Video there. A
  // failed check returns before the break finder is set.
  const auto check_dvd_video = [](CAPIIsoCompilation& compilation, CProgress* progress) {
    if (!CDVDVideoCompilation(compilation).Check(progress)) return false;
    // After the check, which may have replaced items: the break holds on to them.
    compilation.SetTitleVobBreakFinder(PlaceTitleVobLayerBreak);
    return true;
  };
  return PrepareApiIsoCompilationForBurn(data, progress, iso_flags, &request.driver, request.media,
                                         check_dvd_video);
}

void SetMedia(const BurnRequest& request, CCompilation& compilation) {
  // A request that names no medium is treated as one for a CD.
  const DISC_MEDIA_TYPE media = request.media == VORX_MEDIA_NONE
                                    ? DISC_MEDIA_TYPE::CD
                                    : ConvertMediumTypeFromAPI(request.media);
  // The exact flag sets the mask itself from the converted type; otherwise the type is set and the
  // compilation keeps its own say over the mask.
  if (request.flags & VORX_BURN_EXACT_MEDIA) {
    compilation.SetMediumTypeMask(media);
  } else {
    compilation.SetMediumType(media);
  }
}

bool IsDvdVideo(CAPIIsoCompilation& data) { return data.GetContentType() == ContentType::DvdVideo; }

std::unique_ptr<CompilationBuilder> MakeContainerBuilder(const BurnRequest& request) {
  return std::make_unique<ContainerBuilder>(request);
}

}  // namespace vorx
