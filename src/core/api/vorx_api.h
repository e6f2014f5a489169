#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "core/api/vorx_global.h"
#include "core/devices/image_output.h"
#include "core/notifications/notifications.h"
#include "vorx/burn.h"
#include "vorx/library.h"

namespace vorx {

// The API object: the settings object, and all that the library keeps on the caller's behalf.
class CVorxAPI final : public CVorxGlobal {
 public:
  // Takes the caller's settings, and chooses the message file and the user-data folder.
  void Init(const VORX_SETTINGS& settings);
  bool IsInitialized() const { return initialized_; }
  // Ends what the caller left running, and tells the debugger of locks that were never released.
  void ReleaseCallerState();

  InterfaceVersion GetLibraryVersion() const { return kLibraryVersion; }
  const InterfaceVersion& GetExpectedVersion() const { return expected_version_; }
  void SetExpectedVersion(const InterfaceVersion& version) { expected_version_ = version; }

  // The caller's registry path, as "vendor\product".
  const std::u16string& GetApplicationPath() const { return application_path_; }

  // The caller's callbacks. They run on the thread that calls these.
  VORX_IDLE_HANDLER GetIdleCallback() const { return idle_handler_; }
  void SetIdleCallback(VORX_IDLE_HANDLER handler) { idle_handler_ = handler; }
  VORX_DIALOG_HANDLER GetUserDialogCallback() const { return dialog_handler_; }
  void SetUserDialogCallback(VORX_DIALOG_HANDLER handler) { dialog_handler_ = handler; }
  // True when the caller wants a wait to end.
  bool Idle();
  // A VORX_DIALOG_ request. Answers VORX_ANSWER_NO without a callback, and the request's default
  // when the callback does not handle it; a message box answers its button.
  int32_t UserDialog(int32_t request, intptr_t data = 0, intptr_t extra = 0);
  int32_t UserDialog(int32_t request, void* data, intptr_t extra = 0) {
    return UserDialog(request, reinterpret_cast<intptr_t>(data), extra);
  }
  // `kind` is a VORX_MESSAGE_ value and `default_button` a VORX_BUTTON_.
  int32_t ShowMessage(int32_t kind, int32_t default_button, const std::u16string& text);
  void ReportWaitCDMediumInfo(DISC_MEDIA_TYPE in_drive, DISC_MEDIA_TYPE required,
                              std::u16string_view in_drive_name, std::u16string_view required_name);

  // Empties the calling thread's error list, the last error text and the last drive error. Any
  // thread may call this and the accessors down to the active recorder's.
  void ClearLastError();
  // The report that VorxGetErrorLog hands out. Its lines end in a line feed alone.
  std::u16string GetLastErrorText() const;
  void SetLastErrorText(std::u16string_view text);
  DriveError GetLastDriveError() const { return last_drive_error_; }
  void SetLastDriveError(DriveError error) { last_drive_error_ = error; }

  // The process runs one burn at a time. TryBeginBurn() claims it, and answers false while
  // another thread's burn, or the burn whose callback calls it, holds it. Any thread may call
  // these.
  bool TryBeginBurn() { return !burn_running_.exchange(true); }
  void EndBurn() { burn_running_ = false; }
  bool IsBurnRunning() const { return burn_running_; }

  // The recorder of the burn in progress, or null.
  CRecorderInfo* GetActiveBurnRecorder() const { return active_burn_recorder_; }
  void SetActiveBurnRecorder(CRecorderInfo* recorder) { active_burn_recorder_ = recorder; }

  ImageOutput& image_output() { return image_output_; }
  CAPINotifications& notifications() { return notifications_; }

  // For each lock that the caller takes (true) or releases.
  void CountDriveLock(bool taken) { drive_locks_ += taken ? 1 : -1; }
  void CountTrayLock(bool taken) { tray_locks_ += taken ? 1 : -1; }

  // A copy that the caller may use until the last VorxDone. Any thread may call this.
  const char* KeepText(std::string text);

 private:
  bool initialized_ = false;
  InterfaceVersion expected_version_ = kCurrentInterfaceVersion;
  std::u16string application_path_ = u"\\";
  VORX_IDLE_HANDLER idle_handler_ = {};
  VORX_DIALOG_HANDLER dialog_handler_ = {};

  mutable std::mutex last_error_text_mutex_;
  std::u16string last_error_text_;
  std::atomic<DriveError> last_drive_error_ = DriveError::Ok;
  std::atomic<bool> burn_running_ = false;
  std::atomic<CRecorderInfo*> active_burn_recorder_ = nullptr;
  ImageOutput image_output_;
  std::atomic<int32_t> drive_locks_ = 0;
  std::atomic<int32_t> tray_locks_ = 0;

  std::mutex kept_texts_mutex_;
  std::set<std::string> kept_texts_;

  CAPINotifications notifications_;
};

// The process's API object. The first call makes it, without a lock: callers make their first calls
// from one thread. It lives until the last VorxDone.
CVorxAPI& GetVorxAPI();
// Null when there is none.
CVorxAPI* FindVorxAPI();
void DestroyVorxAPI();

// The library's own folder, ending in a separator.
const std::u16string& GetAPIDirectory();
// That folder and its terminator, in a buffer of `length` characters. False, with the buffer
// emptied, when it does not fit: a folder cut short would name another one.
bool CopyAPIDirectoryW(char16_t* buffer, size_t length);
// The folder of the burn history; the library's own when the user has none.
std::u16string GetUserDataDirectory();

}  // namespace vorx
