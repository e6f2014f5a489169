#pragma once

#include "contracts/progress.h"
#include "core/devices/speeds.h"
#include "vorx/burn.h"

namespace vorx {

// Turns the engine's reports into calls of the caller's progress record, on the reporting thread.
class CAPIProgress : public CDummyProgress {
 public:
  // The record stays the caller's. An older caller's is shorter, and is not read beyond its end.
  // `switch_abort_button` is the burn flag VORX_BURN_DISABLE_ABORT.
  explicit CAPIProgress(const VORX_PROGRESS& record, bool switch_abort_button = false)
      : record_(&record), switch_abort_button_(switch_abort_button) {}

  bool SetProgress(uint32_t done, uint32_t total) override;
  int32_t SetSubTaskProgress(int32_t value) override;
  bool IsAborted() override;
  void SetAbortFlag(bool aborted) override { aborted_ = aborted; }
  void Update() override;
  bool AskUser(ProgressQuestion question) override;

  void SetPhase(BurnPhase phase) override;
  void ShowPhaseText(BurnPhase phase) override;
  void SetStage(int32_t recorder, RecorderStage stage) override;
  void AddLogLine(const CVorxError& entry) override;

  void SetSpeed(int32_t speed, int32_t base_speed) override;
  int32_t GetSpeed() const { return speed_; }

 private:
  void SwitchAbortButton(BurnPhase phase);
  void Notify(int32_t code);
  void ShowEventText(BurnPhase phase);

  const VORX_PROGRESS* const record_;
  const bool switch_abort_button_;
  bool aborted_ = false;
  int32_t speed_ = 4800;  // KB/s
  int32_t base_speed_ = kCdBaseSpeed;
  RecorderStage stage_ = RecorderStage::Unknown;
};

// Puts the question to the caller's dialog callback. True for yes.
bool AskCaller(ProgressQuestion question);

}  // namespace vorx
