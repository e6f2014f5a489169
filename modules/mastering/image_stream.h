#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "modules/mastering/image_plan.h"

namespace vorx::mastering {

// Produces the bytes of a sealed plan in order. One source is open at a time, and its bytes are
// read straight into the caller's buffer.
class ImageStream {
 public:
  explicit ImageStream(const ImagePlan& plan) : plan_(plan) {}

  // Fills the whole buffer; zeros follow the last run without end. Throws MasteringError, naming
  // the source, when one is missing, unreadable or shorter than planned.
  void Read(std::span<uint8_t> buffer);

 private:
  uint64_t StartOf(const ImagePlan::Run& run) const;
  void FinishRuns();
  void ReadRun(const ImagePlan::Run& run, std::span<uint8_t> buffer);
  void OpenSource(const ImagePlan::Run& run);

  const ImagePlan& plan_;
  uint64_t position_ = 0;
  size_t next_run_ = 0;
  std::unique_ptr<PFile> source_;
};

}  // namespace vorx::mastering
