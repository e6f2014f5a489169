/*
 * Serves the list of a disc's virtual sessions to callers of the driver. The list is moved in at
 * construction and stays unchanged, so the const queries answer from memory. Choosing a session is
 * the one call that acts: it passes that session's track start to the mount callback and turns the
 * outcome into a result code.
 */
#include "modules/fsdriver/sessions_extension.h"

#include <algorithm>
#include <exception>

#include "contracts/file_system/extension_collector.h"
#include "modules/fsdriver/entry.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx::fsdriver {
namespace {

class SessionsExtension final : public ExtensionImpl<IVorxFSExtVirtualMultisession> {
 public:
  SessionsExtension(VirtualSessions sessions, std::function<bool(uint64_t)> mount)
      : list_(std::move(sessions)), mount_(std::move(mount)) {}

  int32_t GetSessionCount() const override { return static_cast<int32_t>(list_.sessions.size()); }

  FSResult SelectSession(int32_t index) override {
    if (index < 0 || index >= GetSessionCount()) return FSResult::OutOfRange;
    // A std::exception from the callback ends here as ReadFailed, the same answer as for a track
    // without volumes.
    try {
      return mount_(list_.sessions[index].track_start) ? FSResult::Ok : FSResult::ReadFailed;
    } catch (const std::exception&) {
      return FSResult::ReadFailed;
    }
  }

  FSResult GetSessionInfo(int32_t index, VorxVirtualSessionInfo* info) const override {
    if (index < 0 || index >= GetSessionCount()) return FSResult::OutOfRange;
    // The name handed out points into list_, so it is valid only while this extension lives.
    const VirtualSessions::Session& session = list_.sessions[index];
    *info = {.name = session.name.c_str(), .first_block = session.first_block};
    ToFSTime(session.time, &info->time);
    return FSResult::Ok;
  }

  uint32_t GetNextWritableBlock() const override { return list_.next_block; }
  uint32_t GetChunkSize() const override { return static_cast<uint32_t>(list_.chunk.size()); }

  // The buffer must hold at least GetChunkSize() bytes, so callers ask for that size first.
  FSResult CopyChunk(void* buffer) const override {
    std::ranges::copy(list_.chunk, static_cast<uint8_t*>(buffer));
    return FSResult::Ok;
  }

 private:
  VirtualSessions list_;
  std::function<bool(uint64_t)> mount_;
};

}  // namespace

VorxPtr<IVorxFileSystemMediumExtension> MakeSessionsExtension(VirtualSessions sessions,
                                                              std::function<bool(uint64_t)> mount) {
  return MakeVorxPtr<SessionsExtension>(std::move(sessions), std::move(mount));
}

}  // namespace vorx::fsdriver
