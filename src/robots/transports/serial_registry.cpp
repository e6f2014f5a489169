#include "robots/transports/serial_registry.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "robots/transports/com_serial.h"
#include "robots/transports/direct_printer.h"

namespace vorx {
namespace {

// Recursive for its holding thread. A proxy that dies still holding it gives its holds back, from
// whichever thread deletes it.
class PortLock {
 public:
  void Lock() {
    std::unique_lock lock(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    released_.wait(lock, [&] { return depth_ == 0 || owner_ == self; });
    owner_ = self;
    ++depth_;
  }
  void Release(int holds) {
    {
      const std::lock_guard lock(mutex_);
      depth_ = std::max(0, depth_ - holds);
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
};

struct SerialRegistryEntry {
  std::unique_ptr<CSerial> transport;
  int32_t shares = 0;
  PortLock port_lock;
};

class CSerialRegistry {
 public:
  SerialRegistryEntry* Acquire(TransportType type, int32_t port_number,
                               const char16_t* printer_name);
  void Release(SerialRegistryEntry* entry);
  size_t size() {
    const std::lock_guard lock(mutex_);
    return entries_.size();
  }
  int32_t CountShares(int32_t port_number);

 private:
  SerialRegistryEntry* Find(TransportType type, int32_t port_number);

  std::mutex mutex_;
  std::list<SerialRegistryEntry> entries_;  // in the order they were made
};

// Built with the library and destroyed when it unloads, with the transports that are left.
CSerialRegistry& GetRegistry() {
  static CSerialRegistry registry;
  return registry;
}

SerialRegistryEntry* CSerialRegistry::Find(TransportType type, int32_t port_number) {
  if (type == TransportType::PrinterPort) return nullptr;
  SerialRegistryEntry* found = nullptr;
  for (SerialRegistryEntry& entry : entries_) {
    if (entry.transport->GetType() == type && entry.transport->GetPortNumber() == port_number) {
      found = &entry;
    }
  }
  return found;
}

SerialRegistryEntry* CSerialRegistry::Acquire(TransportType type, int32_t port_number,
                                              const char16_t* printer_name) {
  const std::lock_guard lock(mutex_);
  SerialRegistryEntry* entry = Find(type, port_number);
  if (!entry) {
    entry = &entries_.emplace_back();
    if (type == TransportType::PrinterPort) {
      entry->transport = std::make_unique<CWindowsBravoSerial>(printer_name ? printer_name : u"");
    } else {
      entry->transport =
          std::make_unique<CWindowsCOMSerial>(port_number, CWindowsCOMSerial::kDefaultBaud);
    }
  }
  ++entry->shares;
  return entry;
}

void CSerialRegistry::Release(SerialRegistryEntry* entry) {
  const std::lock_guard lock(mutex_);
  if (entry->shares > 0) --entry->shares;
  if (entry->shares > 0) return;
  entries_.remove_if([entry](const SerialRegistryEntry& held) { return &held == entry; });
}

int32_t CSerialRegistry::CountShares(int32_t port_number) {
  const std::lock_guard lock(mutex_);
  const SerialRegistryEntry* entry = Find(TransportType::Serial, port_number);
  return entry ? entry->shares : 0;
}

// One share of an entry, in the transport's own kind.
template <typename Transport>
class CSerialProxy : public Transport {
 public:
  explicit CSerialProxy(SerialRegistryEntry* entry) : entry_(entry) {}
  ~CSerialProxy() override {
    entry_->port_lock.Release(holds_);
    GetRegistry().Release(entry_);
  }

  // Holds the port until Close(), whatever the transport answers.
  int32_t Open() override {
    entry_->port_lock.Lock();
    ++holds_;
    return transport().Open();
  }
  int32_t Close() override {
    const int32_t closed = transport().Close();
    if (holds_ > 0) {
      --holds_;
      entry_->port_lock.Release(1);
    }
    return closed;
  }
  int32_t Read(void* buffer, int32_t count, int32_t timeout_ms) override {
    return transport().Read(buffer, count, timeout_ms);
  }
  int32_t Write(const void* buffer, int32_t count, int32_t timeout_ms) override {
    return transport().Write(buffer, count, timeout_ms);
  }
  void Flush() override { transport().Flush(); }
  void Purge() override { transport().Purge(); }
  TransportType GetType() override { return transport().GetType(); }
  int32_t GetPortNumber() override { return transport().GetPortNumber(); }

 protected:
  Transport& transport() { return static_cast<Transport&>(*entry_->transport); }
  SerialRegistryEntry* const entry_;

 private:
  int holds_ = 0;  // of the port lock, by this proxy
};

class CCOMSerialProxy final : public CSerialProxy<CCOMSerial> {
 public:
  using CSerialProxy::CSerialProxy;

  int32_t Configure(int32_t baud, uint8_t byte_size, ParityCode parity,
                    StopBitsCode stop_bits) override {
    entry_->port_lock.Lock();
    const int32_t configured = transport().Configure(baud, byte_size, parity, stop_bits);
    entry_->port_lock.Release(1);
    return configured;
  }
};

class CBravoSerialProxy final : public CSerialProxy<CBravoSerial> {
 public:
  using CSerialProxy::CSerialProxy;

  int32_t QueryPrinterData(const std::u16string& name, uint32_t& type, void* buffer,
                           int32_t size) override {
    return transport().QueryPrinterData(name, type, buffer, size);
  }
};

}  // namespace

std::unique_ptr<CSerial> GetSharedSerial(TransportType type, int32_t port_number,
                                         const char16_t* printer_name) {
  SerialRegistryEntry* entry = GetRegistry().Acquire(type, port_number, printer_name);
  switch (entry->transport->GetType()) {
    case TransportType::Serial: return std::make_unique<CCOMSerialProxy>(entry);
    case TransportType::PrinterPort: return std::make_unique<CBravoSerialProxy>(entry);
    default: GetRegistry().Release(entry); return nullptr;
  }
}

size_t CountSharedTransports() { return GetRegistry().size(); }
int32_t CountShares(int32_t serial_port_number) {
  return GetRegistry().CountShares(serial_port_number);
}

}  // namespace vorx
