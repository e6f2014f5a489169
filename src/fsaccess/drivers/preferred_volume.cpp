/*
 * Ranks the volumes of a driver by comparable merits and returns the best one or its index. One
 * search serves both selections, with an extension type as an optional filter. It lets go of each
 * volume after looking at it, so the winner is fetched again by index.
 */
#include "fsaccess/drivers/preferred_volume.h"

#include <optional>
#include <tuple>

#include "contracts/file_system/extension_collector.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx {
namespace {

using Merit = std::tuple<bool, uint32_t, uint32_t>;

Merit MeritOf(IVorxFileSystemVolume& volume) {
  const auto* properties = FindExtensionOf<IVorxFSVolumeExtProperties>(volume);
  if (properties == nullptr) return {};
  // Tuples compare from the left, so the name property matters only at equal rank: rank 2 with
  // names 64 beats rank 1 with names 255. The empty merit starts with false and loses even to rank
  // 0 with names 0.
  return {true, properties->GetVolumeRank(), properties->GetFileNameProperty()};
}

// Not by FindExtension(), which makes a new object for some types.
bool HasExtension(IVorxFileSystemVolume& volume, VorxFSExtensionsType type) {
  for (int32_t i = 0; i < volume.GetExtensionCount(); ++i) {
    const IVorxFileSystemVolumeExtension* extension = volume.GetExtension(i);
    if (extension != nullptr && extension->GetType() == type) return true;
  }
  return false;
}

int32_t FindBest(IVorxMediumDriver& driver, std::optional<VorxFSExtensionsType> needed) {
  int32_t best = -1;
  Merit best_merit;
  for (int32_t i = 0; i < driver.GetVolumeCount(); ++i) {
    const VorxPtr<IVorxFileSystemVolume> volume(driver.GetVolume(i));
    if (!volume || (needed && !HasExtension(*volume, *needed))) continue;
    // The test for best < 0 admits a first volume without properties, whose merit equals the
    // initial one. After that only a greater merit wins, so the earlier volume keeps a tie.
    if (const Merit merit = MeritOf(*volume); best < 0 || merit > best_merit) {
      best = i;
      best_merit = merit;
    }
  }
  return best;
}

VorxPtr<IVorxFileSystemVolume> VolumeAt(IVorxMediumDriver& driver, int32_t index) {
  return VorxPtr<IVorxFileSystemVolume>(index >= 0 ? driver.GetVolume(index) : nullptr);
}

}  // namespace

int32_t FindPreferredVolume(IVorxMediumDriver& driver) { return FindBest(driver, std::nullopt); }

VorxPtr<IVorxFileSystemVolume> SelectPreferredVolume(IVorxMediumDriver& driver) {
  return VolumeAt(driver, FindPreferredVolume(driver));
}

VorxPtr<IVorxFileSystemVolume> SelectPreferredVolumeFor(IVorxMediumDriver& driver,
                                                        VorxFSExtensionsType type) {
  return VolumeAt(driver, FindBest(driver, type));
}

}  // namespace vorx
