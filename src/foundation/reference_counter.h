#pragma once

#include <atomic>
#include <cstdint>

namespace vorx {

// Base of objects with several users. The count starts at 1 and any thread may change it.
class CReferenceCounter {
 public:
  explicit CReferenceCounter(bool delete_when_zero = true) : delete_when_zero_(delete_when_zero) {}
  virtual ~CReferenceCounter() = default;
  CReferenceCounter(const CReferenceCounter&) = delete;
  CReferenceCounter& operator=(const CReferenceCounter&) = delete;

  // Both answer the new count.
  int32_t AddRef() { return ++count_; }
  // Never counts below 0. At 0 the object deletes itself if it was built to.
  int32_t Release();

  int32_t GetReferenceCount() const { return count_; }

 private:
  std::atomic<int32_t> count_ = 1;
  const bool delete_when_zero_;
};

}  // namespace vorx
