#pragma once

#include <functional>

#include "platform/message_window.h"
#include "platform/system_info.h"

namespace vorx {

// Answers the system's questions on a burn's behalf: the session may not end, and the machine may
// not go to sleep while `is_burning` says so.
class CAPMWindow final : public platform::WindowHandler {
 public:
  explicit CAPMWindow(std::function<bool()> is_burning,
                      const WindowsVersion& system = GetWindowsVersion())
      : is_burning_(std::move(is_burning)), shows_reasons_(system.IsVistaOrLater()) {}

  void OnStart(platform::CWindowOfAThread& window) override;
  bool OnPowerBroadcast(platform::PowerEvent event, intptr_t data) override;
  bool OnQueryEndSession() override { return false; }

 private:
  const std::function<bool()> is_burning_;
  const bool shows_reasons_;
};

// Runs such a window for as long as it lives.
class CAPMWinThread {
 public:
  // Null when the system has no thread to give. It waits a moment for the window to be there.
  static std::unique_ptr<CAPMWinThread> Create(std::function<bool()> is_burning);

 private:
  explicit CAPMWinThread(std::function<bool()> is_burning);

  CAPMWindow window_;
  platform::CWindowedThread thread_;
};

}  // namespace vorx
