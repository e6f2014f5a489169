/*
 * Carries robot requests from the robots' threads to the caller's dialog callback and brings the
 * answers back. A recorder's manager forwards its driver's calls to the global manager, which
 * queues dialogs under lock_. The caller's thread empties those queues in OnIdle(), run from
 * WaitForSignal() or as an idle operation of the progress object. A message blocks its robot in
 * Wait() until OnIdle() has answered it, while a move-disc dialog is only shown and later closed
 * by number. Recorder managers register with the global one and unregister when they go, so the
 * global manager must outlive them and the dialogs.
 */
#include "robots/gui_managers.h"

#include <algorithm>
#include <ctime>
#include <new>

#include "core/api/vorx_api.h"
#include "platform/calendar.h"
#include "platform/code_page.h"
#include "platform/format.h"
#include "robots/dialog_handles.h"
#include "robots/robo_association.h"

namespace vorx {
namespace {

constexpr char16_t kLogTitle[] = u"Robot error messages from:";
constexpr char16_t kAbortedMessage[] = u"Aborted by user!";
constexpr size_t kLogRule = 36;  // dashes after the date

// When the time cannot be converted the fields are all zero, and the log then opens with
// [00.01.1900].
std::tm LocalNow() { return platform::ToLocalCalendar(std::time(nullptr)).value_or(std::tm{}); }

std::u16string NarrowToKey(const char* name) { return ConvertToWide(name ? name : ""); }

}  // namespace

// The date line is assigned first and the title appended after it. AddLogMessage() is virtual, but
// during construction this class's own version runs.
CAbstractGlobalRoboGuiManager::CAbstractGlobalRoboGuiManager(CProgress* progress) {
  SetProgress(progress);
  const std::tm today = LocalNow();
  log_ =
      FormatStringW(u"\n[%02d.%02d.%02d]", today.tm_mday, today.tm_mon + 1, today.tm_year + 1900) +
      std::u16string(kLogRule, u'-');
  AddLogMessage(kLogTitle);
}

// Unlinks from the progress object, which would otherwise keep a pointer to a deleted idle
// operation.
CAbstractGlobalRoboGuiManager::~CAbstractGlobalRoboGuiManager() { SetProgress(nullptr); }

void CAbstractGlobalRoboGuiManager::SetActiveOnAll(int32_t value) {
  for (CAbstractRoboGuiManager* manager : managers_) manager->SetActive(value);
}

int32_t CAbstractGlobalRoboGuiManager::NextPrintJobNumber() {
  const std::lock_guard lock(lock_);
  return print_jobs_++;
}

// Each round sleeps 20 ms before it looks, so even a signal that is already set costs one pause.
// The signal is read before the idling, so the round that sees it still runs OnIdle() and updates
// the progress once before the wait ends. Signals raised before the final reset count as one.
void CAbstractGlobalRoboGuiManager::WaitForSignal() {
  for (;;) {
    GetClock().SleepFor(kSignalPause);
    const bool signalled = signal_ != 0;
    while (OnIdle() != 0) {
    }
    if (progress_) progress_->Update();
    if (signalled) break;
  }
  signal_ = 0;
}

// The map only grows while the manager lives, and it holds its mutexes by pointer, so the raw
// pointer stays good after lock_ is released. A null name is looked up as the empty name.
int32_t CAbstractGlobalRoboGuiManager::LockNamedMutex(const char* name) {
  CWindowsMutex* mutex = nullptr;
  {
    const std::lock_guard lock(lock_);
    auto& held = named_mutexes_[NarrowToKey(name)];
    if (!held) held = std::make_unique<CWindowsMutex>();
    mutex = held.get();
  }
  // Must happen without lock_: a robot that waited here while holding it would keep the owner of
  // the named mutex out of UnlockNamedMutex(), and neither could go on.
  return mutex->Lock();
}

int32_t CAbstractGlobalRoboGuiManager::UnlockNamedMutex(const char* name) {
  CWindowsMutex* mutex = nullptr;
  {
    const std::lock_guard lock(lock_);
    auto& held = named_mutexes_[NarrowToKey(name)];
    if (!held) held = std::make_unique<CWindowsMutex>();
    mutex = held.get();
  }
  return mutex->Unlock();
}

void CAbstractGlobalRoboGuiManager::SetAbort(int32_t value) {
  {
    const std::lock_guard lock(lock_);
    abort_ = value;
  }
  AddLogMessage(kAbortedMessage);
}

int32_t CAbstractGlobalRoboGuiManager::GetAbort() {
  const std::lock_guard lock(lock_);
  return abort_;
}

int32_t CAbstractGlobalRoboGuiManager::GetGlobalValue() {
  const std::lock_guard lock(lock_);
  return 0;
}

int32_t CAbstractGlobalRoboGuiManager::GetGlobalValue2() {
  const std::lock_guard lock(lock_);
  return 0;
}

// Runs under lock_, so no manager can unregister and be deleted during the loop. Nodes start in
// state 2 and are passed over until SetNodeState(1). The asking manager gets no special treatment:
// its tray moves too if its state fits.
int32_t CAbstractGlobalRoboGuiManager::MoveTrayAll(CAbstractRoboGuiManager* /*asking*/,
                                                   int32_t open) {
  const std::lock_guard lock(lock_);
  for (CAbstractRoboGuiManager* manager : managers_) {
    if (manager->GetNodeState() == CAbstractRoboGuiManager::kMovesWithAll) manager->MoveTray(open);
  }
  return 1;
}

int32_t CAbstractGlobalRoboGuiManager::IsBusy() {
  const std::lock_guard lock(lock_);
  return busy_ > 0;
}

// Counts, so that several robots can be busy at once: two calls here and one EndBusy() still read
// as busy. The calls must pair up, because an extra EndBusy() leaves -1 and the next BeginBusy()
// only reaches 0, which reads as idle.
void CAbstractGlobalRoboGuiManager::BeginBusy() {
  const std::lock_guard lock(lock_);
  ++busy_;
}

void CAbstractGlobalRoboGuiManager::EndBusy() {
  const std::lock_guard lock(lock_);
  --busy_;
}

void CAbstractGlobalRoboGuiManager::AddLogMessage(const std::u16string& text) {
  const std::lock_guard lock(lock_);
  // Taken under the lock, so entries from several threads are stamped in the order they are
  // appended.
  const std::tm now = LocalNow();
  try {
    log_ += FormatStringW(u"\n%02d:%02d:%02d\t%s\n", now.tm_hour, now.tm_min, now.tm_sec,
                          std::u16string_view(text));
  } catch (const std::bad_alloc&) {
    // The message is dropped; the log stays as it was.
  }
}

const char16_t* CAbstractGlobalRoboGuiManager::GetLog() {
  const std::lock_guard lock(lock_);
  return log_.c_str();
}

void CAbstractGlobalRoboGuiManager::Register(CAbstractRoboGuiManager* manager) {
  const std::lock_guard lock(lock_);
  // A manager entered twice would have its tray moved twice by MoveTrayAll() and would count twice
  // in managers_.size().
  if (std::ranges::find(managers_, manager) == managers_.end()) managers_.push_back(manager);
}

void CAbstractGlobalRoboGuiManager::Unregister(CAbstractRoboGuiManager* manager) {
  const std::lock_guard lock(lock_);
  std::erase(managers_, manager);
}

void CAbstractGlobalRoboGuiManager::WaitAtBarrier() {
  std::unique_lock lock(lock_);
  if (barrier_armed_) {
    ++arrivals_;
    if (arrivals_ == static_cast<int32_t>(managers_.size())) all_arrived_ = 1;
    return;
  }
  // Released before the wait, since the robots need lock_ to queue their dialogs and write to the
  // log meanwhile.
  lock.unlock();
  WaitForSignal();
}

// Removes the old link before adding the new one, so passing the same object again leaves a single
// registration. The progress object is not owned and must live until it is replaced or this
// manager is destroyed.
void CAbstractGlobalRoboGuiManager::SetProgress(CProgress* progress) {
  if (progress_) progress_->RemoveIdleOperation(this);
  progress_ = progress;
  if (progress_) progress_->AddIdleOperation(this);
}

void CAbstractGlobalRoboGuiManager::SetStatusText(std::u16string text) {
  const std::lock_guard lock(lock_);
  status_text_ = std::move(text);
}

std::u16string CAbstractGlobalRoboGuiManager::GetStatusText() {
  const std::lock_guard lock(lock_);
  return status_text_;
}

APIGlobalRoboGuiManager::~APIGlobalRoboGuiManager() {
  const std::lock_guard lock(lock_);
  move_queue_.clear();
  close_queue_.clear();
  message_queue_.clear();
}

int32_t APIGlobalRoboGuiManager::OnIdle() {
  const std::lock_guard lock(lock_);
  if (!message_queue_.empty()) {
    // The message stays in the queue while the caller is asked. Its robot may wake and delete it
    // as soon as it is answered, but the destructor needs lock_, which is held here until the
    // entry is popped.
    APIRoboMessage* message = message_queue_.front();
    AskMessage(*message);
    message_queue_.pop_front();
    // Further messages wait for the next call. As 0 ends the inner loop of WaitForSignal(), that
    // is a pause later when the calls come from there.
    return 0;
  }
  CVorxAPI& api = GetVorxAPI();
  // Move requests go out before closings, so a dialog made and deleted between two passes is still
  // shown first and then taken down. The callback gets a pointer into the queue, good only until
  // the pop.
  while (!move_queue_.empty()) {
    api.UserDialog(VORX_DIALOG_ROBOT_MOVE_DISC, &move_queue_.front());
    move_queue_.pop_front();
  }
  while (!close_queue_.empty()) {
    api.UserDialog(VORX_DIALOG_ROBOT_CLOSE, close_queue_.front());
    close_queue_.pop_front();
  }
  api.Idle();
  return 0;
}

void APIGlobalRoboGuiManager::AskMessage(APIRoboMessage& message) {
  constexpr int32_t kHighestKind = 3;
  // Cut to a byte before the range check: 259 becomes 3 and is kept, while -1 becomes 255 and then
  // 0.
  const auto kind = static_cast<uint8_t>(message.kind());
  // The record lives on the stack and borrows the message's text, so both are good only during the
  // callback.
  VORX_ROBO_MESSAGE record = {.kind = kind <= kHighestKind ? kind : 0,
                              .text = reinterpret_cast<const VORX_WCHAR*>(message.text().c_str())};
  const int32_t answer = GetVorxAPI().UserDialog(VORX_DIALOG_ROBOT_MESSAGE, &record);
  message.Answer(answer == VORX_ANSWER_NO ? CUserDialogHandle::kConfirmed
                                          : CUserDialogHandle::kOther);
}

CUserDialogHandle* APIGlobalRoboGuiManager::CreateMoveDiscDialog(const char* /*robot*/,
                                                                 int32_t from, int32_t to) {
  // Atomic, so no lock is needed to get a distinct number; the first dialog is 1. The number ties
  // the later closing request to this one.
  const int32_t number = ++dialogs_;
  auto* dialog = new (std::nothrow) APIRoboMoveCDDlg(number, *this);
  if (!dialog) return nullptr;
  const std::lock_guard lock(lock_);
  move_queue_.push_back({number, MapRobotLocation(from), MapRobotLocation(to)});
  return dialog;
}

CUserDialogHandle* APIGlobalRoboGuiManager::CreateMessageDialog(const char* /*robot*/,
                                                                const std::u16string& text,
                                                                int32_t kind) {
  auto* message = new (std::nothrow) APIRoboMessage(text, kind, *this);
  if (!message) return nullptr;
  const std::lock_guard lock(lock_);
  // The queue borrows the pointer; the robot owns the message and deletes it.
  message_queue_.push_back(message);
  return message;
}

int32_t MapRobotLocation(int32_t location) {
  return location >= VORX_ROBO_LOCATION_NONE && location <= VORX_ROBO_LOCATION_HIGHEST
             ? location
             : VORX_ROBO_LOCATION_NONE;
}

// The closing is only queued here, on whichever thread deletes the dialog, and the next OnIdle()
// without a waiting message sends it.
APIRoboMoveCDDlg::~APIRoboMoveCDDlg() {
  const std::lock_guard lock(global_.lock_);
  global_.close_queue_.push_back(number_);
}

// Withdraws a message not yet shown; for one already popped the removal finds nothing. If the
// caller is being asked about it right now, this blocks until OnIdle() lets go of lock_.
APIRoboMessage::~APIRoboMessage() {
  const std::lock_guard lock(global_.lock_);
  global_.message_queue_.remove(this);
}

// The condition covers spurious wake-ups and an answer that came before the wait. Never call it on
// the thread that runs OnIdle(), as the answer comes from there.
void APIRoboMessage::Wait() {
  std::unique_lock lock(mutex_);
  answered_.wait(lock, [this] { return state_ != kOpen; });
}

int32_t APIRoboMessage::GetResult() {
  const std::lock_guard lock(mutex_);
  return state_;
}

void APIRoboMessage::Answer(int32_t result) {
  {
    const std::lock_guard lock(mutex_);
    state_ = result;
  }
  // Touches the object after the robot may have seen the answer. It still exists because OnIdle()
  // holds lock_, for which the destructor waits.
  answered_.notify_all();
}

CAbstractRoboGuiManager::CAbstractRoboGuiManager(const CRoboAssociation& association,
                                                 CSerial* transport, CDRDriver* drive,
                                                 CAbstractGlobalRoboGuiManager* global,
                                                 IRoboPrinter* printer, const std::u16string& text,
                                                 IRoboDriverList* list)
    : CRoboCommNode(transport, drive), printer_(printer), global_(global) {
  constexpr int32_t kLogLevelNamingDriver = 3;
  const std::u16string driver_name = association.driver_name().value_or(u"");
  // Below log level 3, or without a driver name, the section is named by the association's status
  // text.
  const bool by_driver = !driver_name.empty() && GetRoboLogLevel() >= kLogLevelNamingDriver;
  SetSection((by_driver ? driver_name : association.FormatStatus()).c_str());
  // Comes before the check for a list, so a manager without a robot driver is registered too.
  if (global_) global_->Register(this);
  if (!list) return;
  std::u16string display = list->GetDisplayText(driver_name);
  if (transport && transport->GetType() == TransportType::Serial) {
    // Port 2 turns the driver's display text into that text followed by " (COM2)".
    display =
        FormatStringW(u"%s (COM%d)", std::u16string_view(display), transport->GetPortNumber());
  }
  display_name_ = ConvertToNarrow(display);
  // Made last, since the driver receives this object as its node and may find the display name and
  // section already set.
  driver_ = list->MakeDriver(driver_name, *this, text);
}

CAbstractRoboGuiManager::~CAbstractRoboGuiManager() {
  // Comes first, so that MoveTrayAll() can no longer reach this manager; it waits for a running
  // one to finish. The driver then goes while its node is still whole.
  if (global_) global_->Unregister(this);
  driver_.reset();
}

void CAbstractRoboGuiManager::WaitAtBarrier() {
  if (global_) global_->WaitAtBarrier();
}

// Like the other calls passed on to the global manager, this answers 0 or null without one, and
// those that return nothing do nothing.
int32_t CAbstractRoboGuiManager::QueryUserInterface() {
  return global_ ? global_->QueryUserInterface() : 0;
}

int32_t CAbstractRoboGuiManager::IsPrinterAvailable() {
  return printer_ && printer_->IsReady() != 0;
}

int32_t CAbstractRoboGuiManager::PrintLabel() {
  constexpr int32_t kNoPrinter = 2;
  // Checked before a job number is drawn, so a call without a printer uses none up. Without a
  // global manager the job is number 1 each time.
  if (!printer_) return kNoPrinter;
  const int32_t job = global_ ? global_->NextPrintJobNumber() : 1;
  return printer_->Print(job, this);
}

CUserDialogHandle* CAbstractRoboGuiManager::ShowMoveDiscDialog(int32_t from, int32_t to) {
  return global_ ? global_->CreateMoveDiscDialog(display_name_.c_str(), from, to) : nullptr;
}

CUserDialogHandle* CAbstractRoboGuiManager::ShowRobotDialog() {
  return global_ ? global_->CreateRobotDialog(display_name_.c_str()) : nullptr;
}

CUserDialogHandle* CAbstractRoboGuiManager::ShowMessage(const std::u16string& text, int32_t kind) {
  return global_ ? global_->CreateMessageDialog(display_name_.c_str(), text, kind) : nullptr;
}

IConfigurationStorage* CAbstractRoboGuiManager::GetTemporaryStorage() {
  return global_ ? global_->GetTemporaryStorage() : nullptr;
}

int32_t CAbstractRoboGuiManager::LockNamedMutex(const char* name) {
  return global_ ? global_->LockNamedMutex(name) : 0;
}

int32_t CAbstractRoboGuiManager::UnlockNamedMutex(const char* name) {
  return global_ ? global_->UnlockNamedMutex(name) : 0;
}

int32_t CAbstractRoboGuiManager::GetGlobalValue() {
  return global_ ? global_->GetGlobalValue() : 0;
}

int32_t CAbstractRoboGuiManager::MoveTrayAll(int32_t open) {
  return global_ ? global_->MoveTrayAll(this, open) : 0;
}

void CAbstractRoboGuiManager::BeginBusy() {
  if (global_) global_->BeginBusy();
}

void CAbstractRoboGuiManager::EndBusy() {
  if (global_) global_->EndBusy();
}

void CAbstractRoboGuiManager::AddLogMessage(const std::u16string& text) {
  if (global_) global_->AddLogMessage(text);
}

std::unique_ptr<CAbstractGlobalRoboGuiManager> CreateAPIGlobalRoboGuiManager(CProgress* progress) {
  return std::unique_ptr<CAbstractGlobalRoboGuiManager>(new (std::nothrow)
                                                            APIGlobalRoboGuiManager(progress));
}

std::unique_ptr<CAbstractRoboGuiManager> CreateRecorderRoboGuiManager(
    CAbstractGlobalRoboGuiManager* global, CRecorderInfo& recorder, std::u16string text,
    bool use_printer) {
  IRoboDriverList* list = GetRoboDriverList();
  const CRoboAssociation* association = GetRoboAssociation(recorder);
  if (!global || !list || !association) return nullptr;
  CDRDriver* drive = recorder.GetDriver();
  if (!drive || !association->transport()) return nullptr;
  return std::make_unique<CAbstractRoboGuiManager>(
      *association, association->transport(), drive, global,
      use_printer ? association->printer() : nullptr, text, list);
}

}  // namespace vorx
