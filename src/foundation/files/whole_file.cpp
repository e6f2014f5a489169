/*
 * Opens or empties a file, writes all the bytes at offset 0 and closes it, stopping at the first
 * step that fails; text takes the same path as bytes.
 */
#include "foundation/files/whole_file.h"

#include "platform/file.h"

namespace vorx {

bool WriteWholeFile(std::u16string_view path, std::span<const uint8_t> bytes) {
  platform::File file;
  const platform::FileOptions options = {.access = platform::FileAccess::Write,
                                         .creation = platform::FileCreation::CreateOrEmpty};
  size_t written = 0;
  // Closing counts as a step, because it can still report a failure. Nothing is removed after one,
  // so an empty or partial file may stay behind.
  return file.Open(path, options) == platform::kSuccess &&
         file.WriteAt(0, bytes.data(), bytes.size(), &written) == platform::kSuccess &&
         written == bytes.size() && file.Close() == platform::kSuccess;
}

bool WriteWholeFile(std::u16string_view path, std::string_view text) {
  return WriteWholeFile(path,
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace vorx
