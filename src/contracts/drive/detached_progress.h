#pragma once

#include "contracts/drive/drive_driver.h"

namespace vorx {

// Keeps a driver from calling the burn's progress object while another thread drives it.
class DetachedProgress {
 public:
  explicit DetachedProgress(CDRDriver& driver) : driver_(driver) {
    driver_.GetPropertyPtr(DriveProperty::Progress, &progress_);
    driver_.SetPropertyPtr(DriveProperty::Progress, nullptr);
  }
  ~DetachedProgress() { driver_.SetPropertyPtr(DriveProperty::Progress, progress_); }
  DetachedProgress(const DetachedProgress&) = delete;

 private:
  CDRDriver& driver_;
  void* progress_ = nullptr;
};

}  // namespace vorx
