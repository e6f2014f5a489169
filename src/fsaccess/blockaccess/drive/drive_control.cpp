#include "fsaccess/blockaccess/drive/drive_control.h"

#include <algorithm>

#include "fsaccess/blockaccess/drive/session_step.h"

namespace vorx {
namespace {

using Fragments = std::vector<VorxFragmentInfo>;

class CFragmentInfoSet final : public VorxImplements<IFragmentInfoSet> {
 public:
  explicit CFragmentInfoSet(Fragments fragments) : fragments_(std::move(fragments)) {}

  int32_t GetCount() override { return static_cast<int32_t>(fragments_.size()); }
  const VorxFragmentInfo* GetAt(int32_t index) override {
    return index >= 0 && index < GetCount() ? &fragments_[index] : nullptr;
  }

 private:
  Fragments fragments_;
};

std::optional<Fragments> ReadFragments(CDRDriver& driver) {
  driver.SetTimeout(kBlockAccessTimeout);
  const std::unique_ptr<CTrackInfo> disc = driver.GetDiscInfo(/*reread=*/true);
  if (!disc) return std::nullopt;
  Fragments fragments;
  for (int32_t index = 0; index < disc->GetTrackCount(); ++index) {
    const uint64_t start = disc->GetTrackStart(index);
    const uint64_t length = disc->GetTrackLength(index);
    const uint8_t flags = disc->GetTrackInfoFlags(index);
    fragments.push_back(
        {.first_block = start,
         .end_block = start + length,
         .block_count = length,
         .number = static_cast<uint32_t>(disc->GetTrackNumber(index)),
         .session = static_cast<uint32_t>(disc->GetTrackSession(index)),
         .flags = (flags & CTrackInfo::kReserved ? VorxFragmentInfo::kReserved : 0) |
                  (flags & CTrackInfo::kBlank ? VorxFragmentInfo::kBlank : 0)});
  }
  return fragments;
}

bool IsReserved(const VorxFragmentInfo& fragment) {
  return fragment.flags & VorxFragmentInfo::kReserved;
}

// Reports the drive's failure.
bool Succeeded(CDRDriver& driver, DriveError error, int32_t line) {
  if (error != DriveError::Ok) driver.ReportError(u"BlockAccessExtensions", line, error);
  return error == DriveError::Ok;
}

TaskKind ToTaskKind(VorxCloseMode mode, TaskKind otherwise) {
  switch (mode) {
    case VorxCloseMode::Session: return TaskKind::CloseSession;
    case VorxCloseMode::DiscPadded: return TaskKind::CloseDiscPadded;
    case VorxCloseMode::Disc: return TaskKind::CloseDisc;
  }
  return otherwise;
}

bool PrepareToClose(CDRDriver& driver, CDriveFileSystemBlockWriter& writer) {
  driver.SetTimeout(kBlockAccessTimeout);
  driver.SetPropertyPtr(DriveProperty::Progress, nullptr);
  return writer.FlushBeforeTracksChange() == FSResult::Ok;
}

FSResult Close(CDRDriver& driver, TaskKind kind, uint32_t track_number = 0) {
  const DriveError error = CloseSessionPerformStep(driver, kind, track_number);
  return error == DriveError::Ok ? FSResult::Ok : FSResult::WriteFailed;
}

}  // namespace

FSResult CVorxBAExtSessionControl::CloseSession(VorxCloseMode mode) {
  if (!PrepareToClose(driver_, writer_)) return FSResult::WriteFailed;
  return Close(driver_, ToTaskKind(mode, TaskKind::CloseOpenSession));
}

FSResult CVorxBAExtFragmentReservation::ReserveFragment(uint32_t blocks, uint32_t,
                                                        uint64_t* first_block) {
  if (writer_.FlushBeforeTracksChange() != FSResult::Ok ||
      writer_.recording().Begin() != FSResult::Ok)
    return FSResult::WriteFailed;
  int32_t start = 0;
  DriveError error =
      driver_.GetNextWritableAddress(TRM_DATA_MODE1, AddressMethod::DiscAtOnce, start);
  if (error == DriveError::Ok) {
    *first_block = start;
    error = driver_.SetProperty(DriveProperty::ReserveTrack, blocks);
  }
  if (error == DriveError::Ok) error = driver_.SetTimeout(kBlockAccessTimeout);
  return Succeeded(driver_, error, __LINE__) ? FSResult::Ok : FSResult::WriteFailed;
}

FSResult CVorxBAExtFragmentReservation::CloseFragment(uint64_t first_block) {
  if (writer_.FlushBeforeTracksChange() != FSResult::Ok) return FSResult::WriteFailed;
  const Fragments fragments = ReadFragments(driver_).value_or(Fragments());
  const auto found = std::ranges::find(fragments, first_block, &VorxFragmentInfo::first_block);
  if (found == fragments.end()) return FSResult::WriteFailed;
  return Close(driver_, TaskKind::CloseTrack, found->number);
}

int32_t CVorxBAExtFragmentReservation::CountOpenFragments() {
  return std::ranges::count_if(ReadFragments(driver_).value_or(Fragments()), IsReserved);
}

IFragmentInfoSet* CVorxBAExtFragmentReservation::GetFragments() {
  std::optional<Fragments> fragments = ReadFragments(driver_);
  return fragments ? new CFragmentInfoSet(std::move(*fragments)) : nullptr;
}

FSResult CVorxBAExtFragmentReservation::CloseSessionAndFragments(VorxCloseMode mode) {
  if (!PrepareToClose(driver_, writer_)) return FSResult::WriteFailed;
  const Fragments fragments = ReadFragments(driver_).value_or(Fragments());
  for (const VorxFragmentInfo& fragment : fragments) {
    // A fragment that stays open makes the session fail.
    if (IsReserved(fragment) || &fragment == &fragments.back())
      Close(driver_, TaskKind::CloseTrack, fragment.number);
  }
  return Close(driver_, ToTaskKind(mode, TaskKind::CloseSession));
}

uint64_t CVorxBAExtBlankAreaControl::GetNextWritableBlock() {
  int32_t block = 0;
  const bool known =
      driver_.SetTimeout(kBlockAccessTimeout) == DriveError::Ok &&
      driver_.QueryProperty(DriveProperty::NextWritableBlock, &block) == DriveError::Ok;
  return known ? block : kNoBlock;
}

uint64_t CVorxBAExtBlankAreaControl::GetCapacity() {
  DiscCapacity capacity;
  return driver_.GetCapacity(capacity) == DriveError::Ok ? capacity.total : kNoBlock;
}

uint32_t CVorxBAExtBlankAreaControl::GetCapacityFirstValue() {
  DiscCapacity capacity;
  return driver_.GetCapacity(capacity) == DriveError::Ok ? capacity.usable : 0;
}

bool CVorxBAExtDVDPRWFormat::GetFormatState(State* state, uint32_t* percent) {
  FormatState format;
  if (driver_.GetFormatState(format) != DriveError::Ok) return false;
  if (state) *state = State{ToNumber(format.status)};
  if (percent) *percent = format.percent;
  return true;
}

bool CVorxBAExtDVDPRWFormat::Format(Step step) {
  if (step < Step::Start || step > Step::SuspendPadded) step = Step::Start;
  // What was written comes first, and the cache must not outlive a format that wipes it.
  if (!writer_.recording().TakeBurnLock() || writer_.InitCache() != FSResult::Ok) return false;
  const DriveError error = driver_.RunFormatCommand(
      {mmc::Profile::DvdPlusRw, ToNumber(mmc::FormatType::DvdPlusRw), static_cast<uint8_t>(step)});
  return Succeeded(driver_, error, __LINE__) &&
         driver_.SetTimeout(kBlockAccessTimeout) == DriveError::Ok;
}

}  // namespace vorx
