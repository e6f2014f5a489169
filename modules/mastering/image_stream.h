#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "modules/mastering/image_plan.h"
#include "modules/mastering/read_ahead.h"

namespace vorx::mastering {

// Produces the bytes of a sealed plan in order. Small files come from a ReadAhead; of the others
// one is open at a time, and its bytes are read straight into the caller's buffer.
class ImageStream {
 public:
  explicit ImageStream(const ImagePlan& plan) : plan_(plan), read_ahead_(plan) {}

  // Fills the whole buffer; zeros follow the last run without end. Throws MasteringError, naming
  // the source, when one is missing, unreadable or shorter than planned.
  void Read(std::span<uint8_t> buffer);

 private:
  size_t ReadSome(std::span<uint8_t> buffer);
  size_t ReadSource(const ImagePlan::Run& run, std::span<uint8_t> buffer);

  const ImagePlan& plan_;
  uint64_t position_ = 0;
  size_t next_run_ = 0;
  std::shared_ptr<PFile> source_;
  ReadAhead read_ahead_;
  // Of the present run, when they were read ahead.
  std::optional<std::span<const uint8_t>> read_bytes_;
};

}  // namespace vorx::mastering
