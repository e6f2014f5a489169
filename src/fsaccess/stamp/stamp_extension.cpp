/*
 * Carries a disc's CD stamp from the drive to the holder of a block access, through an extension
 * with paired get and release calls. The stamp is read once, when the extension is made, and each
 * request gets a copy of its own. The receiving end builds its own stamp from that copy and gives
 * the copy back to the extension that made it.
 */
#include "fsaccess/stamp/stamp_extension.h"

#include "contracts/file_system/extension_collector.h"
#include "core/export_guard.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

using StampExtension = IVorxFSBlockAccessExtensionMediumCDStamp;

// A record, with the tracks that it points to.
struct StampCopy : VorxCDStamp {
  explicit StampCopy(const CCDStamp& stamp)
      : VorxCDStamp(stamp.header()), own_tracks(stamp.tracks()) {
    // The base record sees the tracks through pointers into own_tracks, so a member-wise copy of
    // this struct would still point into the first one.
    for (const CCDStampTrack& track : own_tracks) pointers.push_back(&track);
    tracks = pointers.data();
  }

  const std::vector<CCDStampTrack> own_tracks;
  std::vector<const CCDStampTrack*> pointers;
};

class CDriveMediumCDStamp final : public ExtensionImpl<StampExtension> {
 public:
  explicit CDriveMediumCDStamp(CDRDriver& drive) : stamp_(CCDStamp::CreateFromDrive(drive)) {}

  VorxCDStamp* GetCDStampCopy() override {
    return GuardExport(nullptr, [&] { return stamp_ ? new StampCopy(*stamp_) : nullptr; });
  }
  void ReleaseCDStamp(VorxCDStamp* stamp) override { delete static_cast<StampCopy*>(stamp); }

 private:
  const std::optional<CCDStamp> stamp_;
};

}  // namespace

VorxPtr<IVorxFileSystemBlockAccessExtension> MakeStampExtension(CDRDriver& drive) {
  return MakeVorxPtr<CDriveMediumCDStamp>(drive);
}

std::unique_ptr<CCDStamp> TakeStampFrom(IVorxFileSystemBlockAccess& access) {
  auto* const extension = FindExtensionOf<StampExtension>(access);
  if (extension == nullptr) return nullptr;
  const auto release = [&](VorxCDStamp* copy) { extension->ReleaseCDStamp(copy); };
  // The deleter runs after the returned stamp is built, and not at all for a null copy.
  const std::unique_ptr<VorxCDStamp, decltype(release)> copy(extension->GetCDStampCopy(), release);
  return copy ? std::make_unique<CCDStamp>(*copy) : nullptr;
}

}  // namespace vorx
