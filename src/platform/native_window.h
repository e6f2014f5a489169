// What each back end supplies to message_window.cpp.
#pragma once

#include <functional>

#include "platform/message_window.h"

namespace vorx::platform {

class NativeWindow : public CWindowOfAThread {
 public:
  // For the thread that will run it. Null when it fails.
  static std::unique_ptr<NativeWindow> Create(WindowPurpose purpose,
                                              const std::u16string& class_name,
                                              WindowHandler& handler);

  // Calls the handler's OnStart(), and then serves it until Stop().
  virtual void Run(const std::function<void()>& on_wake) = 0;

  // Any thread may call these two, also before Run(). Several wakes may be answered as one.
  virtual void Wake() = 0;
  virtual void Stop() = 0;
};

std::unique_ptr<WatchedDrive> WatchSystemDrive(int number);

}  // namespace vorx::platform
