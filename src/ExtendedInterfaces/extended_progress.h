// The progress object of the extended interface, which takes its callbacks one by one.
#pragma once

#include <cstdint>
#include <type_traits>

#include "contracts/progress.h"
#include "core/devices/speeds.h"

// Every callback, as X(name, type). Texts are valid during the call only. The numbered reports pass
// through as they come; what they mean is between their sender and the application.
#define VORX_EXTENDED_CALLBACKS(X)                                             \
  X(ProgressCallback, int32_t(uint32_t done, uint32_t total))                  \
  X(ItemTextCallback, void(const char16_t* text))                              \
  X(PhaseTextCallback, void(const char16_t* text))                             \
  X(FinishCallback, void())                                                    \
  X(WrittenCallback, void(int32_t kilobytes, int32_t base_speed))              \
  X(Report13Callback, void(int32_t))                                           \
  X(SpeedCallback, void(int32_t speed, int32_t base_speed, int32_t verifying)) \
  X(Report15Callback, void(int32_t, int32_t kind))                             \
  X(Query16Callback, int32_t(int32_t))                                         \
  X(EventTextCallback, void(const char16_t* text))                             \
  X(PhaseCallback, void(int32_t phase))                                        \
  X(StateChangeCallback, void(int32_t phase))                                  \
  X(Report18Callback, void(int32_t, int32_t, int32_t))                         \
  X(Value21Callback, void(int32_t))                                            \
  X(Report23Callback, void(int32_t))                                           \
  X(Report24Callback, void(int32_t, int32_t, int32_t))                         \
  X(SubTaskProgressCallback, int32_t(int32_t))                                 \
  X(LogLineCallback, void(const char16_t* text, int64_t time, int32_t kind))   \
  X(Report28Callback, void(int32_t, int32_t))                                  \
  X(Report29Callback, void(int32_t, int32_t))                                  \
  X(StageCallback, void(int32_t recorder, int32_t stage))                      \
  X(Report31Callback, void(int32_t, int32_t, int32_t))                         \
  X(Report33Callback, void(int32_t, int32_t))                                  \
  X(Report32Callback, void(int32_t, int32_t, int32_t))                         \
  X(Report34Callback, void(int32_t, int32_t))                                  \
  X(Report35Callback, void(int32_t copy, int32_t step, int32_t copy_count))

namespace vorx {

struct ExtendedCallbacks {
// The list gives function types, which add_pointer_t turns into pointers: FinishCallback with
// void() becomes a void (*)() field that starts as null. A new entry in the list gets its field,
// its accessors and its flat functions from the three uses of the list in this header.
#define VORX_DECLARE(name, type) std::add_pointer_t<type> name = nullptr;
  VORX_EXTENDED_CALLBACKS(VORX_DECLARE)
#undef VORX_DECLARE
};

// The interface's own numbers for the phases. Those without a name here come from the table in
// extended_progress.cpp.
enum class InterfacePhase : int32_t {
  // These numbers go to PhaseCallback and StateChangeCallback as they are, so changing one changes
  // what applications receive.
  Idle = 0,
  Verifying = 2,
  VerifyAborted = 3,
  VerifyDone = 4,
  VerifyFailed = 5,
  SpeedTest = 10,
  SpeedTestEnded = 11,
  Simulating = 12,
  EncodingVideo = 13,
  EncodingPictures = 14,
  Interlude = 15,
  Formatting = 16,
  CreatingImage = 30,
  Caching = 31,
  Writing = 32,
  // The table also gives this number for the engine's phase 43, which ShowPhaseText reports
  // without StateChangeCallback.
  LeadOut = 34,
  WriteEnded = 36,
  // A data compilation's preparation: naming its items, and gathering its files for writing.
  NamingItems = 37,
  GatheringFiles = 38,
};

// A null callback is skipped. All run on the thread that reports.
class CVorxExtendedProgress : public CProgress {
 public:
#define VORX_ACCESSORS(name, type)                                           \
  void Set##name(std::add_pointer_t<type> callback) { on_.name = callback; } \
  std::add_pointer_t<type> Get##name() const { return on_.name; }
  VORX_EXTENDED_CALLBACKS(VORX_ACCESSORS)
#undef VORX_ACCESSORS

  bool SetProgress(uint32_t done, uint32_t total) override;
  int32_t SetSubTaskProgress(int32_t value) override;
  // Tells only what SetAbortFlag last set. A non-zero answer from ProgressCallback is returned by
  // SetProgress but does not set the flag, and while that callback is set, SetProgress does not
  // look at the flag.
  bool IsAborted() override { return aborted_; }
  void SetAbortFlag(bool aborted) override { aborted_ = aborted; }
  bool AskUser(ProgressQuestion question) override;
  void Finish() override;

  void SetPhase(BurnPhase event) override;
  // Empties the item text and sets the progress to 0 of 100 before it shows the phase.
  void ShowPhaseText(BurnPhase phase) override;
  // Sends PhaseCallback only; ChangeState sends StateChangeCallback after it.
  void SetInterfacePhase(InterfacePhase phase);
  // A stage outside 0 to 8 arrives as 8.
  void SetStage(int32_t recorder, RecorderStage stage) override;
  // A speed with its top bit set is only noted, for the next event that names the last speed.
  void SetSpeed(int32_t speed, int32_t base_speed) override;
  // Sends nothing for an entry whose description is empty. An icon outside 0 to 8 arrives as 8.
  void AddLogLine(const CVorxError& entry) override;

  void ReportObject(const CItem* item) override;
  void ReportItemText(const char16_t* text) { Call(on_.ItemTextCallback, text); }
  // Counts only during the speed test.
  void ReportWritten(uint64_t blocks) override;
  // Copy 2 of 3 arrives at Report35Callback as 2, 1, 3, since the step is fixed at 1 here.
  void ReportCopy(int32_t copy, int32_t count) override { Report35(copy, 1, count); }

  void Report13(int32_t value) { Call(on_.Report13Callback, value); }
  void Report15(int32_t value, int32_t kind);
  // Made directly because Call drops results; without a callback the answer is 0.
  int32_t Query16(int32_t value) { return on_.Query16Callback ? on_.Query16Callback(value) : 0; }
  void Report18(int32_t a, int32_t b, int32_t c) { Call(on_.Report18Callback, a, b, c); }
  // The assignment in the argument runs before Call tests the pointer, so the value is kept even
  // with no callback set, and a callback that reads GetValue21 sees the new one.
  void SetValue21(int32_t value) { Call(on_.Value21Callback, value21_ = value); }
  int32_t GetValue21() const { return value21_; }
  void Report23(int32_t value) { Call(on_.Report23Callback, value); }
  void Report24(int32_t a, int32_t b, int32_t c) { Call(on_.Report24Callback, a, b, c); }
  void Report28(int32_t value, int32_t kind);
  void Report29(int32_t a, int32_t b) { Call(on_.Report29Callback, a, b); }
  void Report31(int32_t a, int32_t b, int32_t c) { Call(on_.Report31Callback, a, b, c); }
  void Report32(int32_t a, int32_t b, int32_t c) { Call(on_.Report32Callback, a, b, c); }
  void Report33(int32_t a, int32_t b) { Call(on_.Report33Callback, a, b); }
  void Report34(int32_t a, int32_t b) { Call(on_.Report34Callback, a, b); }
  void Report35(int32_t a, int32_t b, int32_t c) { Call(on_.Report35Callback, a, b, c); }

 private:
  // Any result is dropped, so the callbacks whose answer matters are called directly, each with
  // its own fallback. Arguments convert to the callback's parameter types at the call, as
  // verifying_ does from bool to 0 or 1.
  static void Call(auto callback, auto... arguments) {
    if (callback != nullptr) callback(arguments...);
  }

  // True when the event needs nothing more; SetPhase then returns at once.
  bool LogSpeedEvent(BurnPhase event);
  void ActBeforeLogging(BurnPhase event);
  void ActAfterLogging(BurnPhase event);
  void ChangeState(InterfacePhase phase);

  ExtendedCallbacks on_;
  bool aborted_ = false;
  // True from SpeedTestStarted until SpeedTestDone or SpeedTestFailed; outside that span
  // ReportWritten does nothing.
  bool measuring_ = false;
  bool verifying_ = false;
  int32_t value21_ = 0;
  int32_t speed_ = 0;  // KB/s
  // The latest speed given to SetSpeed, including one that was only noted. kSpeedChanged and
  // kSpeedChosen copy it into speed_ unless it is 0.
  int32_t last_speed_ = 0;
  // Starts at the CD figure and gives way only to a base speed above 1024 that IsOtherBaseSpeed
  // finds different, so small deviations do not alter the entries.
  int32_t base_speed_ = kCdBaseSpeed;
  int32_t kilobytes_ = 0;
  InterfacePhase phase_ = InterfacePhase::Idle;
  // Idle until an interlude has started, so an end without a start reports Idle.
  InterfacePhase phase_before_interlude_ = InterfacePhase::Idle;
};

// The same as flat functions. Null when there is no memory; only Release accepts null.
CVorxExtendedProgress* CreateExtendedProgress();
// Deletes the object, so the pointer must not be used or released again.
void ExtendedProgressRelease(CVorxExtendedProgress* progress);
inline void ExtendedProgressSetAbortFlag(CVorxExtendedProgress* progress, bool aborted) {
  progress->SetAbortFlag(aborted);
}

// ExtendedProgressSetFinishCallback, for example, calls SetFinishCallback on the object. The
// functions are inline so that several sources can include their definitions.
#define VORX_FLAT_ACCESSORS(name, type)                                          \
  inline void ExtendedProgressSet##name(CVorxExtendedProgress* progress,         \
                                        std::add_pointer_t<type> callback) {     \
    progress->Set##name(callback);                                               \
  }                                                                              \
  inline auto ExtendedProgressGet##name(const CVorxExtendedProgress* progress) { \
    return progress->Get##name();                                                \
  }
VORX_EXTENDED_CALLBACKS(VORX_FLAT_ACCESSORS)
#undef VORX_FLAT_ACCESSORS

}  // namespace vorx
