// Each thread has a list of error entries, which the engine and all modules share.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "support/errors/error.h"

namespace vorx {

// Names an entry of a list. Later entries have greater positions and none is ever used again, so a
// position stays meaningful when its entry has been removed.
using ErrorPosition = uint64_t;
constexpr ErrorPosition kNoErrorPosition = 0;

// Any thread may use a list.
class CVorxErrorList {
 public:
  ErrorPosition Add(const CVorxError& entry);
  void Append(std::vector<CErrorClone> entries);

  // These answer kNoErrorPosition when there is no such entry.
  ErrorPosition GetFirst() const { return GetNext(kNoErrorPosition); }
  ErrorPosition GetLast() const;
  ErrorPosition GetNext(ErrorPosition position) const;
  ErrorPosition GetPrevious(ErrorPosition position) const;

  bool IsEmpty() const { return GetLast() == kNoErrorPosition; }
  std::optional<CErrorClone> GetAt(ErrorPosition position) const;

  // Oldest first.
  std::vector<CErrorClone> GetEntries(ErrorPosition after = kNoErrorPosition) const;
  // The entries after `seen`, which moves to the last of them.
  std::vector<CErrorClone> GetNewEntries(ErrorPosition& seen) const;

  void RemoveAfter(ErrorPosition position);
  void RemoveAll() { RemoveAfter(kNoErrorPosition); }

 private:
  struct Slot {
    ErrorPosition position;
    CErrorClone entry;
  };
  using Iterator = std::vector<Slot>::const_iterator;

  Iterator FirstAfter(ErrorPosition position) const;

  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  ErrorPosition last_given_ = kNoErrorPosition;
};

// The calling thread's list.
CVorxErrorList& ERRMyList();

// Adds a snapshot of the entry to the calling thread's list.
ErrorPosition ERRAdd(const CVorxError& entry);

std::vector<CErrorClone> ERRGetAllErrors();
void ERRClearErrors();
void ERRClearErrorsComplete();  // of all threads

// For a thread that is about to end: gives up its list and answers what was in it. WorkerThread
// does this by itself.
std::vector<CErrorClone> ERRReleaseMyList();

// The description of the calling thread's latest entry that has one; empty when none has.
std::u16string GetLatestErrorDescription(bool detail);

// Remembers where the calling thread's list ends.
class ErrorMark {
 public:
  ErrorMark() : list_(ERRMyList()), position_(list_.GetLast()) {}

  ErrorPosition position() const { return position_; }
  bool HasNewEntries() const { return list_.GetLast() > position_; }
  // Removes the entries that were added since.
  void RollBack() const { list_.RemoveAfter(position_); }

 private:
  CVorxErrorList& list_;
  ErrorPosition position_;
};

// For a step whose failure is no error: the entries added in this scope do not outlive it.
class ScopedErrorRollback : public ErrorMark {
 public:
  ScopedErrorRollback() = default;
  ~ScopedErrorRollback() {
    if (!keep_) RollBack();
  }
  ScopedErrorRollback(const ScopedErrorRollback&) = delete;
  ScopedErrorRollback& operator=(const ScopedErrorRollback&) = delete;

  // Lets the entries stay after all.
  void Keep() { keep_ = true; }

 private:
  bool keep_ = false;
};

}  // namespace vorx
