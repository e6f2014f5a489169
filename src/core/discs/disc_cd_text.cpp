/*
 * Reads the CD-TEXT of the disc in a drive and can pack it into a single record of variable
 * length. The cheap checks come first, so the packs are not requested from a drive that cannot
 * read them or for a disc without audio. Each failure ends in null, with no partial result.
 */
#include "core/discs/disc_cd_text.h"

#include <algorithm>

#include "support/errors/error_list.h"
#include "support/text/text.h"

namespace vorx {
namespace {

// Mixed discs count too, whichever of audio and data comes first.
bool HasAudio(const CTrackInfo& disc) {
  return disc.IsAudioOnlyLayout() || disc.IsAudioThenDataLayout() || disc.IsDataThenAudioLayout();
}

}  // namespace

std::unique_ptr<CDTextInfo> ReadDiscCdText(CDRDriver& driver, const CTrackInfo* disc,
                                           bool prefer_other) {
  // Must live until the function returns, to cover the driver calls and the parsing alike.
  const ScopedErrorRollback quiet;
  if (driver.GetProperty(DriveProperty::CanReadCdText) == 0) return nullptr;
  if (disc != nullptr && !HasAudio(*disc)) return nullptr;
  std::vector<uint8_t> packs;
  if (driver.ReadCdText(packs) != DriveError::Ok || packs.empty()) return nullptr;
  auto texts = std::make_unique<CDTextInfo>();
  if (!texts->ParseRawCDText(packs, prefer_other, /*with_header=*/false)) return nullptr;
  return texts;
}

TrackedPtr<VORX_CD_TEXT_INFO> DescribeDiscCdText(CDRDriver& driver, bool prefer_other) {
  const std::unique_ptr<CTrackInfo> disc = driver.GetDiscInfo(/*reread=*/true);
  if (disc == nullptr) return nullptr;
  const std::unique_ptr<CDTextInfo> texts = ReadDiscCdText(driver, disc.get(), prefer_other);
  if (texts == nullptr) return nullptr;

  // A negative count would become a huge size_t and spoil the size below.
  const auto disc_tracks = static_cast<size_t>(std::max(disc->GetTrackCount(), 0));
  const size_t size =
      offsetof(VORX_CD_TEXT_INFO, tracks) + disc_tracks * sizeof(VORX_CD_TEXT_TRACK);
  // Never smaller than the declared record, so that a caller may copy it whole.
  auto info = MakeTracked<VORX_CD_TEXT_INFO>(u"VorxGetCDTextInfo",
                                             std::max(size, sizeof(VORX_CD_TEXT_INFO)));
  // The size of the part in use, which can be less than what was allocated.
  info->size = static_cast<uint32_t>(size);
  info->language_count = static_cast<uint32_t>(texts->GetLanguageCount());
  CopyText(info->performer, texts->GetAlbumArtist());
  CopyText(info->title, texts->GetAlbumTitle());
  info->track_count = static_cast<uint32_t>(texts->GetTrackCount());
  // Both counts limit the loop: with 12 tracks on the disc and texts for 10, ten entries are
  // filled.
  const size_t described = std::min(disc_tracks, size_t{info->track_count});
  for (size_t i = 0; i < described; ++i) {
    VORX_CD_TEXT_TRACK& track = info->tracks[i];
    track.size = sizeof(VORX_CD_TEXT_TRACK);
    CopyText(track.performer, texts->GetTrackArtist(static_cast<int32_t>(i)));
    CopyText(track.title, texts->GetTrackTitle(static_cast<int32_t>(i)));
  }
  return info;
}

}  // namespace vorx
