/*
 * Turns a sealed plan into one forward sequence of bytes. Read calls ReadSome until the buffer is
 * full, and each call serves a single piece: zeros before a run or behind the last, part of a run,
 * or nothing for an empty run. The position and the run index only move forward, so the runs must
 * already be in block order, as Seal leaves them.
 */
#include "modules/mastering/image_stream.h"

#include <algorithm>

#include "modules/mastering/mastering_error.h"
#include "platform/system_error.h"
#include "platform/unicode.h"

namespace vorx::mastering {
namespace {

// Keeps the size of a request within the uint32_t that ReadSource casts it to, however large the
// caller's buffer is.
constexpr size_t kLargestRead = 1 << 30;

std::string NameOf(PFile* file) {
  const char16_t* name = file ? file->GetFileName() : nullptr;
  return name ? ToUtf8(name) : "";
}

[[noreturn]] void Fail(const Content& content, PFile* file, const std::string& problem) {
  const std::string name = NameOf(file);
  throw MasteringError("The source " + (name.empty() ? "" : "\"" + name + "\" ") + "of " +
                       ToUtf8(content.Describe()) + " " + problem + ".");
}

// The system's sentence says why, where there is one.
std::string WithCode(const char* problem, FileError error) {
  if (error == kFileFailed) return problem;
  std::string reason = ToUtf8(platform::SystemErrorText(error));
  if (reason.empty()) return problem + (" (error " + std::to_string(error) + ")");
  if (reason.ends_with('.')) reason.pop_back();  // the sentence ends after it
  return problem + (": " + reason);
}

std::shared_ptr<PFile> OpenSource(const Content& content) {
  std::shared_ptr<PFile> file = content.Open();
  const FileError error = file ? file->GetError() : kFileFailed;
  if (error != kFileOk) Fail(content, file.get(), WithCode("cannot be opened", error));
  return file;
}

// An empty file need not have a source, but one that is named must be readable: it may be a
// folder, or a producer that fails.
void CheckEmptySource(const Content& content) {
  const std::shared_ptr<PFile> file = content.Open();
  if (!file || NameOf(file.get()).empty()) return;
  if (const FileError error = file->GetError(); error != kFileOk) {
    Fail(content, file.get(), WithCode("cannot be opened", error));
  }
  uint8_t byte = 0;
  uint32_t count = 0;
  // One byte is enough to make the source report an error. The count is ignored, so a source that
  // does hold bytes passes.
  if (const FileError error = file->Read(&byte, sizeof byte, &count); error != kFileOk) {
    Fail(content, file.get(), WithCode("cannot be read", error));
  }
}

std::span<uint8_t> AtMost(std::span<uint8_t> buffer, uint64_t count) {
  // The minimum is taken in 64 bits, so a count beyond size_t is not cut off before it is
  // compared.
  return buffer.first(static_cast<size_t>(std::min<uint64_t>(buffer.size(), count)));
}

size_t FillWithZeros(std::span<uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  return buffer.size();
}

}  // namespace

void ImageStream::Read(std::span<uint8_t> buffer) {
  while (!buffer.empty()) {
    const size_t count = ReadSome(buffer);
    position_ += count;
    buffer = buffer.subspan(count);
  }
}

// With 2048-byte blocks from block 0, a run of 5000 bytes at block 3 covers positions 6144 to
// 11143. If the next run starts at block 6, position 12288, the 1144 bytes between them are zeros.
size_t ImageStream::ReadSome(std::span<uint8_t> buffer) {
  if (next_run_ == plan_.runs().size()) return FillWithZeros(buffer);
  const ImagePlan::Run& run = plan_.runs()[next_run_];
  // Such a run always has a content, since PutBytes drops empty vectors. Returning 0 cannot stall
  // Read, because the run index has advanced.
  if (run.size == 0) {
    CheckEmptySource(*run.content());
    ++next_run_;
    return 0;
  }
  const uint64_t start = uint64_t{run.block - plan_.first_block()} * plan_.block_size();
  if (position_ < start) return FillWithZeros(AtMost(buffer, start - position_));

  const uint64_t done = position_ - start;
  buffer = AtMost(buffer, run.size - done);
  size_t count = buffer.size();
  if (run.content() && done == 0 && !source_) read_bytes_ = read_ahead_.Take(next_run_);
  if (read_bytes_) {
    std::copy_n(read_bytes_->data() + done, count, buffer.data());
  } else if (run.content()) {
    count = ReadSource(run, AtMost(buffer, kLargestRead));
  } else {
    std::copy_n(run.bytes() + done, count, buffer.data());
  }
  // Both must be cleared here, or the next run would be served from this one's source or bytes.
  if (done + count == run.size) {
    source_.reset();
    read_bytes_.reset();
    ++next_run_;
  }
  return count;
}

size_t ImageStream::ReadSource(const ImagePlan::Run& run, std::span<uint8_t> buffer) {
  if (!source_) source_ = OpenSource(*run.content());
  uint32_t count = 0;
  const FileError error =
      source_->Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &count);
  if (error != kFileOk) Fail(*run.content(), source_.get(), WithCode("cannot be read", error));
  if (count == 0) {
    Fail(*run.content(), source_.get(),
         "is shorter than the " + std::to_string(run.size) + " bytes announced");
  }
  // A short read is no error, as Read's loop asks for the rest.
  return std::min<size_t>(count, buffer.size());
}

}  // namespace vorx::mastering
