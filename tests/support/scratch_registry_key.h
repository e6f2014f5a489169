#pragma once

#include "platform/format.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace vorx::test {

// A key of the current user that no other test process uses. It goes away with the object.
class ScratchRegistryKey {
 public:
  ScratchRegistryKey() {
    root_.DeleteTree(path_);
    root_.Create(path_, platform::RegistryRights::Read | platform::RegistryRights::Write, &key_);
  }
  ~ScratchRegistryKey() { root_.DeleteTree(path_); }

  const std::u16string& path() const { return path_; }
  const platform::RegistryKey& key() const { return key_; }

 private:
  const platform::RegistryKey root_{platform::RegistryRoot::CurrentUser};
  const std::u16string path_ = FormatStringW(u"Software\\VorxTest%d", platform::CurrentProcessId());
  platform::RegistryKey key_;
};

}  // namespace vorx::test
