/*
 * Carries one recorder through a burn: the constructor takes a reference that the destructor gives
 * back, and the methods wrap calls to the driver. Failures to lock or eject pass through
 * `Succeeded`, which puts them on the error list, while the readiness polls roll their errors
 * back.
 */
#include "core/recorders/recorder_status.h"

#include "core/api/vorx_api.h"
#include "core/errors/burn_exception.h"
#include "foundation/time/stopwatch.h"
#include "platform/code_page.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr std::u16string_view kErrorSource = u"BurnCDUtils";
constexpr Milliseconds kPollInterval{500};
// A drive that has just been loaded may be ready for a moment before it reads the disc.
constexpr Milliseconds kSettleTime{1000};

// Runs while the members are being initialised, so a null recorder throws before it is
// dereferenced or a reference is taken.
CRecorderInfo& Connected(CRecorderInfo* recorder) {
  if (recorder != nullptr && recorder->GetDriver() != nullptr) return *recorder;
  AddTextError(u"could not connect to recorder", kErrorSource, 28);
  throw BurnCDEx_t::Failed;
}

}  // namespace

DriveError TestUnitReadyQuietly(CDRDriver& driver) {
  const ScopedErrorRollback quiet;
  return driver.TestUnitReady();
}

CRecorderStatus::CRecorderStatus(CRecorderInfo* recorder)
    : CRecorderStatus(recorder, *Connected(recorder).GetDriver()) {}

CRecorderStatus::CRecorderStatus(CRecorderInfo* recorder, CDRDriver& driver)
    : recorder_(Connected(recorder)), driver_(driver) {
  name = ConvertToWide(driver_.GetText(DriveProperty::DisplayName).value_or(""));
  // Comes last because the destructor does not run for an object whose constructor threw: had the
  // name conversion failed after it, the reference would stay.
  recorder_.AddRef();
}

CRecorderStatus::~CRecorderStatus() { recorder_.Release(); }

bool CRecorderStatus::Succeeded(DriveError error, int32_t source_line) {
  if (error != DriveError::Ok) driver_.ReportError(kErrorSource, source_line, error);
  return error == DriveError::Ok;
}

bool CRecorderStatus::LockMedium(bool prevent_removal) {
  const ErrorMark before;
  if (driver_.LockMedium(prevent_removal) == DriveError::Ok) return true;
  // Drops what the first try logged, so that only a failure of the second is reported.
  before.RollBack();
  return Succeeded(driver_.LockMedium(prevent_removal), 68);
}

bool CRecorderStatus::EjectForReload() {
  // The tray cannot be opened while removal is prevented, so the unlock goes first. After a
  // failure `eject_mark` keeps its value.
  if (!LockMedium(false) || !Succeeded(driver_.Eject(/*immediate=*/false), 85)) return false;
  eject_mark = false;
  return true;
}

bool CRecorderStatus::RefreshDiscInfo() {
  disc_info = driver_.GetDiscInfo(/*reread=*/true);
  return disc_info != nullptr;
}

// Probes at least once, whatever the limit. The time is checked only after a probe and its pause,
// so the wait can outlast `limit`. The result is not returned; callers have to ask the drive
// again.
void CRecorderStatus::WaitUntilReady(Milliseconds limit) {
  const CStopwatch stopwatch(std::max(limit, Milliseconds(1)));
  DriveError error;
  do {
    error = TestUnitReadyQuietly(driver_);
    if (error == DriveError::Ok) {
      GetClock().SleepFor(kSettleTime);
      error = TestUnitReadyQuietly(driver_);
    }
    if (error == DriveError::Ok || IsNoMedium(error)) return;
    GetVorxAPI().GetDummyProgress().Idle();
    GetClock().SleepFor(kPollInterval);
  } while (error != DriveError::NoDrive && !stopwatch.IsExpired());
}

}  // namespace vorx
