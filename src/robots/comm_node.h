// The side of a robot's node that serves the driver itself.
#pragma once

#include "robots/configuration_storage.h"

namespace vorx {

class CDRDriver;

// Its storage is the engine's settings; the transport and the drive driver stay their owners'.
// The dialogs and what the job shares are the per-recorder manager's.
class CRoboCommNode : public virtual CConfigurationStorage, public virtual IRoboCommNode {
 public:
  CRoboCommNode() = default;
  CRoboCommNode(CSerial* transport, CDRDriver* drive) : transport_(transport), drive_(drive) {}

  CSerial* GetSerialPort() override { return transport_; }
  // Opens the tray (nonzero) or closes it; nothing without a drive.
  void MoveTray(int32_t open) override;
  // Null when no thread can be started.
  IRoboThread* CreateRoboThread(RoboThreadRoutine routine, void* argument) override;
  IRoboMutex* CreateRoboMutex() override;
  void SleepMs(uint32_t milliseconds) override;
  uint32_t GetTickCountMs() override;
  // The display text of the key; valid until the next call. Empty: no robot library names any.
  const char16_t* GetStatusText(const std::u16string& key) override;

  // The storage's own operations, chosen over the node interface's.
  using CConfigurationStorage::AddWatcher;
  using CConfigurationStorage::GetFlag;
  using CConfigurationStorage::GetInt;
  using CConfigurationStorage::GetString;
  using CConfigurationStorage::NotifyWatchers;
  using CConfigurationStorage::RemoveWatcher;
  using CConfigurationStorage::SetFlag;
  using CConfigurationStorage::SetInt;
  using CConfigurationStorage::SetString;

 private:
  CSerial* transport_ = nullptr;
  CDRDriver* drive_ = nullptr;
  std::u16string status_text_;
};

}  // namespace vorx
