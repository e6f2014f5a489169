// CDlgWaitCD's tests of the room on a disc. Sizes are in blocks.
#include "burn/api_texts.h"
#include "burn/recorder_queries.h"
#include "burn/wait/dlg_wait_cd.h"
#include "core/api/vorx_api.h"
#include "core/devices/cd_capacity.h"

namespace vorx {
namespace {

using enum DISC_MEDIA_TYPE;

// 512 blocks to a megabyte means blocks of 2048 bytes. kMegabyte below serves sizes given in
// bytes.
constexpr int64_t kBlocksPerMegabyte = 512;
constexpr uint64_t kMegabyte = 1 << 20;
constexpr int32_t kOverburnMethods = 0x0F;
constexpr int32_t kDefaultOverburnReserve = 6750;
// What a DVD-RW gains when it is written from its start without that format.
constexpr int64_t kRestrictedOverwriteReserve = 608;

// A profile that cannot be read counts as "no", so the extra room is not granted on a guess.
bool IsRestrictedOverwrite(CDRDriver& driver) {
  mmc::Profile profile = mmc::Profile::None;
  return driver.GetCurrentProfile(profile) == DriveError::Ok &&
         profile == mmc::Profile::DvdRwOverwrite;
}

// Their room is told by their free blocks, not by an address.
bool IsLayerJumpMedium(DISC_MEDIA_TYPE medium) { return medium == DVD_M_RW9 || medium == DVD_M_R9; }

std::u16string DescribeByAmount(int64_t capacity, int64_t data, int64_t free) {
  return FormatStringW(
      u"Total disc capacity:     %8d %8dMB\nUser data to be written: %8d %8dMB\nFree space on "
      u"disc:\t\t %8d %8dMB\n",
      capacity, capacity / kBlocksPerMegabyte, data, data / kBlocksPerMegabyte, free,
      free / kBlocksPerMegabyte);
}

// The first line appears only when the capacity compared with is not the one the drive reported,
// for example after overburning has raised it. Addresses count from 0, hence the last one is
// capacity - 1.
std::u16string DescribeByAddress(int64_t capacity, int64_t real_capacity, int64_t last_address) {
  std::u16string text;
  if (real_capacity != capacity) {
    text = FormatStringW(u"Real capacity: %8d %8dMB\n", real_capacity,
                         real_capacity / kBlocksPerMegabyte);
  }
  return text + FormatStringW(
                    u"Last possible write address on media: %8d\nLast address to be written:       "
                    u"    %8d\n",
                    capacity - 1, last_address);
}

}  // namespace

std::optional<DiscCapacity> CDlgWaitCD::ReadCapacity() {
  return GetDiscCapacityAdjusted(driver_, WritesDiscAtOnce(), compilation().GetNumberOfSessions());
}

// The address of the last block to be written. With kStandardPauseBlocks + 1000 blocks it is 999
// from the start of the disc, and 5999 if writing goes on at 5000. A disc that must be empty is
// reckoned from 0 in both cases. Sizes no larger than the pause give 0.
int64_t CDlgWaitCD::GetLastWriteAddress(bool relative) const {
  const int64_t last = static_cast<int64_t>(sizes_.blocks) - kStandardPauseBlocks - 1;
  if (last < 0) return 0;
  return relative || needs_empty_ ? last : last + next_writable_;
}

// Against what the medium would hold if it were empty.
DiscTest CDlgWaitCD::CheckTotalCapacity(int64_t capacity) {
  const DiscTest overburn = CheckOverburn(capacity);
  if (overburn != DiscTest::Accepted || stamp_) return overburn;

  // A capacity of 0 passes as room enough, so only the state of the disc decides then.
  // CheckOverburn may have raised the local capacity before this comparison.
  if (capacity == 0 || capacity > GetLastWriteAddress(/*relative=*/false)) {
    const bool unusable = needs_format_ && IsRestrictedOverwrite(driver_);
    const DiscTest empty = CheckEmptyDisc();
    return empty == DiscTest::Accepted && unusable ? DiscTest::WrongDisc : empty;
  }

  const bool is_blu_ray = HasAny(compilation().GetMediumTypeMask(), BD);
  if (is_blu_ray) capacity = GiveUpSpareAreas(capacity);
  // The data do not fit behind what is on the disc, but would fit from address 0. With a capacity
  // of 1000, writing from 600 and 500 blocks after the pause, 1000 is not above 1099 but is above
  // 499, so the disc passes this test.
  if (capacity > GetLastWriteAddress(/*relative=*/true) && (is_blu_ray || IsRewritable())) {
    return DiscTest::Accepted;
  }
  CheckCapacity(capacity);  // for its texts
  replaceable_ = false;
  // Set after CheckCapacity, which may have left RewritableTooFull as the status.
  SetStatus(WaitStatus::NotEnoughSpace);
  // Nobody can give the image recorder a larger disc.
  return recorder_->IsImageRecorder() ? HandleCapacityShortage(capacity) : DiscTest::WrongDisc;
}

// An image or a copy cannot be made smaller, so an empty disc does without defect management.
int64_t CDlgWaitCD::GiveUpSpareAreas(int64_t capacity) {
  const bool is_rigid = compilation().IsTypeOf(ItemKind::ImageCompilation) ||
                        compilation().IsTypeOf(ItemKind::CopyCompilation);
  // Spare areas are given up only while nothing has been written, so next_writable_ must be 0.
  if (!is_rigid || next_writable_ != 0 || !HasAny(in_drive_, BD)) return capacity;
  const int32_t without_spares = driver_.GetProperty(DriveProperty::CapacityWithoutSpares);
  // Stands before the properties change: a rewritable Blu-ray disc without a known figure keeps
  // its defect management setting.
  if (HasAny(in_drive_, BD_ANY_RE) && without_spares == 0) return capacity;

  driver_.SetProperty(DriveProperty::SpareAreas, 0);
  driver_.SetProperty(DriveProperty::DefectManagement, 1);
  if (HasAny(in_drive_, BD_ANY_RE)) return without_spares;
  // For the other Blu-ray discs the drive is asked again, and the two properties must be set by
  // then for the answer to reflect them. If the query fails, the old figure stays.
  DiscCapacity enlarged;
  return driver_.GetCapacity(enlarged) == DriveError::Ok ? enlarged.usable : capacity;
}

// Against what is left on the disc. `capacity` receives what it was compared with.
DiscTest CDlgWaitCD::CheckCapacity(int64_t& capacity) {
  const std::optional<DiscCapacity> real = ReadCapacity();
  if (!real) return DiscTest::NotReady;
  const int64_t reserve = driver_.GetProperty(DriveProperty::LeadInReserve);
  const int64_t data = std::max<int64_t>(static_cast<int64_t>(sizes_.blocks) - reserve, 0);
  // 1100 blocks with a reserve of 100 leave 1000 to write. From address 500 the last one is 1499,
  // so the capacity must be at least 1500.
  const int64_t last_address = std::max<int64_t>(next_writable_ + data - 1, 0);

  capacity = real->usable;
  DiscTest result = CheckOverburn(capacity);
  // Keeps capacity - next_writable_ from going negative in the message about missing room.
  capacity = std::max<int64_t>(capacity, next_writable_);
  // Leaves out the start address: 1000 blocks of data clear replaceable_ only when the capacity is
  // below 999, however full the disc is.
  if (data > 0 && capacity < last_address - next_writable_) replaceable_ = false;
  // Added only when the data would not fit otherwise. A capacity of 1000 then counts as 1608.
  if (capacity <= last_address && next_writable_ == 0 && IsRestrictedOverwrite(driver_)) {
    capacity += kRestrictedOverwriteReserve;
  }

  if (result == DiscTest::Abort) {
    // The user has refused to overburn.
  } else if (IsLayerJumpMedium(in_drive_) && free_blocks_ < data) {
    result = Refuse(WaitStatus::NotEnoughSpace);
  } else if (capacity <= last_address) {
    result = Refuse(IsRewritable() ? WaitStatus::RewritableTooFull : WaitStatus::NotEnoughSpace);
  }
  // Uses the capacity after all adjustments, so the text shows the figure that the decision was
  // based on.
  log_message_ = HasAny(in_drive_, BD_ANY_R) || IsLayerJumpMedium(in_drive_)
                     ? DescribeByAmount(capacity, data, free_blocks_)
                     : DescribeByAddress(capacity, real->usable, last_address);
  return result;
}

// Another disc helps, unless this very one is to be continued or there is no disc at all.
DiscTest CDlgWaitCD::HandleCapacityShortage(int64_t capacity) {
  if (!stamp_) {
    return recorder_->IsImageRecorder() ? Abort(BurnPhase::NotEnoughSpace) : DiscTest::WrongDisc;
  }
  const int64_t free = IsLayerJumpMedium(in_drive_) ? free_blocks_ : capacity - next_writable_;
  // Rounded up, while the free space is rounded down: one byte more than 700 MB needs 701, and 700
  // MB and 511 blocks free are shown as 700. The message thus never overstates the room.
  const uint64_t needed_megabytes = (sizes_.bytes + kMegabyte - 1) / kMegabyte;
  return Abort(BurnPhase::NotEnoughSpace,
               LoadText(ApiText::NoRoomOnDisc, free / kBlocksPerMegabyte, needed_megabytes));
}

// Raises `capacity` to the overburn limit where overburning is needed and possible.
DiscTest CDlgWaitCD::CheckOverburn(int64_t& capacity) {
  if (capacity == 0 || !transfer()) return DiscTest::Accepted;
  CVorxAPI& api = GetVorxAPI();
  const OverburnSettings& allowed = api.settings().overburn;
  const DISC_MEDIA_TYPE media = compilation().GetMediumTypeMask();
  const int64_t need = GetLastWriteAddress(/*relative=*/false);
  const int64_t cd_limit = api.GetOverburnLimit(static_cast<uint32_t>(capacity));

  // `need` is an address and `capacity` a count: a capacity of 1000 ends at address 999, so a need
  // of 1000 is already too much.
  const bool exceeds = need >= capacity && UsesAddressMethod2();
  const bool within_limit =
      ((allowed.switches & VORX_OVERBURN_DVD) && HasAny(required_, DVD_ANY)) ||
      ((allowed.switches & VORX_OVERBURN_CD) && need <= cd_limit);
  const bool on_cd = exceeds && within_limit && HasAny(media, CD) &&
                     (driver_.GetProperty(DriveProperty::Overburn) & kOverburnMethods);
  const bool on_dvd =
      exceeds && allowed.dvd_limited && HasAny(required_, DVD_ANY) && HasAny(media, DVD_ANY);

  if (HasAny(required_, CD) &&
      (compilation().RequiresEmptyDisc() || HasDiscFlag(driver_, disc_flag::kEmpty))) {
    // When overburning, the reserve comes off before the size is classed, so a slight overrun does
    // not ask for an 80-minute disc. With the default, a need of 340000 is classed as 333250.
    const int64_t reserve =
        on_cd ? api.GetInt(u"Recorder", u"OverburnRelative", kDefaultOverburnReserve) : 0;
    if (GetCdCapacityClass(static_cast<uint32_t>(need - reserve)) ==
            CdCapacityClass::Between74And80 &&
        GetCdCapacityClass(static_cast<uint32_t>(capacity)) == CdCapacityClass::Minutes74) {
      replaceable_ = false;
      return Refuse(WaitStatus::Needs80MinuteCd);
    }
  }
  if (!on_cd && !on_dvd) return DiscTest::Accepted;

  // Asked before `capacity` is raised, so that the user sees the limit really exceeded. The raise
  // follows even after a refusal, and callers must go by the result.
  const DiscTest result = ConfirmOverburn(need, capacity);
  capacity = on_dvd ? allowed.dvd_size : cd_limit;
  context_->SetAuxValue(true);
  return result;
}

// The user is asked once in a burn, and only from the prompt's loop.
DiscTest CDlgWaitCD::ConfirmOverburn(int64_t need, int64_t capacity) {
  // The mark in the context carries the consent from one check to the next. Outside the loop
  // nobody is asked, and without an earlier consent the disc counts as wrong.
  if (!context_->GetMark() && in_wait_loop_) {
    VORX_OVERBURN_INFO info = {static_cast<uint32_t>(need), static_cast<uint32_t>(capacity)};
    // Whatever is not an explicit "no" counts as consent.
    context_->SetMark(GetVorxAPI().UserDialog(VORX_DIALOG_OVERBURN, &info) != VORX_ANSWER_NO);
    if (context_->GetMark()) context_->GetProgress()->SetPhase(BurnPhase::Overburning);
  }
  overburn_accepted_ = context_->GetMark();
  if (overburn_accepted_) return DiscTest::Accepted;
  SetStatus(WaitStatus::NotEnoughSpace);
  return in_wait_loop_ ? Abort(BurnPhase::Cancelled) : DiscTest::WrongDisc;
}

}  // namespace vorx
