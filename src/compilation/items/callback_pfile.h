// Files whose bytes pass through functions of the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/files/pfile.h"
#include "vorx/iso_track.h"

namespace vorx {

// A stream of unknown size that cannot seek. Reading and writing are the same call.
class CCallbackPFile : public PFile {
 public:
  // The callback is missing, has failed or has misbehaved, or the operation is not supported.
  static constexpr FileError kCallbackError = 1;
  static constexpr uint64_t kUnknownSize = UINT64_MAX;

  // Moves up to `count` bytes and answers how many.
  using Transfer = std::function<uint32_t(void* buffer, uint32_t count)>;
  // Asked after a short transfer, which is no error by itself.
  using HasFailed = std::function<bool()>;

  explicit CCallbackPFile(Transfer transfer, HasFailed has_failed = nullptr)
      : transfer_(std::move(transfer)), has_failed_(std::move(has_failed)) {}

  // The clone continues the same stream.
  std::unique_ptr<PFile> Clone() override;
  FileError Write(const void* data, uint32_t count, uint32_t* written) override;
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return transfer_ ? kFileOk : kCallbackError; }
  FileError GetPosition(uint64_t*) override { return kCallbackError; }
  FileError Seek(SeekOrigin, int64_t) override { return kFileFailed; }
  FileError Close() override { return kFileOk; }
  const char16_t* GetFileName() override { return u""; }
  FileError GetSize(uint64_t* size) override;
  FileError SetEnd() override { return kCallbackError; }
  FileError Delete() override { return kCallbackError; }

 private:
  Transfer transfer_;
  HasFailed has_failed_;
};

// An item's content from the caller's callback object, which lives until the file and all of its
// clones are gone.
class CIsoCallbackPFile : public CCallbackPFile {
 public:
  explicit CIsoCallbackPFile(const std::shared_ptr<CVorxIsoDataCallback>& callback);
};

}  // namespace vorx
