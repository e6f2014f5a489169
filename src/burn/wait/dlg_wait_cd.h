// Decides whether the disc in one recorder can take a compilation, and waits for one that can.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "burn/wait/wait_status.h"
#include "contracts/drive/disc_stamp.h"
#include "contracts/progress.h"
#include "core/recorders/burn_context.h"
#include "foundation/time/stopwatch.h"

namespace vorx {

enum class DiscTest : int32_t {
  Accepted = 0,
  Abort = 1,
  WrongDisc = 2,
  NotReady = 3,
  NoMedium = 4,
  Decided = 5  // a used disc that may be overwritten unasked; a burn still asks
};

// It shows no window: the caller's dialog callback does. One thread at a time uses it, and only
// CheckWriteConditions() may run on another than the caller's. Destroying it logs what happened.
class CDlgWaitCD {
 public:
  // With a stamp, only the disc that bears it is accepted.
  CDlgWaitCD(IBurnContext& context, size_t recorder_index, const IDiscStamp* stamp);
  // Waits for any disc that the drive can read.
  CDlgWaitCD(CDRDriver& driver, DISC_MEDIA_TYPE required);
  ~CDlgWaitCD();
  CDlgWaitCD(const CDlgWaitCD&) = delete;
  CDlgWaitCD& operator=(const CDlgWaitCD&) = delete;

  void SetStatus(WaitStatus status);

  // Readiness, stamp, kind and state of the disc. Has the tracks made for it.
  DiscTest CheckDisc();
  // Room and emptiness, once CheckDisc() has accepted.
  DiscTest CheckWriteConditions();

  // Prompts and polls until a disc is accepted (true), or the caller or a test gives up.
  bool WaitLoop();

 private:
  // dlg_wait_cd.cpp: the prompt and the protocol.
  std::optional<bool> PollOnce();
  std::optional<bool> HandleWrongDisc();
  bool IsReplaceable() const;
  std::optional<int32_t> OfferMediumReplacement();
  void RemindOnce();
  void SayNotReady() const;
  void SetMediumInDrive(DISC_MEDIA_TYPE medium);
  void ReportStatus();
  void WriteProtocol();
  void Log(std::u16string_view text, int32_t line) const;

  // disc_checks.cpp
  DiscTest CheckDriveAndStamp();
  DiscTest CheckAgainstTransfer();
  void DecideNeedsEmpty();
  DiscTest CheckMediumType();
  DiscTest CheckOpenDualLayer();
  DiscTest FitUdfSettings(bool& changed);
  DiscTest ReadDiscState();
  void SetUpVirtualSessions();
  bool TracksNeedPreparation();
  bool PrepareTracksAnew();
  DiscTest CheckOpenSession();
  DiscTest CheckEmptyDisc();
  DiscTest Refuse(WaitStatus status);
  DiscTest Abort(BurnPhase reason, std::u16string message = {});

  // capacity_checks.cpp
  std::optional<DiscCapacity> ReadCapacity();
  DiscTest CheckTotalCapacity(int64_t capacity);
  int64_t GiveUpSpareAreas(int64_t capacity);
  DiscTest CheckCapacity(int64_t& capacity);
  DiscTest HandleCapacityShortage(int64_t capacity);
  DiscTest CheckOverburn(int64_t& capacity);
  DiscTest ConfirmOverburn(int64_t need, int64_t capacity);
  int64_t GetLastWriteAddress(bool relative) const;

  CCompilation& compilation() const { return context_->GetCompilation(); }
  BurnSettings& settings() const { return context_->GetSettings(); }
  CAbstractTransfer* transfer() const { return context_->GetTransfer(); }
  bool WritesDiscAtOnce() const { return settings().write_mode != WriteMode::TrackAtOnce; }
  bool UsesAddressMethod2() const { return transfer() && transfer()->UsesAddressMethod2(index_); }
  bool IsRewritable() const;

  IBurnContext* const context_ = nullptr;
  CRecorderStatus* const recorder_ = nullptr;
  const size_t index_ = 0;
  const IDiscStamp* const stamp_ = nullptr;
  CDRDriver& driver_;
  DISC_MEDIA_TYPE required_;

  // What the latest test found.
  DISC_MEDIA_TYPE in_drive_ = DISC_MEDIA_TYPE::NONE;
  bool medium_known_ = false;
  TRACKMODE track_mode_ = TRM_ILLEGAL_MODE;
  WriteSizes sizes_;
  int32_t next_writable_ = 0;
  int32_t free_blocks_ = 0;  // only of media that count them
  bool needs_empty_ = false;
  bool replaceable_ = true;  // erasing it could help
  bool auto_erase_ = false;
  bool needs_format_ = false;
  bool tests_passed_ = false;
  bool disc_info_valid_ = true;  // false after the tracks could not be made for the disc
  bool overburn_accepted_ = false;
  DISC_MEDIA_TYPE udf_fitted_to_ = DISC_MEDIA_TYPE::NONE;

  // The prompt.
  WaitStatus status_ = WaitStatus::None;
  WaitStatus logged_status_ = WaitStatus::None;
  bool changed_ = false;
  bool in_wait_loop_ = false;
  bool first_report_ = true;
  bool reminded_ = false;
  bool said_not_ready_ = false;
  CStopwatch reminder_{std::chrono::minutes(1)};

  // For the destructor.
  BurnPhase abort_reason_ = BurnPhase::None;
  std::u16string user_message_;
  std::u16string log_message_;
  std::u16string medium_text_;
  std::u16string protocol_;
};

}  // namespace vorx
