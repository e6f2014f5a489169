/*
 * Takes a fingerprint of a disc from its track list and a checksum over the start of each recorded
 * data track, and compares such fingerprints. A stamp comes from a drive or from a caller's
 * record, and both ways fill the same header and track list. IsEqual and IsContainedIn both rest
 * on TracksLead, and that on IsSameTrack, so a change to the lowest rule reaches them all. GetHash
 * goes its own way and also covers fields that the comparisons leave out, such as the capacity and
 * the track lengths.
 */
#include "fsaccess/stamp/cd_stamp.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>

#include "contracts/drive/drive_driver.h"
#include "formats/cd/sector_codec.h"
#include "foundation/bytes/endian.h"
#include "foundation/bytes/md5.h"
#include "fsaccess/files/track_pfile.h"
#include "fsaccess/probes/disc_probes.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

constexpr uint32_t kBlockSize = 2048;
// 32 blocks, which is also as much as the probe wants to see of a track's head.
constexpr uint32_t kCheckedBytes = 64 << 10;
constexpr uint32_t kHasAudio = 2;
constexpr uint32_t kHasData = 1;
constexpr uint32_t kVersion = 1;

// 0 when the bytes cannot be read.
uint32_t ChecksumOfStart(CDRDriver& drive, int32_t first_block, int32_t length) {
  // The default options ignore no read error, so a single bad block among the first 32 costs the
  // track its checksum.
  CTrackPFile track(&drive, first_block, first_block + length, kBlockSize);
  std::vector<uint8_t> bytes(kCheckedBytes);
  if (!track.ReadExactly(bytes.data(), kCheckedBytes)) return 0;
  // Volumes that are only UDF all begin alike.
  if (DetectDiscFileSystem(bytes) == DiscFileSystem::Unknown) {
    // Empty when there is no UDF volume either; the checksum then covers the first 64 KiB alone.
    const std::vector<uint8_t> descriptor = ReadFirstUdfDescriptor(drive, first_block);
    bytes.insert(bytes.end(), descriptor.begin(), descriptor.end());
  }
  return cd::GenEDC(bytes);
}

CCDStampTrack StampTrack(CDRDriver& drive, const CTrackInfo& disc, int32_t index) {
  constexpr uint8_t kUnrecorded = CTrackInfo::kBlank | CTrackInfo::kReserved;
  // Only both flags together mean unrecorded. A track with just one of them is still read.
  const bool is_readable = (disc.GetTrackInfoFlags(index) & kUnrecorded) != kUnrecorded;
  // Mode 2 as well: nothing else tells two such discs apart.
  const bool has_checksum = is_readable && disc.IsDataTrack(index);
  const int32_t start = disc.GetTrackStart(index);
  const int32_t length = disc.GetTrackLength(index);
  return {.mode = static_cast<uint32_t>(disc.GetTrackMode(index)),
          .control = disc.GetTrackControl(index),
          .first_block = static_cast<uint32_t>(start),
          .length = static_cast<uint32_t>(length),
          .number = static_cast<uint32_t>(disc.GetTrackNumber(index)),
          .session = static_cast<uint32_t>(disc.GetTrackSession(index)),
          .edc = has_checksum ? ChecksumOfStart(drive, start, length) : 0};
}

bool IsSameTrack(const CCDStampTrack& a, const CCDStampTrack& b) {
  const auto place = [](const CCDStampTrack& t) {
    return std::tie(t.mode, t.control, t.first_block, t.number, t.session);
  };
  // A checksum of 0 means not known and matches any other, so audio tracks and unreadable ones are
  // compared by the remaining fields alone. Being the same therefore does not carry over: a track
  // with 0 matches two tracks that differ from each other.
  return place(a) == place(b) && (a.edc == 0 || b.edc == 0 || a.edc == b.edc);
}

void AppendWords(std::vector<uint8_t>& bytes, std::initializer_list<uint32_t> words) {
  for (const uint32_t word : words) {
    bytes.resize(bytes.size() + sizeof word);
    // The address is taken after the resize, which may have moved the bytes.
    WriteLittleEndian32(&bytes[bytes.size() - sizeof word], word);
  }
}

}  // namespace

std::optional<CCDStamp> CCDStamp::CreateFromDrive(CDRDriver& drive) {
  const ScopedErrorRollback quiet;
  const std::unique_ptr<CTrackInfo> disc = drive.GetDiscInfo(/*reread=*/false);
  if (!disc) return std::nullopt;
  DiscCapacity capacity;
  drive.GetCapacity(capacity);

  CCDStamp stamp;
  // Counts as one more session below: 2 sessions and an open one give 3.
  const bool has_open_session = disc->GetDiscStatus() == DiscStatus::SessionOpen;
  stamp.header_ = {
      .track_count = static_cast<uint32_t>(disc->GetTrackCount()),
      .session_count = static_cast<uint32_t>(disc->GetSessionCount() + has_open_session),
      .capacity = static_cast<uint32_t>(capacity.usable),
      .is_writable = (disc->GetDiscFlags() & disc_flag::kWritable) != 0,
      .version = kVersion,
      .disc_type = static_cast<uint32_t>(disc->GetSessionDiscType(1)),
      .reserved_c = -1};
  for (int32_t i = 0; i < disc->GetTrackCount(); ++i) {
    if (disc->IsAudioTrack(i)) {
      stamp.header_.audio_indicator = kHasAudio;
    } else {
      stamp.header_.data_indicator = kHasData;
    }
    // Stored in the disc's order, because stamps are compared track by track at the same index.
    stamp.tracks_.push_back(StampTrack(drive, *disc, i));
  }
  return stamp;
}

CCDStamp::CCDStamp(const VorxCDStamp& record) : header_(record) {
  // The tracks are copied below, so the stamp keeps no pointer into the caller's record. Each of
  // the first track_count entries there must point to a track, as it is read without a test.
  header_.tracks = nullptr;
  for (uint32_t i = 0; i < record.track_count; ++i) tracks_.push_back(*record.tracks[i]);
}

bool CCDStamp::IsEqual(const CCDStamp& other) const {
  const auto identity = [](const VorxCDStamp& h) {
    return std::tie(h.track_count, h.session_count, h.is_writable, h.audio_indicator,
                    h.data_indicator, h.disc_type);
  };
  // The header fields come first: equal track counts are what allows TracksLead to walk through
  // the other list.
  return identity(header_) == identity(other.header_) && TracksLead(other);
}

bool CCDStamp::IsContainedIn(const CCDStamp& later) const {
  const VorxCDStamp& theirs = later.header_;
  // Turning away a later stamp with fewer tracks also keeps the promise that TracksLead needs.
  if (header_.track_count > theirs.track_count || header_.session_count > theirs.session_count)
    return false;
  const bool has_grown =
      header_.track_count < theirs.track_count || header_.session_count < theirs.session_count;
  // A stamp of 2 tracks in 1 session is contained in one of 3 tracks in 2 sessions if the first
  // two tracks match. The disc type and the writable flag may differ then, but not when nothing
  // was added.
  return has_grown ? TracksLead(later) : IsEqual(later);
}

bool CCDStamp::MatchesDiscIn(CDRDriver& driver) const {
  const std::optional<CCDStamp> present = CreateFromDrive(driver);
  return present && IsContainedIn(*present);
}

// Over the records as they lie in a 32-bit process, with 0 for each pointer.
std::string CCDStamp::GetHash() const {
  const VorxCDStamp& h = header_;
  std::vector<uint8_t> bytes;
  // 14 words of four bytes, and 7 more for each track, so a disc with 2 tracks is hashed over 112
  // bytes. The order, the zeros and the version all go into the result, and changing one of them
  // changes every hash.
  AppendWords(bytes, {0, 0, h.track_count, h.session_count, 0, h.reserved_byte, h.capacity,
                      h.reserved_a, h.is_writable, h.audio_indicator, h.data_indicator,
                      h.reserved_b, h.version, h.disc_type});
  for (const CCDStampTrack& t : tracks_) {
    AppendWords(bytes, {t.mode, t.control, t.first_block, t.length, t.number, t.session, t.edc});
  }
  return Md5Text(bytes);
}

// `other` has at least as many tracks.
bool CCDStamp::TracksLead(const CCDStamp& other) const {
  // This form of std::equal takes its length from the first list alone and would run past the end
  // of a shorter second one. A stamp without tracks leads any other.
  return std::equal(tracks_.begin(), tracks_.end(), other.tracks_.begin(), IsSameTrack);
}

}  // namespace vorx
