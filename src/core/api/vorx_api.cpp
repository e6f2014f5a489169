/*
 * Holds the process's one API object and the state it keeps for the caller. GetVorxAPI() makes the
 * object on demand, Init() fills it from the caller's settings, ReleaseCallerState() ends the
 * caller's work and DestroyVorxAPI() deletes it. FindVorxAPI() and ExpectedVersion() look at the
 * pointer without making anything. The error text and the kept texts have a mutex each; the object
 * pointer has none.
 */
#include "core/api/vorx_api.h"

#include <algorithm>

#include "core/errors/error_texts.h"
#include "core/text/message_file.h"
#include "foundation/paths/file_system.h"
#include "platform/diagnostics.h"
#include "platform/format.h"
#include "platform/module.h"
#include "platform/user_folders.h"
#include "support/text/text.h"

namespace vorx {
namespace {

// Not a smart pointer: unloading the library must not run a shutdown that waits for threads.
CVorxAPI* api = nullptr;

// Empty when the user has no place for application data.
std::u16string MakeUserDataFolder() {
  const std::u16string application_data = platform::ApplicationDataFolder();
  if (application_data.empty()) return {};
  const std::u16string folder = JoinPath(application_data, u"Vorx");
  CreateDirectoryTree(folder);
  return folder;
}

// A count above zero means locks not released, below zero more releases than locks: three taken
// and one released reports 2.
void ReportUnbalancedLocks(std::u16string_view what, int32_t count) {
  if (count == 0) return;
  platform::WriteDebugOutput(
      FormatStringW(u"VorxAPI: Unbalanced locking of %s detected: %d\n", what, count));
}

}  // namespace

void CVorxAPI::Init(const VORX_SETTINGS& init) {
  initialized_ = true;
  application_path_ = FormatStringW(u"%s\\%s", TextOrEmpty(init.vendor), TextOrEmpty(init.product));
  dialog_handler_ = init.dialog;
  idle_handler_ = init.idle;
  settings().overburn.switches = init.overburn;
  settings().overburn.absolute_size = init.overburn_blocks;

  StartUp(TextOrEmpty(init.data_folder));
  SelectLanguage(TextOrEmpty(init.language));
  // Without such a folder the setting is left alone, and GetUserDataDirectory() answers the
  // library's folder while it is empty.
  if (std::u16string folder = MakeUserDataFolder(); !folder.empty()) {
    settings().user_data_folder = std::move(folder);
  }
}

void CVorxAPI::ReleaseCallerState() {
  notifications_.Reset();
  initialized_ = false;
  image_output_.Detach();
  ReportUnbalancedLocks(u"drives", drive_locks_);
  ReportUnbalancedLocks(u"trays", tray_locks_);
}

void CVorxAPI::ClearLastError() {
  ERRClearErrors();
  SetLastErrorText({});
  last_drive_error_ = DriveError::Ok;
}

std::u16string CVorxAPI::GetLastErrorText() const {
  std::lock_guard lock(last_error_text_mutex_);
  return last_error_text_;
}

void CVorxAPI::SetLastErrorText(std::u16string_view text) {
  std::lock_guard lock(last_error_text_mutex_);
  last_error_text_ = WithLineFeeds(text);
}

const char* CVorxAPI::KeepText(std::string text) {
  std::lock_guard lock(kept_texts_mutex_);
  // A set's elements stay where they are when others are added, so pointers handed out earlier
  // remain good. An equal text returns the copy already held.
  return kept_texts_.insert(std::move(text)).first->c_str();
}

CVorxAPI& GetVorxAPI() {
  if (api == nullptr) api = new CVorxAPI;
  return *api;
}

CVorxAPI* FindVorxAPI() { return api; }

void DestroyVorxAPI() {
  delete api;
  api = nullptr;
}

InterfaceVersion ExpectedVersion() {
  return api != nullptr ? api->GetExpectedVersion() : kCurrentInterfaceVersion;
}

const std::u16string& GetAPIDirectory() { return platform::GetLibraryFolder(); }

bool CopyAPIDirectoryW(char16_t* buffer, size_t length) {
  if (buffer == nullptr || length == 0) return false;
  const std::u16string& folder = GetAPIDirectory();
  // Strictly less, to leave room for the terminator: a folder of 20 characters needs a length of
  // 21.
  const bool fits = folder.size() < length;
  // Filling the whole buffer sets the terminator, and leaves the buffer empty when the folder does
  // not fit.
  std::fill_n(buffer, length, u'\0');
  if (fits) std::ranges::copy(folder, buffer);
  return fits;
}

std::u16string GetUserDataDirectory() {
  const std::u16string& folder = GetVorxAPI().settings().user_data_folder;
  return folder.empty() ? GetAPIDirectory() : folder;
}

}  // namespace vorx
