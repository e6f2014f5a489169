// The storages behind a robot driver's configuration.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "robots/robot_driver.h"

namespace vorx {

// Keeps the watchers, in the order they came; one may be there twice. Any thread may use it.
class CWatchConfigurationStorage : public virtual IConfigurationStorage {
 public:
  void AddWatcher(IConfigurationWatcher* watcher) override;
  void RemoveWatcher(IConfigurationWatcher* watcher) override;
  void NotifyWatchers(const std::u16string& key) override;

 private:
  std::mutex watchers_mutex_;
  std::vector<IConfigurationWatcher*> watchers_;
};

// Values in the engine's settings, under one section.
class CConfigurationStorage : public CWatchConfigurationStorage {
 public:
  void SetSection(const char16_t* section);  // null leaves it
  const std::u16string& section() const { return section_; }

  std::u16string GetString(const std::u16string& key, const std::u16string& fallback) override;
  int32_t GetInt(const std::u16string& key, int32_t fallback) override;
  int32_t GetFlag(const std::u16string& key, int32_t fallback) override;
  void SetString(const std::u16string& key, const std::u16string& value) override;
  void SetInt(const std::u16string& key, int32_t value) override;
  void SetFlag(const std::u16string& key, int32_t value) override;

 private:
  std::u16string section_;
};

// Values in memory while their owner lives, shared by the threads of all robots of a job, so it
// locks. Reading a key that was never set enters it, empty.
class CTempConfigurationStorage : public CWatchConfigurationStorage {
 public:
  // The fallback is not used: a missing key reads as the empty text.
  std::u16string GetString(const std::u16string& key, const std::u16string& fallback) override;
  // The fallback stays when the text is no number.
  int32_t GetInt(const std::u16string& key, int32_t fallback) override;
  int32_t GetFlag(const std::u16string& key, int32_t fallback) override;
  void SetString(const std::u16string& key, const std::u16string& value) override;
  void SetInt(const std::u16string& key, int32_t value) override;
  void SetFlag(const std::u16string& key, int32_t value) override;

  bool Contains(const std::u16string& key) const;

 private:
  mutable std::mutex values_mutex_;
  std::map<std::u16string, std::u16string> values_;
};

}  // namespace vorx
