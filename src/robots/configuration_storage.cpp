#include "robots/configuration_storage.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/format.h"
#include "platform/unicode.h"
#include "support/settings.h"

namespace vorx {
namespace {

// As "%d" scans: leading blanks, a sign and digits; anything after them is ignored.
std::optional<int32_t> ScanInt(const std::u16string& text) {
  int value = 0;
  if (std::sscanf(ToUtf8(text).c_str(), "%d", &value) != 1) return std::nullopt;
  return value;
}

}  // namespace

void CWatchConfigurationStorage::AddWatcher(IConfigurationWatcher* watcher) {
  const std::lock_guard lock(watchers_mutex_);
  watchers_.push_back(watcher);
}

void CWatchConfigurationStorage::RemoveWatcher(IConfigurationWatcher* watcher) {
  const std::lock_guard lock(watchers_mutex_);
  if (const auto found = std::ranges::find(watchers_, watcher); found != watchers_.end()) {
    watchers_.erase(found);
  }
}

void CWatchConfigurationStorage::NotifyWatchers(const std::u16string& key) {
  std::vector<IConfigurationWatcher*> watchers;
  {
    const std::lock_guard lock(watchers_mutex_);
    watchers = watchers_;
  }
  for (IConfigurationWatcher* watcher : watchers) {
    if (watcher) watcher->OnConfigurationChanged(key);
  }
}

void CConfigurationStorage::SetSection(const char16_t* section) {
  if (section) section_ = section;
}

std::u16string CConfigurationStorage::GetString(const std::u16string& key,
                                                const std::u16string& fallback) {
  return GetSettingString(section_, key, fallback);
}

int32_t CConfigurationStorage::GetInt(const std::u16string& key, int32_t fallback) {
  return GetSettingInt(section_, key, fallback);
}

int32_t CConfigurationStorage::GetFlag(const std::u16string& key, int32_t fallback) {
  return GetInt(key, fallback);
}

void CConfigurationStorage::SetString(const std::u16string& key, const std::u16string& value) {
  if (CVorxPortab* settings = GetVorxPortab()) settings->SetString(section_, key, value);
  NotifyWatchers(key);
}

void CConfigurationStorage::SetInt(const std::u16string& key, int32_t value) {
  if (CVorxPortab* settings = GetVorxPortab()) settings->SetInt(section_, key, value);
  NotifyWatchers(key);
}

void CConfigurationStorage::SetFlag(const std::u16string& key, int32_t value) {
  SetInt(key, value);
}

std::u16string CTempConfigurationStorage::GetString(const std::u16string& key,
                                                    const std::u16string& /*fallback*/) {
  const std::lock_guard lock(values_mutex_);
  return values_[key];
}

int32_t CTempConfigurationStorage::GetInt(const std::u16string& key, int32_t fallback) {
  return ScanInt(GetString(key, {})).value_or(fallback);
}

int32_t CTempConfigurationStorage::GetFlag(const std::u16string& key, int32_t fallback) {
  return GetInt(key, fallback);
}

void CTempConfigurationStorage::SetString(const std::u16string& key, const std::u16string& value) {
  {
    const std::lock_guard lock(values_mutex_);
    values_[key] = value;
  }
  NotifyWatchers(key);
}

void CTempConfigurationStorage::SetInt(const std::u16string& key, int32_t value) {
  SetString(key, FormatStringW(u"%i", value));
}

void CTempConfigurationStorage::SetFlag(const std::u16string& key, int32_t value) {
  SetInt(key, value);
}

bool CTempConfigurationStorage::Contains(const std::u16string& key) const {
  const std::lock_guard lock(values_mutex_);
  return values_.contains(key);
}

}  // namespace vorx
