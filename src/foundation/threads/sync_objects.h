// Locks behind one interface, for code that is handed a lock of any kind or needs a time-out. For
// guarding one's own data, std::mutex serves.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/named_mutex.h"
#include "support/threads/event.h"

namespace vorx {

class SyncObject {
 public:
  virtual ~SyncObject() = default;

  // True only when the lock was taken. The time is real time.
  virtual bool Lock(Milliseconds timeout = kWaitForever) = 0;
  virtual bool Unlock() = 0;
};

class Semaphore final : public SyncObject {
 public:
  Semaphore(int initial_count, int maximum_count)
      : count_(initial_count), maximum_(maximum_count) {}

  bool Lock(Milliseconds timeout = kWaitForever) override;
  // False when the count is at its maximum.
  bool Unlock() override;

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  int count_;
  const int maximum_;
};

// Recursive. It ignores the time-out.
class CriticalSection final : public SyncObject {
 public:
  bool Lock(Milliseconds timeout = kWaitForever) override;
  bool Unlock() override;

 private:
  std::recursive_mutex mutex_;
};

// Recursive. Objects of the same name are one mutex.
class CWindowsMutex final : public SyncObject {
 public:
  explicit CWindowsMutex(bool initial_owner = false, const std::u16string& name = {})
      : mutex_(name, initial_owner) {}

  bool Lock(Milliseconds timeout = kWaitForever) override { return mutex_.Lock(timeout); }
  bool Unlock() override { return mutex_.Unlock(); }

 private:
  platform::NamedMutex mutex_;
};

// An event is waited for, never held: locking it fails at once.
class CWindowsEvent final : public SyncObject, public Event {
 public:
  CWindowsEvent(bool initially_set, bool manual_reset)
      : Event(manual_reset ? Reset::Manual : Reset::Automatic) {
    if (initially_set) Set();
  }

  bool Lock(Milliseconds = kWaitForever) override { return false; }
  bool Unlock() override { return true; }
};

// Releases the lock, if it holds it, at the end of its scope. With a null object it does nothing.
class SingleLock {
 public:
  explicit SingleLock(SyncObject* object, bool lock_now = true) : object_(object) {
    if (lock_now) Lock();
  }
  ~SingleLock() { Unlock(); }
  SingleLock(const SingleLock&) = delete;
  SingleLock& operator=(const SingleLock&) = delete;

  bool Lock(Milliseconds timeout = kWaitForever);
  bool Unlock();
  bool IsLocked() const { return locked_; }

 private:
  SyncObject* const object_;
  bool locked_ = false;
};

// The portable layer's names for the same classes.
using CWindowsSyncObject = SyncObject;
using CWindowsSemaphore = Semaphore;
using CWindowsCriticalSection = CriticalSection;
using CPortableSingleLock = SingleLock;

}  // namespace vorx
