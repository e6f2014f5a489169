/*
 * Turns the error list into text for callers: the last error, the latest few, or a whole log.
 * Entries without a description are skipped when single errors are looked up or joined. The log is
 * stored in the API object once made, and a device state is derived from a drive error by a plain
 * mapping.
 */
#include "core/errors/error_texts.h"

#include "core/api/vorx_api.h"
#include "core/report/report.h"
#include "support/text/text.h"

namespace vorx {
namespace {

std::u16string DescribeAt(const CVorxErrorList& list, ErrorPosition position, bool detail) {
  const std::optional<CErrorClone> entry = list.GetAt(position);
  return entry ? GetErrorDescription(*entry, detail) : std::u16string();
}

// Steps back from the last entry to find where the report starts; a count of 3 takes two steps.
// Entries without text count here, unlike in JoinLatest.
std::u16string ReportLatest(const CVorxErrorList& list, int32_t count) {
  ErrorPosition start = list.GetLast();
  for (; count > 1 && start != list.GetFirst(); --count) start = list.GetPrevious(start);
  CReport report;
  report.AddErrorList(list, start);
  return report.GetText();
}

// The newest text comes first and nothing is put between the texts. An empty one does not use up
// the count.
std::u16string JoinLatest(const CVorxErrorList& list, int32_t count, bool detail) {
  std::u16string joined;
  for (ErrorPosition at = list.GetLast(); at != kNoErrorPosition && count > 0;
       at = list.GetPrevious(at)) {
    const std::u16string text = DescribeAt(list, at, detail);
    joined += text;
    if (!text.empty()) --count;
  }
  return joined;
}

}  // namespace

ErrorPosition FindLastNonEmptyError(const CVorxErrorList& list) {
  ErrorPosition at = list.GetLast();
  while (at != kNoErrorPosition && DescribeAt(list, at, /*detail=*/false).empty()) {
    at = list.GetPrevious(at);
  }
  return at;
}

std::optional<std::u16string> DescribeLastError() {
  const ErrorPosition position = FindLastNonEmptyError();
  if (position == kNoErrorPosition) return std::nullopt;
  // The search goes by the short text, but the detailed one is returned.
  return DescribeAt(ERRMyList(), position, /*detail=*/true);
}

std::u16string DescribeLastErrors(int32_t count, uint32_t flags) {
  if (flags & VORX_ERRORS_AS_REPORT) return ReportLatest(ERRMyList(), count);
  return JoinLatest(ERRMyList(), count, flags & VORX_ERRORS_DETAILED);
}

std::u16string MakeErrorLog() {
  CRecArray recorders;
  CRecorderInfo* active = GetVorxAPI().GetActiveBurnRecorder();
  // Without an active recorder that has a driver, the log is written with an empty recorder list.
  if (active != nullptr && active->GetDriver() != nullptr) recorders.Add(active);
  CReport report;
  report.WriteSystemInfo(ERRMyList(), recorders, ERRMyList().GetFirst(), kApiErrorSource);
  return report.GetText();
}

std::u16string GetOrMakeErrorLog() {
  std::u16string log = GetVorxAPI().GetLastErrorText();
  // A stored log is returned as it is, so errors added later do not appear until the stored text
  // is emptied or replaced.
  if (log.empty()) {
    log = WithLineFeeds(MakeErrorLog());
    GetVorxAPI().SetLastErrorText(log);
  }
  return log;
}

int32_t ToDeviceState(DriveError error) {
  switch (error) {
    case DriveError::Ok: return VORX_DEVICE_OK;
    case DriveError::DriveInUse:
    case DriveError::CannotMarkBusy: return VORX_DEVICE_IN_USE;
    case DriveError::BecomingReady: return VORX_DEVICE_NOT_READY;
    case DriveError::NoDrive: return VORX_DEVICE_NOT_AVAILABLE;
    case DriveError::NoMedium: return VORX_DEVICE_NO_DISC;
    case DriveError::NoMediumTrayOpen: return VORX_DEVICE_NO_DISC_TRAY_OPEN;
    case DriveError::NoMediumTrayClosed: return VORX_DEVICE_NO_DISC_TRAY_CLOSED;
    // Every drive error not named above is reported as a general device error.
    default: return VORX_DEVICE_ERROR;
  }
}

std::u16string WithLineFeeds(std::u16string_view text) {
  std::u16string result(text);
  ReplaceAll(result, u"\r\n", u"\n");
  ReplaceAll(result, u"\r\n", u"\n");
  return result;
}

}  // namespace vorx
