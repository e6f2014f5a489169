// What the engine and a robot driver know of each other. Robot drivers come from a robot library
// of their own; the interfaces only grow at their ends, each step a class of its own.
#pragma once

#include <cstdint>
#include <string>

namespace vorx {

class CSerial;
class CUserDialogHandle;
class IRoboThread;
class IRoboMutex;

// The moments of a job at which a robot acts, in the library's slot order. Each answers nonzero
// for success. The burn and the wait for discs call them; the global robot manager answers each
// for all robots of the job.
class CVorxRoboDriverV1 {
 public:
  virtual int32_t PrepareJob() { return 1; }      // the job's recorders are known
  virtual int32_t StartRecorders() { return 1; }  // the recorders that take part are active
  virtual int32_t IsReady() = 0;                  // the robot can serve the job
  virtual int32_t OnCopyDone() = 0;               // the discs are written: take them out
  virtual int32_t OnCopyFailed() = 0;             // a copy failed, or a disc was refused
  virtual int32_t Advance() { return 1; }         // bring the discs of the next copy
  // 1: close the trays; 0: stop the job; any other answer leaves the trays as they are.
  virtual int32_t WantsTraysLoaded() { return 1; }
  virtual int32_t AfterAbort() { return 1; }  // the job was given up
  virtual ~CVorxRoboDriverV1() = default;
};

class CVorxRoboDriverV2 : public CVorxRoboDriverV1 {
 public:
  virtual int32_t OnJobFailed() { return 1; }
};

class CVorxRoboDriver : public CVorxRoboDriverV2 {
 public:
  virtual int32_t EndJob() { return 1; }
  virtual int32_t Reserved() { return 1; }  // no moment of a job calls it
};

// Told of each value that a storage writes, on the writing thread.
class IConfigurationWatcher {
 public:
  virtual void OnConfigurationChanged(const std::u16string& key) = 0;

 protected:
  ~IConfigurationWatcher() = default;
};

// Values by wide key. Storages take no lock of their own unless they say so.
class IConfigurationStorage {
 public:
  virtual void AddWatcher(IConfigurationWatcher* watcher) = 0;
  virtual void RemoveWatcher(IConfigurationWatcher* watcher) = 0;  // its first entry
  virtual void NotifyWatchers(const std::u16string& key) = 0;
  virtual std::u16string GetString(const std::u16string& key, const std::u16string& fallback) = 0;
  virtual int32_t GetInt(const std::u16string& key, int32_t fallback) = 0;
  virtual int32_t GetFlag(const std::u16string& key, int32_t fallback) = 0;
  virtual void SetString(const std::u16string& key, const std::u16string& value) = 0;
  virtual void SetInt(const std::u16string& key, int32_t value) = 0;
  virtual void SetFlag(const std::u16string& key, int32_t value) = 0;

 protected:
  virtual ~IConfigurationStorage() = default;
};

// A thread of a robot driver. Deleting it neither stops nor waits for the thread.
class IRoboThread {
 public:
  // 1 once the routine has returned; `exit_code`, when given, receives its code or kStillActive.
  virtual int32_t IsFinished(uint32_t* exit_code) = 0;
  virtual ~IRoboThread() = default;

  static constexpr uint32_t kStillActive = 259;
};

// Recursive, and shared only through the object.
class IRoboMutex {
 public:
  virtual int32_t Lock(uint32_t timeout_ms) = 0;  // nonzero when taken; kInfinite waits for ever
  virtual int32_t Unlock() = 0;
  virtual ~IRoboMutex() = default;

  static constexpr uint32_t kInfinite = 0xFFFFFFFF;
};

class IRoboCommNode;

// Prints a disc's label.
class IRoboPrinter {
 public:
  virtual int32_t Print(int32_t job, IRoboCommNode* node) = 0;  // 1 printed, 0 failed
  virtual int32_t IsReady() = 0;
  virtual IRoboPrinter* Clone() = 0;  // the caller owns the copy; null without memory
  virtual ~IRoboPrinter() = default;
};

// A dialog that a robot driver asked for. Whoever received the handle deletes it.
class CUserDialogHandle {
 public:
  enum Result : int32_t { kOther = 0, kConfirmed = 1, kOpen = 2 };

  virtual void Wait() = 0;
  virtual int32_t GetResult() = 0;
  virtual int32_t GetValue() { return 0; }
  virtual ~CUserDialogHandle() = default;
};

using RoboThreadRoutine = uint32_t (*)(void* argument);

// What a robot driver reaches of the host. Its storage is the driver's configuration.
class IRoboCommNodeV1 : public virtual IConfigurationStorage {
 public:
  virtual CSerial* GetSerialPort() = 0;
  virtual void MoveTray(int32_t open) = 0;
  virtual IRoboThread* CreateRoboThread(RoboThreadRoutine routine, void* argument) = 0;
  virtual IRoboMutex* CreateRoboMutex() = 0;
  virtual void SleepMs(uint32_t milliseconds) = 0;
  virtual uint32_t GetTickCountMs() = 0;
  virtual int32_t QueryUserInterface() = 0;
  virtual const char16_t* GetStatusText(const std::u16string& key) = 0;
  virtual int32_t IsPrinterAvailable() = 0;
  virtual int32_t PrintLabel() = 0;  // 1 printed, 0 failed, 2 no printer
  // A robot location is 0 to 4.
  virtual CUserDialogHandle* ShowMoveDiscDialog(int32_t from, int32_t to) = 0;
  virtual CUserDialogHandle* ShowRobotDialog() = 0;
  virtual CUserDialogHandle* ShowMessage(const std::u16string& text, int32_t kind) = 0;
};

class IRoboCommNodeV2 : public IRoboCommNodeV1 {
 public:
  virtual IConfigurationStorage* GetTemporaryStorage() = 0;
  // Process-wide by name; locked without a time limit.
  virtual int32_t LockNamedMutex(const char* name) = 0;
  virtual int32_t UnlockNamedMutex(const char* name) = 0;
};

class IRoboCommNode : public IRoboCommNodeV2 {
 public:
  virtual int32_t GetGlobalValue() = 0;
  virtual int32_t MoveTrayAll(int32_t open) = 0;
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;
  virtual int32_t SetNodeState(int32_t state) = 0;
  virtual int32_t GetNodeState() = 0;
  virtual void AddLogMessage(const std::u16string& text) = 0;
};

}  // namespace vorx
