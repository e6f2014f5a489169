#pragma once

#include <stdexcept>

namespace vorx::mastering {

// Why an image cannot be laid out or produced. The UTF-8 text is meant for the user; the generator
// turns it into an error entry, so it never leaves a module.
class MasteringError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vorx::mastering
