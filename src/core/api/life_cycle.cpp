/*
 * Starts and stops the library around the one CVorxAPI object. StartLibrary() counts the start
 * before Start() checks the version and initializes the object, and StopLibrary() takes the object
 * down once the count has run out and no LibraryInUse exists. Blocks still tracked after that are
 * listed in the debug output.
 */
#include "core/api/life_cycle.h"

#include <atomic>

#include "core/api/vorx_api.h"
#include "core/errors/error_texts.h"
#include "core/tracked_memory.h"
#include "foundation/files/temp_files.h"
#include "platform/diagnostics.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

// Folded versions.
constexpr uint32_t kFirstUnsupportedVersion = 5547;
constexpr uint32_t kLastUnsupportedVersion = 5550;
// Callers that expect an older version get plain success for a repeated start: 5523 is answered
// VORX_INIT_OK, 5524 VORX_INIT_ALREADY_STARTED.
constexpr uint32_t kKnowsAlreadyStarted = 5524;

int32_t start_count = 0;
std::atomic<int32_t> uses = 0;

int32_t Start(const VORX_SETTINGS* settings) {
  CVorxAPI& api = GetVorxAPI();
  const uint32_t version = api.GetExpectedVersion().Fold();
  if (version >= kFirstUnsupportedVersion && version <= kLastUnsupportedVersion) {
    return VORX_INIT_UNSUPPORTED_VERSION;
  }
  if (api.IsInitialized()) {
    return version >= kKnowsAlreadyStarted ? VORX_INIT_ALREADY_STARTED : VORX_INIT_OK;
  }

  // Clears first, so that the error added below belongs to this start.
  api.ClearLastError();
  if (settings == nullptr) {
    AddTextError(u"CVorxAPI::Init(): invalid arguments", kApiErrorSource, 484);
    return VORX_INIT_INVALID_ARGUMENTS;
  }
  api.Init(*settings);
  // A process that died left them, and no other would.
  RemoveEmptyTempFilesOfEndedProcesses(api.GetTempDirectory());
  api.GetImageRecorder();
  api.GetPnP();
  return VORX_INIT_OK;
}

bool ReportLeaks() {
  const std::vector<TrackedBlock> blocks = ListTrackedBlocks();
  if (blocks.empty()) return false;
  platform::WriteDebugOutput(u"Detected VorxAPI memory leaks!\n");
  platform::WriteDebugOutput(u"Listing VorxAPI blocks ->\n");
  for (const TrackedBlock& block : blocks) {
    platform::WriteDebugOutput(FormatStringW(u"Block at 0x%p, %d bytes long, allocated by %s\n",
                                             block.address, block.size, block.tag));
  }
  platform::WriteDebugOutput(u"Blocks list complete.\n");
  return true;
}

}  // namespace

int32_t StartLibrary(const VORX_SETTINGS* settings) {
  // Creates the object before the start is counted, so a throw here leaves the count unchanged.
  GetVorxAPI();
  ++start_count;
  try {
    const int32_t result = Start(settings);
    // Takes back the count and the object made above; the error result still reaches the caller.
    if (result == VORX_INIT_INVALID_ARGUMENTS) StopLibrary();
    return result;
  } catch (...) {
    StopLibrary();
    throw;
  }
}

bool StopLibrary() {
  CVorxAPI* api = FindVorxAPI();
  if (api == nullptr) return false;
  // With two starts, the first stop lowers the count to 1 and the second goes on to the shutdown.
  if (start_count > 1) return --start_count, true;
  // Returns before the count is touched, so the caller can stop again once the burn has ended.
  if (uses > 0) {
    AddTextError(u"The library cannot stop while a burn runs.", kApiErrorSource, __LINE__);
    return true;
  }
  start_count = 0;

  api->GetDriveLocker().OnShutdown();
  api->ReleaseCallerState();
  api->ShutDown();
  DestroyVorxAPI();
  // Runs after the object is destroyed, so blocks that its destruction frees are not reported.
  return ReportLeaks();
}

bool LibraryInUse::Any() { return uses > 0; }
// Each living instance holds off the last stop; the counter is atomic, unlike start_count.
LibraryInUse::LibraryInUse() { ++uses; }
LibraryInUse::~LibraryInUse() { --uses; }

}  // namespace vorx
