#pragma once

#include <string>
#include <string_view>

#include "core/recorders/recorder_array.h"
#include "platform/system_info.h"
#include "support/errors/error_list.h"

namespace vorx {

// The error log: the system, the recorders, the settings and the entries of an error list, for
// people to read. Every operation appends to the text. Nothing is changed in the system for it.
class CReport {
 public:
  // The entries from `start` on, in English and with their details.
  void AddErrorList(const CVorxErrorList& list, ErrorPosition start);

  // The whole report. `caller` names the module that asked for it.
  void WriteSystemInfo(const CVorxErrorList& list, const CRecArray& recorders, ErrorPosition start,
                       std::u16string_view caller);
  // For the listed drive with that driver. Throws as CRecorderStatus does when there is none.
  void WriteSystemInfoForDriver(const CVorxErrorList& list, const CDRDriver* driver,
                                ErrorPosition start, std::u16string_view caller);

  const std::u16string& GetText() const { return text_; }

 private:
  template <typename... Arguments>
  void AddLine(std::u16string_view format, const Arguments&... arguments);

  void AddSystem();
  void AddLibrary();
  void AddRecorder(const CRecorderStatus& status);
  void AddDriver(CDRDriver& driver);
  void AddSettings();
  void AddMemory();
  void AddEntry(int number, const CVorxError& entry);

  std::u16string text_;
};

// "Windows 7 6.1".
std::u16string DescribeWindowsVersion(const WindowsVersion& version);

}  // namespace vorx
