// What long operations report to. An object is called on the thread that runs the operation.
#pragma once

#include <cstdint>

#include "contracts/burn/burn_phase_code.h"
#include "support/errors/error_list.h"

namespace vorx {

class CAbstractTransfer;
class CItem;

class CAbstractUnspecProgress {
 public:
  virtual ~CAbstractUnspecProgress() = default;

  // Called while the engine waits.
  virtual void Idle() = 0;
  // Progress of the current step. True asks to stop.
  virtual bool SetProgress(uint32_t /*done*/, uint32_t /*total*/) { return false; }
  virtual bool IsAborted() { return false; }
};

class CDummyUnspecProgress : public CAbstractUnspecProgress {
 public:
  void Idle() override {}
};

// What a recorder is doing.
enum class RecorderStage : int32_t {
  Idle = 0,
  LeadIn = 1,
  Track = 2,
  Fixating = 3,
  LeadOut = 4,
  Closing = 5,
  Verifying = 7,
  Unknown = 10,
};

enum class ProgressQuestion : int32_t { RestartSystem = 3, Reconnect = 4 };

// Work that a progress object may do whenever it idles, on the thread that it reports on.
class COnIdleOp {
 public:
  virtual int32_t OnIdle() = 0;  // nonzero when there is more to do at once

 protected:
  ~COnIdleOp() = default;
};

// Every report is ignored by default, so an implementation overrides only those it shows.
class CProgress : public CAbstractUnspecProgress {
 public:
  void Idle() override { Update(); }
  // The periodic tick.
  virtual void Update() {}
  virtual void SetAbortFlag(bool /*aborted*/) {}
  virtual void Finish() {}
  // True for yes.
  virtual bool AskUser(ProgressQuestion) { return false; }
  // Work to do while idling, until it is removed; it stays the caller's. A progress object that
  // does no idle work of others ignores it.
  virtual void AddIdleOperation(COnIdleOp*) {}
  virtual void RemoveIdleOperation(COnIdleOp*) {}

  // A phase or an event of the burn.
  virtual void SetPhase(BurnPhase) {}
  // A phase that is only shown.
  virtual void ShowPhaseText(BurnPhase) {}
  virtual void SetStage(int32_t /*recorder*/, RecorderStage) {}
  // The write speed in KB/s, and the bytes per second of 1x (0 when they are unchanged).
  virtual void SetSpeed(int32_t /*speed*/, int32_t /*base_speed*/) {}
  virtual int32_t SetSubTaskProgress(int32_t /*value*/) { return 1; }

  // The item that is worked on next.
  virtual void ReportObject(const CItem*) {}
  // The copy that is being written, from 1.
  virtual void ReportCopy(int32_t /*copy*/, int32_t /*copy_count*/) {}
  // The running transfer engine; null when it is gone.
  virtual void ReportTransfer(CAbstractTransfer*) {}
  virtual void ReportTotalSize(uint64_t /*blocks*/, uint64_t /*bytes*/) {}
  virtual void ReportWritten(uint64_t /*blocks*/) {}
  virtual void ReportWaitState(bool /*ended*/) {}

  virtual void AddLogLine(const CVorxError&) {}
  // Hands AddLogLine() each entry that the thread's error list has gained since the last call.
  virtual void FlushNewErrors();

 private:
  ErrorPosition flushed_ = kNoErrorPosition;
};

// For operations that nobody watches.
class CDummyProgress : public CProgress {};

}  // namespace vorx
