// The data compilation that the public interface builds from a caller's track.
#pragma once

#include <functional>

#include "compilation/data/udf_compilation.h"
#include "vorx/iso_track.h"

namespace vorx {

// The caller's items are copied, but their content handles are used until the burn is over.
class CAPIIsoCompilation : public CUDFCompilationImpl {
 public:
  // Both may be null. `progress` must outlive the compilation, or be replaced before it goes.
  explicit CAPIIsoCompilation(CProgress* progress = nullptr, CCompilation* owner = nullptr);

  CProgress* GetProgress() override { return progress_; }
  // Also drops the boot image, whose generator may still report to the old one.
  void SetProgress(CProgress* progress);

  // Takes VORX_ISO_* flags.
  void ApplyIsoFlags(uint32_t flags);
  // Makes this the next session of that volume.
  void ApplyImportedSession(const CAPISessionVolumeInfo& session);
  // Takes over the track's settings and trees. `track` has the current layout (see
  // CIsoTrackHolder); `session` may be null. On failure an error entry tells why.
  bool InitFromIsoTrack(CVorxIsoTrack& track, const CAPISessionVolumeInfo* session);

  // The check of a DVD-Video folder, which lies in a layer above this one. It may replace items.
  using DvdVideoCheck = std::function<bool(CAPIIsoCompilation&, CProgress*)>;
  // False when the compilation is DVD-Video and not fit to be burned as such; without a check it
  // is refused.
  bool CheckDVDVideo(const DvdVideoCheck& check, CProgress* progress);

  // Names every item, makes the boot image and answers the generator module; empty on failure.
  std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress* progress) override;
  bool IsIncrementalWrite() override;
  std::string GetBootCatalogIdText() const override;

 protected:
  ContentType DetermineContentType() const override;

 private:
  void ApplyContentFlags(uint32_t flags);
  void TakeUdfSettings(CVorxIsoTrack& track, const CAPISessionVolumeInfo* session);
  void TakeVolumeTexts(CVorxIsoTrack& track);
  bool TakeSecondTree(CFileSystemItem& track, uint32_t flags);
  void TakeBootInfo(CBootInfo& info, uint32_t flags);

  CProgress* progress_;
  bool fat_output_ = false;
  ContentType content_override_ = ContentType::Data;
  bool fixed_write_ = false;
};

// The VORX_ISO_* flags of a track in the current layout, as far as its maker knew them.
uint32_t GetTrackFlags(CVorxIsoTrack& track);

}  // namespace vorx
