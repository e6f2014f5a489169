/*
 * Gathers what a drive tells about its disc into one record with an entry for each track.
 * ReadDiscInfo first makes sure that the drive is ready, then reads capacity and free space, and
 * only then the track layout; if one of these steps fails, the result is null. The medium is
 * described in any case, while ISRC, track flags, CD-TEXT, FreeDB id and extra flags each cost
 * further work and depend on a bit in the request. A FileSystemProbe supplied by the caller adds
 * flags for data tracks.
 */
#include "core/discs/disc_info.h"

#include <algorithm>
#include <optional>

#include "core/devices/device_handle.h"
#include "core/devices/device_info.h"
#include "core/devices/medium_filter.h"
#include "core/discs/disc_cd_text.h"
#include "core/errors/error_texts.h"
#include "core/versions/medium_masks.h"
#include "formats/cd/address.h"
#include "platform/code_page.h"
#include "platform/format.h"
#include "support/errors/text_error.h"
#include "support/text/text.h"

namespace vorx {
namespace {

using enum DriveProperty;

// What ReadDiscSpace hands to DescribeMedium. The flags may differ from the drive's own, as
// kWritable is removed when the disc status cannot be read.
struct DiscSpace {
  int32_t disc_flags = 0;
  DiscCapacity capacity;
  int32_t free_blocks = 0;
};

// None for an empty drive, and for a writable disc that does not tell its size.
std::optional<DiscSpace> ReadDiscSpace(CRecorderInfo& recorder) {
  CDRDriver& driver = *recorder.GetDriver();
  const MediaTypeFilterHelper filter(&recorder, MediaTypeFilterHelper::ValidFor::Reading);
  const ScopedErrorRollback quiet;
  DiscSpace space = {.disc_flags = driver.GetProperty(DiscFlags)};

  if (driver.GetCapacity(space.capacity) != DriveError::Ok) {
    // Tells an empty drive from a disc without a known capacity. A disc that is not writable
    // passes with a capacity of zero, since its tracks can still be listed.
    const bool has_disc = driver.IsDiscErasable().has_value();
    if (!has_disc || (space.disc_flags & disc_flag::kWritable)) return std::nullopt;
    space.capacity = {};
  } else if (int32_t used = 0; driver.ReadDiscStatus(used) == DriveError::Ok) {
    // A disc that reports more blocks used than usable has 0 free, not a negative number.
    space.free_blocks = std::max(space.capacity.usable - used, 0);
  } else {
    // Without a status the free space is unknown, so the disc is no longer offered as writable.
    space.disc_flags &= ~disc_flag::kWritable;
  }
  return space;
}

// Room can also be left inside tracks that are still open.
uint32_t CountFreeBlocks(CDRDriver& driver, const CTrackInfo& disc, DISC_MEDIA_TYPE medium,
                         int32_t behind_tracks) {
  if (HasAny(medium, DISC_MEDIA_TYPE::BD_ANY_R) && driver.GetProperty(IsPseudoOverwrite) == 1) {
    // Adds the unwritten rest of each track to the room behind them. With 100 blocks behind, a
    // track from 0 of 5000 blocks whose next writable block is 3000 brings the sum to 2100. A next
    // block of -1 adds nothing, and one past the end counts as 0.
    int64_t blocks = behind_tracks;
    for (int32_t i = 0; i < disc.GetTrackCount(); ++i) {
      const int32_t next = disc.GetTrackNextWritable(i);
      const int64_t end = int64_t{disc.GetTrackStart(i)} + disc.GetTrackLength(i);
      if (next != -1) blocks += std::max<int64_t>(end - next, 0);
    }
    return static_cast<uint32_t>(blocks);
  }
  int32_t in_all = 0;
  // The drive's figure replaces the given one and is not added to it. It is used only if the query
  // succeeds.
  const bool told = disc.NeedsLogicalCopy() &&
                    driver.QueryProperty(ReservedFreeBlocks, &in_all) == DriveError::Ok;
  return told ? in_all : behind_tracks;
}

bool HasDataTrack(const CTrackInfo& disc) {
  for (int32_t i = 0; i < disc.GetTrackCount(); ++i) {
    if (!disc.IsAudioTrack(i)) return true;
  }
  return false;
}

// Only a closed session can be opened again.
uint32_t ReadEraseModes(CDRDriver& driver, const CTrackInfo& disc) {
  const bool closed = disc.GetDiscStatus() == DiscStatus::Complete;
  uint32_t modes = VORX_CAN_ERASE_ENTIRELY | VORX_CAN_ERASE_QUICKLY;
  if (disc.IsFormatted() && !closed) modes |= VORX_CAN_ERASE_LAST_SESSION;
  // The modes below depend on the session state, so a drive that cannot read it gets no more than
  // those found so far.
  if (!driver.GetProperty(CanReadSessionState)) return modes;
  if (closed) return modes | VORX_CAN_ERASE_UNCLOSE;
  // Offered for an open disc with at most one session and nothing but audio tracks.
  if (disc.GetSessionCount() <= 1 && !HasDataTrack(disc)) modes |= VORX_CAN_ERASE_AUDIO_TRACK;
  return modes;
}

uint32_t ReadLayer0Blocks(CDRDriver& driver) {
  if (driver.GetProperty(LayerCount) != 2) return 0;
  const uint32_t last_block = driver.GetProperty(LastBlockOfLayer0);
  // Block numbers start at 0, so the count is one more than the last number: 1913759 gives
  // 1913760. A reported 0 means that no limit is known and stays 0.
  const uint32_t blocks = last_block != 0 ? last_block + 1 : 0;
  AddTextError(
      FormatStringW(u"The last possible user data block on layer 1 (layer0MaxBlocks) to %i\n",
                    blocks),
      kApiErrorSource, __LINE__);
  return blocks;
}

int32_t ReadBookType(CDRDriver& driver) {
  // By the disc category of a DVD's physical format information.
  constexpr std::pair<int32_t, int32_t> kBookTypes[] = {
      {0x0, VORX_DISC_BOOK_DVD_ROM},  {0x1, VORX_DISC_BOOK_DVD_RAM},  {0x2, VORX_DISC_BOOK_DVD_M_R},
      {0x3, VORX_DISC_BOOK_DVD_M_RW}, {0x9, VORX_DISC_BOOK_DVD_P_RW}, {0xA, VORX_DISC_BOOK_DVD_P_R},
      {0xE, VORX_DISC_BOOK_DVD_P_R9},
  };
  int32_t recorded = 0;
  // A failed query and a category outside the table both give the unknown book type.
  if (driver.QueryProperty(BookType, &recorded) != DriveError::Ok) return VORX_DISC_BOOK_UNKNOWN;
  for (const auto& [category, book_type] : kBookTypes) {
    if (category == recorded) return book_type;
  }
  return VORX_DISC_BOOK_UNKNOWN;
}

uint32_t ReadExtraFlags(CDRDriver& driver, const CTrackInfo& disc) {
  constexpr int32_t kCss = 1;
  constexpr int32_t kCprm = 2;
  const auto has = [&](DriveProperty property) { return driver.GetProperty(property) != 0; };
  uint32_t flags = 0;
  if (has(CanLightScribe) && has(HasLightScribeMedium)) flags |= VORX_DISC_LABELLING;
  // CPRM needs a drive with the feature as well as a protected disc, whereas CSS below is reported
  // from the disc alone.
  if (disc.GetProtectionSystem() == kCprm && HasCprmFeature(driver)) flags |= VORX_DISC_CPRM;
  if (has(CanLabelFlash) && has(HasLabelFlashMedium)) flags |= VORX_DISC_DATA_SIDE_LABELLING;
  if (disc.GetProtectionSystem() == kCss) flags |= VORX_DISC_CSS;
  return flags;
}

void DescribeMedium(VORX_DISC_INFO& info, CDRDriver& driver, const CTrackInfo& disc,
                    const DiscSpace& space) {
  const bool writable = space.disc_flags & disc_flag::kWritable;
  const bool rewritable = space.disc_flags & disc_flag::kRewritable;
  MediumTypes types;
  driver.GetMediumTypes(types);

  info.medium = ConvertMediumTypeToAPI(types.in_drive);
  // A rewritable disc counts as writable even after ReadDiscSpace has removed kWritable. The kind
  // follows the same order and asks for rewritable first.
  info.is_writable = writable || rewritable;
  info.kind = rewritable ? VORX_DISC_REWRITABLE
              : writable ? VORX_DISC_RECORDABLE
                         : VORX_DISC_READ_ONLY;
  info.erase_modes = rewritable ? ReadEraseModes(driver, disc) : 0;
  info.free_blocks = CountFreeBlocks(driver, disc, types.in_drive, space.free_blocks);
  // The larger of the two, so that the subtraction below cannot go under zero: usable 120 and
  // total 100 give a total of 120 and 0 unused.
  info.total_blocks = std::max(space.capacity.usable, space.capacity.total);
  info.unused_blocks = info.total_blocks - space.capacity.usable;
  info.layer0_blocks = ReadLayer0Blocks(driver);
  info.book_type = ReadBookType(driver);
  if (space.disc_flags & (disc_flag::kFixed | disc_flag::kPressed)) {
    info.flags |= VORX_DISC_WRITE_PROTECTED;
  }
  if (driver.GetProperty(VirtualMultisession)) info.flags |= VORX_DISC_VIRTUAL_MULTISESSION;
}

// The identify mode, which leaves open whether it is 1 or 2, counts as mode 2. Modes not listed
// give no flag.
uint32_t ModeFlag(TRACKMODE mode) {
  switch (mode) {
    case TRM_DATA_MODE1:
    case TRM_DATA_RAW_MODE1: return VORX_TRACK_IS_MODE1;
    case TRM_DATA_MODE2_FORM1_SUB:
    case TRM_DATA_MODE2_FORM1_NOSUB:
    case TRM_DATA_MODE2_2336:
    case TRM_DATA_IDENTIFY_MODE1OR2:
    case TRM_DATA_RAW_MODE2: return VORX_TRACK_IS_MODE2;
    default: return 0;
  }
}

VORX_TRACK_INFO DescribeTrack(CDRDriver& driver, const CTrackInfo& disc, int32_t index,
                              uint32_t flags, const FileSystemProbe& probe) {
  const TRACKMODE mode = disc.GetTrackMode(index);
  const bool audio = disc.IsAudioTrack(index);
  // Zeroed first, so that whatever is not requested or cannot be read stays empty.
  VORX_TRACK_INFO track = {};
  track.session = disc.GetTrackSession(index);
  track.number = disc.GetTrackNumber(index);
  track.type = audio ? VORX_TRACK_AUDIO : VORX_TRACK_DATA;
  track.start_block = disc.GetTrackStart(index);
  track.block_count = disc.GetTrackLength(index);
  track.block_size = GetTrackModeBlockSize(mode);

  std::string isrc;
  // The drive is asked by track number, while the calls on disc take the index.
  if ((flags & VORX_READ_ISRC) && driver.ReadIsrc(track.number, isrc) == DriveError::Ok) {
    CopyText(track.isrc, isrc);
  }
  if (flags & VORX_READ_TRACK_FLAGS) {
    track.flags = audio ? VORX_TRACK_HAS_AUDIO : ModeFlag(mode);
    // The probe may be empty, and audio tracks are never passed to it.
    if (!audio && probe) track.flags |= probe(driver, disc, index);
  }
  return track;
}

// In the system's code page, of at most the characters that the wide record of CD-TEXT keeps.
template <size_t kSize>
void CopyNarrow(char (&field)[kSize], std::u16string_view text) {
  CopyText(field, ConvertToNarrow(text.substr(0, kSize - 1)));
}

// Without CD-TEXT that can be read the texts stay empty.
void CopyCdText(VORX_DISC_INFO& info, CDRDriver& driver, const CTrackInfo& disc) {
  const std::unique_ptr<CDTextInfo> texts = ReadDiscCdText(driver, &disc, /*prefer_other=*/false);
  if (texts == nullptr) return;
  CopyNarrow(info.performer, texts->GetAlbumArtist());
  CopyNarrow(info.title, texts->GetAlbumTitle());
  // Relies on track_count being set and the entries being there already.
  for (uint32_t i = 0; i < info.track_count; ++i) {
    CopyNarrow(info.tracks[i].performer, texts->GetTrackArtist(static_cast<int32_t>(i)));
    CopyNarrow(info.tracks[i].title, texts->GetTrackTitle(static_cast<int32_t>(i)));
  }
}

// 217 gives 2 + 1 + 7 = 10; zero and negative numbers give 0.
uint32_t SumOfDigits(int64_t number) {
  uint32_t sum = 0;
  for (; number > 0; number /= 10) sum += number % 10;
  return sum;
}

}  // namespace

TrackedPtr<VORX_DISC_INFO> ReadDiscInfo(CRecorderInfo& recorder, uint32_t flags,
                                        const FileSystemProbe& probe) {
  CDRDriver& driver = *recorder.GetDriver();
  // Nothing else is read from a drive that is not ready; KeepDriveResult receives the reason.
  if (KeepDriveResult(AskReadiness(driver)) != VORX_DEVICE_OK) return nullptr;
  const std::optional<DiscSpace> space = ReadDiscSpace(recorder);
  // The layout is read only when the space is known, so one null check covers both failures.
  const std::unique_ptr<CTrackInfo> disc = space ? driver.GetDiscInfo(/*reread=*/true) : nullptr;
  if (disc == nullptr) return nullptr;

  const int32_t count = disc->GetTrackCount();
  // Never smaller than the declared record, so that a caller may copy it whole.
  const size_t size =
      offsetof(VORX_DISC_INFO, tracks) + std::max(count, 1) * sizeof(VORX_TRACK_INFO);
  // The size leaves room for one entry even when the disc has no tracks.
  auto info = MakeTracked<VORX_DISC_INFO>(u"VorxGetCDInfo", size);
  DescribeMedium(*info, driver, *disc, *space);
  if (flags & VORX_READ_EXTRA_FLAGS) info->extra_flags = ReadExtraFlags(driver, *disc);
  if (flags & VORX_READ_FREEDB_ID) info->freedb_id = ComputeFreeDbDiscId(*disc);

  // Has to be set before CopyCdText, which takes its loop limit from here.
  info->track_count = count;
  VORX_TRACK_INFO* track = info->tracks;
  for (int32_t i = 0; i < count; ++i) *track++ = DescribeTrack(driver, *disc, i, flags, probe);
  // Comes after the loop above, which assigns whole entries and would wipe the texts.
  if (flags & VORX_READ_CD_TEXT) CopyCdText(*info, driver, *disc);
  return info;
}

// Packs the checksum into the top byte, the playing time in seconds into the middle two and the
// track count into the lowest. Tracks at 0 and 15000, each 10000 blocks long, begin at seconds 2
// and 202 with the pause included. Their digits add up to 6, the time is 25000 / 75 = 333, and the
// id is 0x06014D02.
uint32_t ComputeFreeDbDiscId(const CTrackInfo& disc) {
  const int32_t count = disc.GetTrackCount();
  if (count == 0) return 0;
  uint32_t checksum = 0;
  for (int32_t i = 0; i < count; ++i) {
    checksum +=
        SumOfDigits((int64_t{disc.GetTrackStart(i)} + cd::kPauseFrames) / cd::kFramesPerSecond);
  }
  const int64_t end = int64_t{disc.GetTrackStart(count - 1)} + disc.GetTrackLength(count - 1);
  // Both ends are rounded down to whole seconds before the subtraction; subtracting blocks first
  // could give another second and so another id.
  const auto seconds = static_cast<uint32_t>(end / cd::kFramesPerSecond -
                                             disc.GetTrackStart(0) / cd::kFramesPerSecond);
  return (checksum % 255) << 24 | seconds << 8 | count;
}

// True for a BD-R with pseudo-overwrite, at least four tracks and no reserved free blocks. The two
// queries fail in opposite ways: without an answer about pseudo-overwrite the result is false,
// while an unknown reserve counts as none. The medium is tested first, so other discs cause no
// query.
bool KeepsOneGrowingFileSystem(CDRDriver& driver, const CTrackInfo& disc, DISC_MEDIA_TYPE medium) {
  constexpr int32_t kLaidOutTracks = 4;
  int32_t pseudo_overwrite = 0;
  int32_t reserved = 0;
  return HasAny(medium, DISC_MEDIA_TYPE::BD_ANY_R) &&
         driver.QueryProperty(DriveProperty::IsPseudoOverwrite, &pseudo_overwrite) ==
             DriveError::Ok &&
         pseudo_overwrite == 1 && disc.GetTrackCount() >= kLaidOutTracks &&
         (driver.QueryProperty(DriveProperty::ReservedFreeBlocks, &reserved) != DriveError::Ok ||
          reserved == 0);
}

}  // namespace vorx
