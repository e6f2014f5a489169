// The robot managers of one burn or one wait for discs: a global one, which the job calls like a
// robot driver and which turns the robots' requests into the caller's dialogs, and one for each
// recorder that has a robot, which is its robot driver's node.
#pragma once

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contracts/progress.h"
#include "foundation/threads/sync_objects.h"
#include "robots/comm_node.h"
#include "robots/driver_list.h"
#include "vorx/robots.h"

namespace vorx {

class APIRoboMessage;
class CAbstractRoboGuiManager;
class CRecorderInfo;
class CRoboAssociation;

// Made and deleted on the caller's thread; robot drivers call it from their own threads.
class CAbstractGlobalRoboGuiManager : public CVorxRoboDriver, private COnIdleOp {
 public:
  explicit CAbstractGlobalRoboGuiManager(CProgress* progress);
  ~CAbstractGlobalRoboGuiManager() override;

  int32_t IsReady() override { return 1; }
  int32_t OnCopyDone() override { return 1; }
  int32_t OnCopyFailed() override { return 1; }

  virtual void SetActiveOnAll(int32_t value);
  virtual int32_t NextPrintJobNumber();
  // Raises the queued requests on the caller's thread. Answers nonzero when it has more to do.
  int32_t OnIdle() override = 0;
  // The robot's name, then locations as the driver numbers them. Null without memory.
  virtual CUserDialogHandle* CreateMoveDiscDialog(const char* robot, int32_t from, int32_t to) = 0;
  virtual CUserDialogHandle* CreateMessageDialog(const char* robot, const std::u16string& text,
                                                 int32_t kind) = 0;
  virtual CUserDialogHandle* CreateRobotDialog(const char* robot) = 0;
  virtual int32_t QueryUserInterface() = 0;
  virtual void Signal() { signal_ = 1; }
  // Idles the caller's thread until Signal().
  virtual void WaitForSignal();
  virtual IConfigurationStorage* GetTemporaryStorage() { return &temporary_; }
  // Shared by all robots of the job by name.
  virtual int32_t LockNamedMutex(const char* name);
  virtual int32_t UnlockNamedMutex(const char* name);
  virtual void SetAbort(int32_t value);
  virtual int32_t GetAbort();
  virtual int32_t GetGlobalValue();
  virtual int32_t GetGlobalValue2();
  virtual int32_t MoveTrayAll(CAbstractRoboGuiManager* asking, int32_t open);
  virtual int32_t IsBusy();
  virtual void BeginBusy();
  virtual void EndBusy();
  virtual int32_t SetEnableCDRWBlanking(int32_t value) { return cdrw_blanking_ = value; }
  virtual int32_t GetEnableCDRWBlanking() { return cdrw_blanking_; }
  virtual void AddLogMessage(const std::u16string& text);
  // Valid until the next AddLogMessage().
  virtual const char16_t* GetLog();

  void Register(CAbstractRoboGuiManager* manager);
  void Unregister(CAbstractRoboGuiManager* manager);
  void WaitAtBarrier();
  // Idles with `progress` from now on; null unlinks.
  void SetProgress(CProgress* progress);
  // What the burn tells the robots of its recorders.
  void SetStatusText(std::u16string text);
  std::u16string GetStatusText();

  // The names the burn and the wait for discs call these by.
  int32_t IsJobAborted() { return GetAbort(); }
  int32_t StopRequested() { return GetGlobalValue2(); }
  void SetAllRecordersActive(bool active) { SetActiveOnAll(active); }
  int32_t GetFlag() { return GetEnableCDRWBlanking(); }

  static constexpr Milliseconds kSignalPause{20};

 protected:
  // Guards what the robots' threads share; recursive, since the caller's callbacks run under it.
  std::recursive_mutex lock_;

 private:
  std::map<std::u16string, std::unique_ptr<CWindowsMutex>> named_mutexes_;
  int32_t print_jobs_ = 1;
  std::atomic<int32_t> signal_ = 0;
  int32_t all_arrived_ = 0;
  int32_t barrier_armed_ = 0;  // nothing arms it
  int32_t arrivals_ = 0;
  CProgress* progress_ = nullptr;
  std::vector<CAbstractRoboGuiManager*> managers_;
  CTempConfigurationStorage temporary_;
  int32_t busy_ = 0;
  int32_t abort_ = 0;
  std::atomic<int32_t> cdrw_blanking_ = 0;
  std::u16string log_;
  std::u16string status_text_;
};

// The caller's side: the robots' dialogs become requests 25, 26 and 27 of the dialog callback.
class APIGlobalRoboGuiManager final : public CAbstractGlobalRoboGuiManager {
 public:
  using CAbstractGlobalRoboGuiManager::CAbstractGlobalRoboGuiManager;
  ~APIGlobalRoboGuiManager() override;

  // At most one message each time, and the move-disc requests and the caller's idle callback
  // only when no message waited. Answers 0.
  int32_t OnIdle() override;
  CUserDialogHandle* CreateMoveDiscDialog(const char* robot, int32_t from, int32_t to) override;
  CUserDialogHandle* CreateMessageDialog(const char* robot, const std::u16string& text,
                                         int32_t kind) override;
  CUserDialogHandle* CreateRobotDialog(const char*) override { return nullptr; }
  int32_t QueryUserInterface() override { return 0; }

 private:
  friend class APIRoboMoveCDDlg;
  friend class APIRoboMessage;

  void AskMessage(APIRoboMessage& message);

  std::atomic<int32_t> dialogs_ = 0;
  std::deque<VORX_ROBO_MOVE_DISC> move_queue_;
  std::deque<int32_t> close_queue_;
  std::list<APIRoboMessage*> message_queue_;  // the robots' own
};

// Kept to 0 to 4; other values are 0.
int32_t MapRobotLocation(int32_t location);

// One recorder's robot: the node of its robot driver, and a driver towards the job.
class CAbstractRoboGuiManager : public CVorxRoboDriver, public CRoboCommNode {
 public:
  // `list` makes the robot driver; without one the manager has none.
  CAbstractRoboGuiManager(const CRoboAssociation& association, CSerial* transport, CDRDriver* drive,
                          CAbstractGlobalRoboGuiManager* global, IRoboPrinter* printer,
                          const std::u16string& text, IRoboDriverList* list);
  ~CAbstractRoboGuiManager() override;

  int32_t IsReady() override { return 1; }
  int32_t OnCopyDone() override { return 1; }
  int32_t OnCopyFailed() override { return 1; }

  virtual int32_t IsAvailable() { return 1; }
  virtual int32_t GetResultState() { return result_state_; }
  virtual int32_t SetActive(int32_t value) { return active_ = value; }
  virtual int32_t IsActive() { return active_; }
  virtual void SetMark() { marked_ = 1; }
  virtual void WaitAtBarrier();

  int32_t QueryUserInterface() override;
  int32_t IsPrinterAvailable() override;
  int32_t PrintLabel() override;
  CUserDialogHandle* ShowMoveDiscDialog(int32_t from, int32_t to) override;
  CUserDialogHandle* ShowRobotDialog() override;
  CUserDialogHandle* ShowMessage(const std::u16string& text, int32_t kind) override;
  IConfigurationStorage* GetTemporaryStorage() override;
  int32_t LockNamedMutex(const char* name) override;
  int32_t UnlockNamedMutex(const char* name) override;
  int32_t GetGlobalValue() override;
  int32_t MoveTrayAll(int32_t open) override;
  void BeginBusy() override;
  void EndBusy() override;
  int32_t SetNodeState(int32_t state) override { return node_state_ = state; }
  int32_t GetNodeState() override { return node_state_; }
  void AddLogMessage(const std::u16string& text) override;

  // The name the wait for discs calls it by.
  int32_t GetState() { return GetResultState(); }
  CVorxRoboDriver* robot_driver() const { return driver_.get(); }
  const std::string& display_name() const { return display_name_; }

  // The node's tray is moved by MoveTrayAll() in this state.
  static constexpr int32_t kMovesWithAll = 1;

 private:
  std::atomic<int32_t> active_ = 1;
  std::atomic<int32_t> marked_ = 0;
  int32_t result_state_ = 0;  // nothing sets it
  IRoboPrinter* const printer_;
  CAbstractGlobalRoboGuiManager* const global_;
  std::string display_name_;
  std::atomic<int32_t> node_state_ = 2;
  std::unique_ptr<CVorxRoboDriver> driver_;  // last: it goes first, while the node still stands
};

// The makers that the burn and the wait for discs call. Null when no memory.
std::unique_ptr<CAbstractGlobalRoboGuiManager> CreateAPIGlobalRoboGuiManager(CProgress* progress);
// Null without a global manager, a robot driver list, an association with a transport, or a
// drive; and so always null in this library.
std::unique_ptr<CAbstractRoboGuiManager> CreateRecorderRoboGuiManager(
    CAbstractGlobalRoboGuiManager* global, CRecorderInfo& recorder, std::u16string text,
    bool use_printer);

}  // namespace vorx
